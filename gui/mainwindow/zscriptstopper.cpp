#include "zscriptstopper.h"

#include "zscriptrunner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ZScriptStopper::ZScriptStopper(QWidget* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
{
    m_boxTimer = new QTimer(this);
    m_boxTimer->setSingleShot(true);
    m_boxTimer->setInterval(kShowBoxAfter);
    connect(m_boxTimer, &QTimer::timeout, this, &ZScriptStopper::showBox);
    ZScriptRunner* runner = ZScriptRunner::instance();
    connect(runner, &ZScriptRunner::started, this, &ZScriptStopper::onStarted);
    connect(runner, &ZScriptRunner::finished, this, &ZScriptStopper::onFinished);
    if (runner->isRunning())
        onStarted();
}

ZScriptStopper::~ZScriptStopper()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
    delete m_box;
}

void ZScriptStopper::afterScript(std::function<void()> work)
{
    ZScriptRunner* runner = ZScriptRunner::instance();
    if (!runner->isRunning()) {
        work();
        return;
    }
    m_after.append(std::move(work));
    runner->stop();
}

void ZScriptStopper::onStarted()
{
    if (!m_filtering && qApp) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    m_boxTimer->start();
}

void ZScriptStopper::onFinished(bool stopped)
{
    m_boxTimer->stop();
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    if (m_box)
        m_box->hide();
    if (stopped)
        emit scriptStopped();
    // What waited for the script runs once its evaluation has unwound.
    const QList<QPointer<QWidget>> closes = m_closeAfter;
    m_closeAfter.clear();
    const QList<std::function<void()>> after = m_after;
    m_after.clear();
    QTimer::singleShot(0, this, [closes, after]() {
        for (const QPointer<QWidget>& widget : closes) {
            if (widget)
                widget->close();
        }
        for (const std::function<void()>& work : after)
            work();
    });
}

void ZScriptStopper::showBox()
{
    if (!ZScriptRunner::instance()->isRunning())
        return;
    if (!m_box) {
        m_box = new QDialog(m_window, Qt::Dialog);
        m_box->setObjectName(QStringLiteral("scriptStopBox"));
        m_box->setWindowTitle(tr("Script Running"));
        auto* layout = new QVBoxLayout(m_box);
        auto* label = new QLabel(tr("A script is running. The window takes clicks and keys again when it ends."),
                                 m_box);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* stop = new QPushButton(tr("Stop Script"), m_box);
        stop->setObjectName(QStringLiteral("stopScriptButton"));
        stop->setDefault(true);
        buttons->addWidget(stop);
        layout->addLayout(buttons);
        connect(stop, &QPushButton::clicked, ZScriptRunner::instance(), &ZScriptRunner::stop);
        m_box->setFixedSize(m_box->sizeHint());
    }
    m_box->show();
    m_box->raise();
    m_box->activateWindow();
}

bool ZScriptStopper::mayTakeInput(QWidget* widget) const
{
    QWidget* top = widget->window();
    if (m_box && top == m_box)
        return true;
    // A dialog or menu the script itself opened must be answerable.
    if (QApplication::activeModalWidget() && top == QApplication::activeModalWidget())
        return true;
    if (QApplication::activePopupWidget() && top == QApplication::activePopupWidget())
        return true;
    return false;
}

bool ZScriptStopper::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::InputMethod:
        if (mayTakeInput(widget))
            return false;
        event->accept();
        return true;
    case QEvent::Close:
        // A window the user closes waits for the script, which is stopped.
        if (widget->isWindow() && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog)
            && !mayTakeInput(widget)) {
            event->ignore();
            if (!m_closeAfter.contains(widget))
                m_closeAfter.append(widget);
            ZScriptRunner::instance()->stop();
            return true;
        }
        return false;
    default:
        return false;
    }
}
