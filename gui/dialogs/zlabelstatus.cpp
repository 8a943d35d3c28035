#include "zlabelstatus.h"

#include "zreadabletext.h"

#include <QEvent>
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
    m_hasState = false;
    m_textLabel->setText(text);
}

void ZLabelStatus::setStateText(const QString& leadHtml, const QString& state, bool good)
{
    m_lead = leadHtml;
    m_state = state;
    m_good = good;
    m_hasState = true;
    m_textLabel->setText(stateHtml(m_lead, m_state, m_good, ground()));
}

QString ZLabelStatus::stateHtml(const QString& leadHtml, const QString& state, bool good, const QColor& ground)
{
    if (state.isEmpty())
        return leadHtml;
    return leadHtml
           + QStringLiteral("&nbsp;&nbsp;&nbsp;<font color=\"%1\">%2</font>")
                 .arg(ZReadableText::stateColor(good, ground).name(), state.toHtmlEscaped());
}

QColor ZLabelStatus::ground() const
{
    // The first widget up the chain that paints an opaque ground: one a
    // sheet gives a background, one that fills its own, or the window.
    for (const QWidget* widget = this; widget; widget = widget->parentWidget()) {
        const QColor color = widget->palette().color(widget->backgroundRole());
        const bool paints = widget->isWindow() || widget->autoFillBackground()
                            || widget->testAttribute(Qt::WA_StyledBackground);
        if (paints && color.alpha() == 255)
            return color;
    }
    return palette().color(QPalette::Window);
}

bool ZLabelStatus::event(QEvent* event)
{
    const bool done = QGroupBox::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
        // The ground may have changed with the sheets that reach the box.
        if (m_hasState)
            m_textLabel->setText(stateHtml(m_lead, m_state, m_good, ground()));
        break;
    default:
        break;
    }
    return done;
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
    m_hasState = false;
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
