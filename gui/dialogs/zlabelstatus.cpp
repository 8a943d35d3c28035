#include "zlabelstatus.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>

namespace {
// No picture behind the box: its background is the status bar's.
const char kTransparentLabel[] = "QLabel{background-color:transparent;}";
}

ZLabelStatus::ZLabelStatus(QWidget* parent)
    : QGroupBox(parent)
{
    m_iconLabel = new QLabel(this);
    m_textLabel = new QLabel(this);
    m_textLabel->setWordWrap(false);
    m_textLabel->setTextFormat(Qt::RichText);
    m_syncMovie = new QMovie(QStringLiteral(":/sync.gif"), QByteArray(), this);

    setStyleSheet(QStringLiteral(
        "QGroupBox{background-color:transparent;}"));
    m_iconLabel->setStyleSheet(QLatin1String(kTransparentLabel));
    m_textLabel->setStyleSheet(QLatin1String(kTransparentLabel));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignLeft);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_textLabel);
}

ZLabelStatus::~ZLabelStatus() = default;

void ZLabelStatus::setText(const QString& text)
{
    m_textLabel->setText(text);
}

QString ZLabelStatus::text() const
{
    return m_textLabel->text();
}

void ZLabelStatus::setTextFormat(Qt::TextFormat format)
{
    m_textLabel->setTextFormat(format);
}

void ZLabelStatus::showSyncStatus(const QString& text, int level)
{
    if (level == 1) {
        m_syncMovie->setBackgroundColor(QColor(QStringLiteral("blue")));
        if (m_iconLabel->movie() != m_syncMovie)
            m_iconLabel->setMovie(m_syncMovie);
        if (m_syncMovie->state() != QMovie::Running)
            m_syncMovie->start();
    } else {
        m_syncMovie->stop();
        const QString name = level == 2 ? QStringLiteral("sync") : QStringLiteral("badsync");
        m_iconLabel->setPixmap(QIcon::fromTheme(name).pixmap(24, 24, QIcon::Normal, QIcon::Off));
    }
    m_textLabel->setText(text);
}

void ZLabelStatus::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
}

void ZLabelStatus::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
}

void ZLabelStatus::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    emit showDetail();
}
