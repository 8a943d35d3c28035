// TolvarHtmlEditor: printing, PDF export, free resizing of pictures, tables
// and blocks, and clicked links.
#include "tolvarhtmleditor.h"

#include "zcompletedname.h"
#include "zdialogprovider.h"
#include "zpdfexport.h"
#include "zlog.h"
#include "zurlopener.h"
#include "zwebview.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QUuid>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

namespace {

// A resource script as text; empty when it does not open. A leading byte
// order mark is dropped.
QString readScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_WARN() << "script not found:" << path;
        return QString();
    }
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    return text;
}

}

void TolvarHtmlEditor::actPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (m_view->hasSelection())
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    dialog.setWindowTitle(tr("Print Document"));
    if (ZDialogProvider::instance()->execDialog(&dialog) == QDialog::Accepted)
        printPage(&printer);
}

void TolvarHtmlEditor::actfilePrintPdf()
{
    const QString answered = ZDialogProvider::instance()->getSaveFileName(this, tr("Export PDF to..."), QString(),
                                                                          QStringLiteral("*.pdf"));
    if (answered.isEmpty())
        return;
    QString name = answered;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    if (!ZCompletedName::mayReplace(this, tr("Export PDF to..."), answered, name))
        return;
    if (!ZPdfExport::write(name, [this](QPrinter* printer) { printPage(printer); }))
        emit statusChanged(tr("Could not export %1").arg(name));
}

void TolvarHtmlEditor::printPage(QPrinter* printer)
{
    // The page is laid out at the printed page's width in CSS pixels; a
    // picture wider than that would be cut at the page's edge and run over
    // pages. Such pictures are marked and fitted to the width (keeping
    // their proportions) while the page prints; afterwards the marks and
    // the rule are taken away again.
    static const QString mark = QStringLiteral("data-tolvar-print-fit");
    QWebFrame* frame = m_view->page()->mainFrame();
    const qreal dpi = printer->logicalDpiX() > 0 ? printer->logicalDpiX() : 96;
    const qreal pageWidth = printer->pageLayout().paintRectPixels(printer->resolution()).width() * 96.0 / dpi;
    QList<QWebElement> wide;
    const QWebElementCollection pictures = frame->findAllElements(QStringLiteral("img"));
    for (QWebElement picture : pictures) {
        if (picture.geometry().width() > pageWidth && !picture.hasAttribute(mark)) {
            picture.setAttribute(mark, QStringLiteral("1"));
            wide << picture;
        }
    }
    // An id no note holds, so that only the rule added here is taken away.
    const QString ruleId = QStringLiteral("tolvar-print-fit-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!wide.isEmpty()) {
        frame->evaluateJavaScript(
            QStringLiteral("(function(){var s=document.createElement('style');s.id='%1';"
                           "s.textContent='img[%2]{max-width:100%!important;height:auto!important;}';"
                           "(document.head||document.documentElement).appendChild(s);})()")
                .arg(ruleId, mark));
    }
    // The caret and a selection are the editor's, not the note's: set aside
    // while the page prints, put back afterwards.
    const QString heldSelection = QStringLiteral("tolvarPrintSelection") + QUuid::createUuid().toString(QUuid::Id128);
    frame->evaluateJavaScript(QStringLiteral("(function(){var s=window.getSelection();var r=[];"
                                             "for(var i=0;i<s.rangeCount;i++)r.push(s.getRangeAt(i));"
                                             "s.removeAllRanges();window['%1']=r;})()")
                                  .arg(heldSelection));
    m_view->print(printer);
    frame->evaluateJavaScript(QStringLiteral("(function(){var r=window['%1']||[];delete window['%1'];"
                                             "var s=window.getSelection();s.removeAllRanges();"
                                             "for(var i=0;i<r.length;i++)s.addRange(r[i]);})()")
                                  .arg(heldSelection));
    if (!wide.isEmpty()) {
        QWebElement rule = frame->findFirstElement(QStringLiteral("style#") + ruleId);
        rule.removeFromDocument();
    }
    for (QWebElement& picture : wide)
        picture.removeAttribute(mark);
}

bool TolvarHtmlEditor::loadJQuery()
{
    if (jQueryMinStr.isEmpty())
        jQueryMinStr = readScript(QStringLiteral(":/js/jquery.min.js"));
    if (jQueryMinStr.isEmpty())
        return false;
    m_view->page()->mainFrame()->evaluateJavaScript(jQueryMinStr);
    return true;
}

void TolvarHtmlEditor::enableResize()
{
    static const QString start = QStringLiteral(
        "$(document).wysiwygResize({selector: \"div, h1, h3\"})"
        ".webkitimageresize().webkittableresize().webkittdresize();");
    if (!loadJQuery())
        return;
    QWebFrame* frame = m_view->page()->mainFrame();
    frame->evaluateJavaScript(readScript(QStringLiteral(":/js/jquery.webkitresize.js"))
                              + readScript(QStringLiteral(":/js/jquery.wysiwyg-resize.js")));
    frame->evaluateJavaScript(start);
    // A drag ends with a mouse release on the view: then the note counts
    // as changed.
    m_view->removeEventFilter(this);
    m_view->installEventFilter(this);
}

bool TolvarHtmlEditor::hasResizeEdits()
{
    return m_view->page()->mainFrame()
               ->evaluateJavaScript(QStringLiteral("window.tolvarResize ? window.tolvarResize.changed : 0"))
               .toInt()
           > 0;
}

void TolvarHtmlEditor::clearResizeEdits()
{
    m_view->page()->mainFrame()->evaluateJavaScript(
        QStringLiteral("if (window.tolvarResize) window.tolvarResize.changed = 0;"));
}

bool TolvarHtmlEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::MouseButtonRelease) {
        // The page handles the release first.
        QMetaObject::invokeMethod(this, [this]() {
            if (hasResizeEdits())
                adjustSource();
        }, Qt::QueuedConnection);
    }
    return TolvarEditorAbs::eventFilter(watched, event);
}

// Web addresses go to the system browser; note, file and mail links stay.
void TolvarHtmlEditor::openLink(const QUrl& url)
{
    ZUrlOpener::openUrl(url, {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp")});
}
