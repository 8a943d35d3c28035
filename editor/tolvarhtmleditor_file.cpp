// TolvarHtmlEditor: loading, saving and the dirty state.
#include "tolvarhtmleditor.h"

#include "zactivecontentfilter.h"
#include "zcompletedname.h"
#include "zdialogprovider.h"
#include "zfilewriter.h"
#include "zheldinput.h"
#include "zlog.h"
#include "zpreformattedbreaks.h"
#include "zwebpage.h"
#include "zwebview.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTextCodec>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {
const int kDigestLength = 500;
}

// Shows a note body (UTF-8) in the page. The page parses only the cleaned
// body, which holds no active content at any depth; scripting stays off
// while it loads all the same, and then the editor's own scripts may run.
void TolvarHtmlEditor::showPageContent(const QByteArray& content, const QUrl& base)
{
    QWebSettings* s = m_view->settings();
    s->setAttribute(QWebSettings::JavascriptEnabled, false);
    startLoad(ZActiveContentFilter::clean(content), QStringLiteral("text/html; charset=utf-8"), base);
    s->setAttribute(QWebSettings::JavascriptEnabled, true);
    m_view->page()->setContentEditable(true);
    m_view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    endLoadIfDone();
}

// A small body is parsed whole before the page returns; a large one goes on
// loading from the event loop for seconds, and the page holds only its first
// part meanwhile.
void TolvarHtmlEditor::startLoad(const QByteArray& content, const QString& mimeType, const QUrl& base)
{
    m_heldInput->drop();
    m_saveAfterLoad = false;
    ++m_loadId;
    m_loading = true;
    m_loadEnded = false;
    m_pageSource = content;
    m_heldInput->hold();
    m_view->editorPage()->showContent(content, mimeType, base);
}

void TolvarHtmlEditor::endLoadIfDone()
{
    if (m_loading && m_loadEnded)
        endLoad(m_loadId);
}

// The page finished its load (connected to the view's loadFinished). Taken
// from the event loop, not inside the page's own signal: the held edits
// and a waiting save run on a clean stack.
void TolvarHtmlEditor::onFinishLoading(bool ok)
{
    if (!m_loading || m_loadEnded)
        return;
    if (!ok) {
        // Part of the body may be missing: the page is never taken, and
        // what waits for it waits for the next load.
        ZLOG_WARN() << "note page did not load whole:" << m_baseUrl;
        return;
    }
    m_loadEnded = true;
    const quint64 load = m_loadId;
    QMetaObject::invokeMethod(this, [this, load]() { endLoad(load); }, Qt::QueuedConnection);
}

void TolvarHtmlEditor::endLoad(quint64 load)
{
    if (!m_loading || load != m_loadId)
        return;
    m_loading = false;
    m_pageSource.clear();
    const bool save = m_saveAfterLoad;
    m_saveAfterLoad = false;
    QPointer<TolvarHtmlEditor> self(this);
    m_heldInput->release();
    if (self && save && !m_loading)
        fileSave();
}

void TolvarHtmlEditor::runEditScript(const QString& script)
{
    m_heldInput->add([this, script]() { m_view->page()->mainFrame()->evaluateJavaScript(script); }, true);
}

bool TolvarHtmlEditor::loadHtml(const QString& content, const QUrl& base)
{
    m_baseUrl = base.toString();
    showPageContent(content.toUtf8(), base);
    return true;
}

bool TolvarHtmlEditor::loadFile(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_WARN() << "load failed:" << path;
        return false;
    }
    // Files may be in any encoding their page names; the cleaner reads UTF-8.
    const QByteArray raw = file.readAll();
    const QByteArray data = QTextCodec::codecForHtml(raw, QTextCodec::codecForName("UTF-8"))->toUnicode(raw).toUtf8();
    const QString folder = QFileInfo(path).absolutePath();
    QUrl base = QUrl::fromLocalFile(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    showPageContent(data, base);
    m_dirty = false;
    m_saveBtn->setEnabled(false);
    emit dirtyChanged(false);
    setCurrentFileName(path);
    return true;
}

void TolvarHtmlEditor::setCurrentFileName(const QString& name)
{
    m_fileName = name;
    setWindowModified(false);
    m_saveBtn->setEnabled(false);
    m_dirty = false;
    emit dirtyChanged(false);
}

