#include "zpreviewrenderer.h"

#include "tolvarhtmleditor.h"
#include "zlog.h"
#include "znote.h"
#include "znotecelldelegate.h"
#include "ztoolbar.h"
#include "zwebview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QUrl>

namespace {

const char kTransparentSheet[] =
    "QTextEdit{ background-color : transparent; };ZWebView{ background-color : transparent; }";

int gLoadTimeoutMs = 3000;

// The part of a page its preview is drawn from. A preview shows the top of
// the page; megabytes of markup would take the renderer gigabytes and
// minutes. A page is cut before a tag the bound falls into.
QString previewPage(const QString& page)
{
    if (page.size() <= ZPreviewRenderer::kMaxPageChars)
        return page;
    const int bound = ZPreviewRenderer::kMaxPageChars;
    const int open = page.lastIndexOf(QLatin1Char('<'), bound - 1);
    const int close = page.lastIndexOf(QLatin1Char('>'), bound - 1);
    return page.left(open > close ? open : bound);
}

} // namespace

ZPreviewRenderer::ZPreviewRenderer(TolvarEditorAbs* editor) : QObject(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("previewRenderer"));
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &ZPreviewRenderer::onLoadTimeout);
    if (auto* html = qobject_cast<TolvarHtmlEditor*>(editor))
        connect(html->webView(), &QWebView::loadFinished, this, &ZPreviewRenderer::onLoadFinished);
}

ZPreviewRenderer* ZPreviewRenderer::of(TolvarEditorAbs* editor)
{
    if (!editor)
        return nullptr;
    if (auto* own = editor->findChild<ZPreviewRenderer*>(QString(), Qt::FindDirectChildrenOnly))
        return own;
    return new ZPreviewRenderer(editor);
}

void ZPreviewRenderer::setUpEditor(TolvarEditorAbs* editor)
{
    if (!editor)
        return;
    if (auto* html = qobject_cast<TolvarHtmlEditor*>(editor)) {
        if (QWidget* bar = html->toolBar())
            bar->hide();
    }
    editor->setFixedSize(400, 300);
    editor->setFocusPolicy(Qt::NoFocus);
    editor->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : editor->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // An editor gives its view the keyboard when it is made: the window
        // would hand it the keys typed once it comes up.
        child->clearFocus();
    }
    editor->clearFocus();
}

int ZPreviewRenderer::loadTimeout()
{
    return gLoadTimeoutMs;
}

void ZPreviewRenderer::setLoadTimeout(int ms)
{
    gLoadTimeoutMs = qMax(0, ms);
}

void ZPreviewRenderer::enqueue(ZNote* note)
{
    if (!note)
        return;
    m_queue.enqueue(note);
    schedule();
}

void ZPreviewRenderer::clear()
{
    m_queue.clear();
    m_timeout.stop();
    m_loading = false;
    m_current = nullptr;
    ++m_turn;
}

void ZPreviewRenderer::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &ZPreviewRenderer::next);
}

void ZPreviewRenderer::next()
{
    m_scheduled = false;
    if (m_current || m_loading)
        return;
    while (!m_queue.isEmpty()) {
        QPointer<ZNote> note = m_queue.dequeue();
        if (!note) {
            emit noteDone(nullptr, false);
            continue;
        }
        if (!m_editor)
            break;
        m_current = note;
        const int turn = ++m_turn;
        // The page may report its end while it is being set.
        m_loading = true;
        if (!loadForPreview(note, m_editor)) {
            m_loading = false;
            m_current = nullptr;
            emit noteDone(note, false);
            // One note per turn of the event loop.
            schedule();
            return;
        }
        if (!qobject_cast<TolvarHtmlEditor*>(m_editor.data())) {
            m_loading = false;
            QMetaObject::invokeMethod(this, [this, turn]() { finishCurrent(turn); }, Qt::QueuedConnection);
        } else if (m_loading) {
            m_timeout.start(gLoadTimeoutMs);
        }
        return;
    }
    m_queue.clear();
    emit idle();
}

void ZPreviewRenderer::onLoadFinished()
{
    if (!m_loading)
        return;
    m_loading = false;
    m_timeout.stop();
    const int turn = m_turn;
    QMetaObject::invokeMethod(this, [this, turn]() { finishCurrent(turn); }, Qt::QueuedConnection);
}

void ZPreviewRenderer::onLoadTimeout()
{
    if (!m_loading)
        return;
    m_loading = false;
    // A late end of this page must not be taken for the next one's.
    if (auto* html = qobject_cast<TolvarHtmlEditor*>(m_editor.data()))
        html->webView()->stop();
    ZLOG_DEBUG() << "preview taken before the page finished:" << (m_current ? m_current->getUid() : QString());
    finishCurrent(m_turn);
}

void ZPreviewRenderer::finishCurrent(int turn)
{
    if (turn != m_turn)
        return;
    QPointer<ZNote> note = m_current;
    m_current = nullptr;
    const bool rendered = note && m_editor && savePreview(note, m_editor);
    emit noteDone(note.data(), rendered);
    schedule();
}

bool ZPreviewRenderer::loadForPreview(ZNote* note, TolvarEditorAbs* editor)
{
    if (!note || !editor)
        return false;
    const QString picture = note->getIconFile();
    if (picture.isEmpty() || QFileInfo::exists(picture))
        return false;

    // An editor that was never shown has not laid out its view yet.
    if (QLayout* layout = editor->layout())
        layout->activate();
    editor->setFontStyle(note->getStyle(QStringLiteral("znote_fontstyle")));
    const QString style = ZNoteCellDelegate::cellStyle(note);
    // Also an empty style is set: the previous note's background must not
    // show through on this one's picture.
    editor->setDisplayStyle(style);
    const QString sheet = style.isEmpty() ? QString::fromLatin1(kTransparentSheet) : QString();
    if (QWidget* view = editor->getEditor()) {
        if (view->styleSheet() != sheet)
            view->setStyleSheet(sheet);
    }
    editor->loadHtml(previewPage(note->getContent(true)), QUrl::fromUserInput(note->getContentResPath()));
    editor->setUserData(note);
    editor->update();
    return true;
}

bool ZPreviewRenderer::savePreview(ZNote* note, TolvarEditorAbs* editor)
{
    if (!note || !editor)
        return false;
    const QString picture = note->getIconFile();
    if (picture.isEmpty())
        return false;
    // The text of a page drawn in part is not the whole page's.
    const QString digest = editor->htmlDigestString();
    const bool whole = note->getContent(false).size() <= kMaxPageChars;
    if (whole && digest.length() != note->getDigest().length()) {
        note->setDigest(digest);
        if (!note->saveNote(true))
            ZLOG_WARN() << "preview digest not saved:" << note->getUid();
    }
    QDir().mkpath(QFileInfo(picture).absolutePath());
    editor->saveThumbnail(picture);
    return QFileInfo::exists(picture);
}
