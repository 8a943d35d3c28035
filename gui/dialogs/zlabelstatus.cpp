/*
 * Shows an icon and one line of text in a box, shortening the text when the box has a maximum
 * width. The setters store the full text in m_text and fitText() decides what the label displays,
 * so text() returns the uncut version. A text with a coloured state is also kept in its parts,
 * from which event() rebuilds it when the background may have changed.
 */
#include "zlabelstatus.h"

#include "zreadabletext.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMovie>
#include <QTextDocument>
#include <QTextDocumentFragment>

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
    // Text passed to setText() is therefore read as HTML until setTextFormat() says otherwise.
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
    // Without this, the next style or palette change would put the old state text back over this
    // one.
    m_hasState = false;
    m_text = text;
    fitText();
}

void ZLabelStatus::setStateText(const QString& leadHtml, const QString& state, bool good)
{
    m_lead = leadHtml;
    m_state = state;
    m_good = good;
    m_hasState = true;
    m_text = stateHtml(m_lead, m_state, m_good, ground());
    fitText();
}

QString ZLabelStatus::stateHtml(const QString& leadHtml, const QString& state, bool good, const QColor& ground)
{
    if (state.isEmpty())
        return leadHtml;
    // The lead goes in as HTML, so callers must escape it themselves, while the state is escaped
    // here: R&D is written as R&amp;D.
    return leadHtml
           + QStringLiteral("&nbsp;&nbsp;&nbsp;<font color=\"%1\">%2</font>")
                 .arg(ZReadableText::stateColor(good, ground).name(), state.toHtmlEscaped());
}

QColor ZLabelStatus::ground() const
{
    return ZReadableText::groundBehind(this);
}

bool ZLabelStatus::event(QEvent* event)
{
    // The base class handles the change first, so ground() sees the new style or palette.
    const bool done = QGroupBox::event(event);
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
        // The ground may have changed with the sheets that reach the box.
        if (m_hasState) {
            m_text = stateHtml(m_lead, m_state, m_good, ground());
            fitText();
        }
        break;
    default:
        break;
    }
    return done;
}

QString ZLabelStatus::text() const
{
    return m_text;
}

void ZLabelStatus::setTextFormat(Qt::TextFormat format)
{
    m_textLabel->setTextFormat(format);
    fitText();
}

// Works from m_text each time, never from the label's shortened text, so a wider box gets the full
// text back.
void ZLabelStatus::fitText()
{
    // A box that may grow takes its text's width.
    if (maximumWidth() >= QWIDGETSIZE_MAX) {
        m_textLabel->setText(m_text);
        setTip(QString());
        return;
    }
    const bool rich = m_textLabel->textFormat() == Qt::RichText
                      || (m_textLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(m_text));
    // Measured without markup, since tags take no room on screen.
    const QString plain = rich ? QTextDocumentFragment::fromHtml(m_text).toPlainText() : m_text;
    const int frame = width() - contentsRect().width();
    const int icon = m_iconLabel->isHidden() ? 0 : m_iconLabel->sizeHint().width();
    // With a maximum width of 200, a frame of 6, an icon of 24 and no spacing, 200 - 6 - 24 - 0 -
    // 2 leaves 168 pixels for the text.
    const int room = maximumWidth() - frame - icon - layout()->spacing() - 2;
    const QFontMetrics metrics(m_textLabel->font());
    // Text that fits loses any earlier tip. With no room at all the text is also set whole rather
    // than cut.
    if (room <= 0 || metrics.horizontalAdvance(plain) <= room) {
        m_textLabel->setText(m_text);
        setTip(QString());
        return;
    }
    const QString cut = metrics.elidedText(plain, Qt::ElideRight, room);
    // The cut is plain text, so a state loses its colour here; it is escaped again because the
    // label still reads HTML.
    m_textLabel->setText(rich ? cut.toHtmlEscaped() : cut);
    setTip(plain);
}

// On the box and on the text, which is what the pointer is over.
void ZLabelStatus::setTip(const QString& tip)
{
    setToolTip(tip);
    m_textLabel->setToolTip(tip);
}

void ZLabelStatus::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    fitText();
}

// Level 1 runs the animation, level 2 shows the "sync" icon and any other value "badsync". Ends in
// setText(), so an earlier state text is dropped.
void ZLabelStatus::showSyncStatus(const QString& text, int level)
{
    if (level == 1) {
        m_syncMovie->setBackgroundColor(QColor(QStringLiteral("blue")));
        // setPixmap() below takes the movie off the label, so it has to be set again on returning
        // to level 1.
        if (m_iconLabel->movie() != m_syncMovie)
            m_iconLabel->setMovie(m_syncMovie);
        if (m_syncMovie->state() != QMovie::Running)
            m_syncMovie->start();
    } else {
        m_syncMovie->stop();
        const QString name = level == 2 ? QStringLiteral("sync") : QStringLiteral("badsync");
        m_iconLabel->setPixmap(QIcon::fromTheme(name).pixmap(24, 24, QIcon::Normal, QIcon::Off));
    }
    setText(text);
}

// The base handler would ignore the press and let it pass to the parent; left out, the click ends
// at this box.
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