void TolvarHtmlEditor::adjustSource()
{
    m_dirty = true;
    m_saveBtn->setEnabled(true);
    emit dirtyChanged(true);
}

bool TolvarHtmlEditor::isDirty()
{
    return m_dirty && (m_heldInput->holdsEdits() || m_view->isModified() || hasResizeEdits());
}

QString TolvarHtmlEditor::htmlString()
{
    // A page still loading holds the first part of its body only.
    if (m_loading)
        return QString::fromUtf8(m_pageSource);
    // The page writes a <pre> block's text as it holds it; the block's
    // first empty line would not survive the next load.
    return ZPreformattedBreaks::protect(m_view->page()->mainFrame()->toHtml());
}

QString TolvarHtmlEditor::htmlDigestString()
{
    return m_view->page()->mainFrame()->toPlainText().left(kDigestLength);
}

void TolvarHtmlEditor::setFontStyle(const QString&)
{
}

QString TolvarHtmlEditor::getFontStyle()
{
    return QString();
}

bool TolvarHtmlEditor::writeHtmlTo(const QString& path)
{
    // A failed write leaves the file as it was, never cut short.
    ZFileWriter file(path);
    if (file.open() && file.write(htmlString().toUtf8()) && file.commit())
        return true;
    ZLOG_WARN() << "save failed:" << path << file.errorString();
    emit statusChanged(tr("Could not save %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return false;
}

void TolvarHtmlEditor::markSaved()
{
    clearResizeEdits();
    m_dirty = false;
    emit dirtyChanged(false);
}

// File mode: a file of the editor's own that it writes itself; a resource
// path counts as none, and the owner saves.
bool TolvarHtmlEditor::hasOwnFile() const
{
    return !m_fileName.isEmpty() && !m_fileName.startsWith(QLatin1String(":/"), Qt::CaseInsensitive);
}

bool TolvarHtmlEditor::fileSave()
{
    if (!isDirty())
        return false;
    if (m_loading) {
        // The edits are held until the page has loaded whole; so is the
        // save. The editor stays dirty meanwhile.
        m_saveAfterLoad = true;
        return false;
    }
    if (hasOwnFile()) {
        // A failed write keeps the edits pending, so a later save tries again.
        if (!writeHtmlTo(m_fileName))
            return false;
        markSaved();
        return true;
    }
    m_keepDirty = false;
    emit onSaveReq(m_userData);
    if (m_keepDirty) {
        m_keepDirty = false;
        return false;
    }
    markSaved();
    m_saveBtn->setEnabled(false);
    return true;
}

bool TolvarHtmlEditor::fileSaveAs()
{
    const QString answered = ZDialogProvider::instance()->getSaveFileName(
        this, tr("Save as..."), QString(), tr("HTML-Files (*.htm *.html);;All Files (*)"));
    if (answered.isEmpty())
        return false;
    QString name = answered;
    if (!name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
        && !name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        name += QStringLiteral(".htm");
    if (!ZCompletedName::mayReplace(this, tr("Save as..."), answered, name))
        return false;
    const bool ok = writeHtmlTo(name);
    // A copy on disk is not the note: in owner mode the edits still wait for
    // the owner's save, and a failed write leaves them pending too.
    if (ok && hasOwnFile())
        markSaved();
    return ok;
}

void TolvarHtmlEditor::fileNew()
{
    if (!maybeSave())
        return;
    startLoad(QByteArrayLiteral("<p></p>"), QStringLiteral("text/html"), QUrl());
    m_view->setFocus();
    m_view->page()->setContentEditable(true);
    setCurrentFileName(QString());
    setWindowModified(false);
    endLoadIfDone();
}

void TolvarHtmlEditor::fileOpen()
{
    const QString name = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Open File..."), QString(), tr("HTML-Files (*.htm *.html);;All Files (*)"));
    if (!name.isEmpty())
        loadFile(name);
}

bool TolvarHtmlEditor::maybeSave()
{
    if (!m_dirty)
        return true;
    const QMessageBox::StandardButton answer = ZDialogProvider::instance()->warning(
        this, tr("HTML Editor"),
        tr("The document has been modified.\nDo you want to save your changes?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return fileSave();
    if (answer == QMessageBox::Discard)
        return true;
    return false;
}

void TolvarHtmlEditor::closeEvent(QCloseEvent* event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}
