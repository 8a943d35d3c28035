#include "ztipswidget.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

ZTipsWidget::ZTipsWidget(QWidget* parent)
    : QDockWidget(parent)
{
    initGui();
}

void ZTipsWidget::initGui()
{
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::NoDockWidgetArea);
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setWindowOpacity(0.75);
    setCursor(Qt::WaitCursor);
    // A floating dock shows a title bar of its own; a tip has none.
    setTitleBarWidget(new QWidget(this));

    m_frame = new QFrame(this);
    m_frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    m_frame->setLineWidth(2);
    m_frame->setMidLineWidth(1);
    m_frame->setAutoFillBackground(true);

    m_layout = new QVBoxLayout(m_frame);
    m_layout->setSpacing(12);
    m_layout->setContentsMargins(12, 12, 12, 12);

    m_label = new QLabel(m_frame);
    m_label->setWordWrap(false);
    // Tips carry names of files, folders and notes: shown as written, never
    // as markup.
    m_label->setTextFormat(Qt::PlainText);
    QFont font = m_label->font();
    font.setPointSize(14);
    font.setWeight(QFont::Bold);
    m_label->setFont(font);
    m_layout->addWidget(m_label);
    setWidget(m_frame);

    // Last: the dock widget recomputes its flags when features and title
    // bar change.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::CustomizeWindowHint);

    m_closeTimer = new QTimer(this);
    m_closeTimer->setObjectName(QStringLiteral("tipCloseTimer"));
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, &QWidget::close);
}

void ZTipsWidget::setText(const QString& text)
{
    m_label->setText(text);
}

QString ZTipsWidget::text() const
{
    return m_label->text();
}

void ZTipsWidget::enterEvent(QEvent* event)
{
    QDockWidget::enterEvent(event);
    raise();
    setFocus(Qt::MouseFocusReason);
}

void ZTipsWidget::showTips(const QString& text, int seconds)
{
    auto* tip = new ZTipsWidget(nullptr);
    tip->setText(text);
    tip->m_closeTimer->start(qMax(0, seconds) * 1000);
    tip->show();
    tip->resize(tip->sizeHint());

    // Centred in the free area of the primary screen (beside any panel).
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        tip->move(area.x() + (area.width() - tip->width()) / 2,
                  area.y() + (area.height() - tip->height()) / 2);
    }
    // A tip takes no keyboard from a window of ours: the window the user
    // types in stays the application's active one, so its editors keep
    // their own keys (Ctrl+S) once the tip is up or gone.
    if (!QApplication::activeWindow())
        QApplication::setActiveWindow(tip);
    tip->raise();
}
