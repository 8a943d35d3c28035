// TolvarHtmlEditor: loading, saving and the dirty state.
#include "tolvarhtmleditor.h"

#include "zactivecontentfilter.h"
#include "zcompletedname.h"
#include "zdialogprovider.h"
#include "zfilewriter.h"
#include "zheldinput.h"
#include "zlog.h"
#include "zpageparsewatch.h"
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
    startLoad(ZActiveContentFilter::clean(content), QStringLiteral("text/html; charset=utf-8"), base);
    m_view->page()->setContentEditable(true);
    m_view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    watchLoad();
}

// A small body is parsed whole before the page returns; a large one goes on
// being parsed from the event loop for seconds, and the page holds only its
// first part meanwhile. Pictures and style sheets the body links load after
// that, or never: they hold nothing.
void TolvarHtmlEditor::startLoad(const QByteArray& content, const QString& mimeType, const QUrl& base)
{
    m_heldInput->drop();
    m_parseWatch->forget();
    m_saveAfterLoad = false;
    m_partialPage = false;
    ++m_loadId;
    m_loading = true;
    m_pageSource = content;
    m_pageMimeType = mimeType;
    m_pageBase = base;
    m_heldInput->hold();
    showSource();
}

// Gives the page the body of the load in progress, with scripting off while
// the page takes it.
void TolvarHtmlEditor::showSource()
{
    QWebSettings* s = m_view->settings();
    const bool scripts = s->testAttribute(QWebSettings::JavascriptEnabled);
    s->setAttribute(QWebSettings::JavascriptEnabled, false);
    m_showing = true;
    m_view->editorPage()->showContent(m_pageSource, m_pageMimeType, m_pageBase);
    m_showing = false;
    s->setAttribute(QWebSettings::JavascriptEnabled, scripts);
}

void TolvarHtmlEditor::watchLoad()
{
    if (!m_loading)
        return;
    // Without scripts the page cannot say when its parse ends; its load
    // finishing says it then (onFinishLoading).
    if (m_parseWatch->watch(m_loadId) == ZPageParseWatch::Parsed)
        endLoad(m_loadId);
}

// The page finished its load, pictures and all (connected to the view's
// loadFinished). The body's own end normally came before (the parse watch).
// A page still waiting for it was stopped short, whatever the load says:
// it holds the first part of the body only. A page that runs no script
// cannot tell, and its finished load is taken as its end. Taken from the
// event loop, not inside the page's own signal: the held edits and a
// waiting save run on a clean stack.
void TolvarHtmlEditor::onFinishLoading(bool ok)
{
    // A load the page gives up while it takes the next body is not the
    // next body's.
    if (!m_loading || m_showing)
        return;
    const quint64 load = m_loadId;
    if (ok && !m_parseWatch->isWaiting()) {
        QMetaObject::invokeMethod(this, [this, load]() { endLoad(load); }, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(this, [this, load]() {
        if (!m_loading || load != m_loadId)
            return;
        // Not held for good, and never taken as the note either: the body
        // as given stays what the editor hands out, and a save is refused.
        ZLOG_ERROR() << "note page stopped before its end:" << m_baseUrl;
        m_partialPage = true;
        emit statusChanged(tr("The note could not be shown whole; it is not saved from this editor."));
        endLoad(load);
    }, Qt::QueuedConnection);
}

void TolvarHtmlEditor::endLoad(quint64 load)
{
    if (!m_loading || load != m_loadId)
        return;
    m_loading = false;
    m_parseWatch->forget();
    if (!m_partialPage)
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
    if (m_loading || m_partialPage)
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
        // The edits are held until the page holds the whole body; so is
        // the save. The editor stays dirty meanwhile.
        m_saveAfterLoad = true;
        return false;
    }
    if (m_partialPage) {
        // Saved, the part of the body the page holds would stand for all of
        // it: the edits stay in the editor, and the user is told.
        ZLOG_WARN() << "save refused, the note page is not whole:" << m_baseUrl;
        emit statusChanged(tr("The note could not be shown whole; it is not saved from this editor."));
        return false;
    }
    if (hasOwnFile()) {
        // A failed write keeps the edits pending, so a later save tries again.
        if (!writeHtmlTo(m_fileName))
            return false;
        markSaved();
        return true;
    }
    if (!ownerStores())
        return false;
    markSaved();
    m_saveBtn->setEnabled(false);
    return true;
}

bool TolvarHtmlEditor::fileSaveAs()
{
    // A page not shown whole holds only part of the note: a copy of it is
    // refused as the save is, and the edits stay in the editor.
    if (m_partialPage) {
        emit statusChanged(tr("The note could not be shown whole; it is not saved from this editor."));
        return false;
    }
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
    watchLoad();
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
