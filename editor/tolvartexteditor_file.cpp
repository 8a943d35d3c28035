// TolvarTextEditor: loading, saving, printing and the preview image.
#include "tolvartexteditor.h"

#include "zcompletedname.h"
#include "zdialogprovider.h"
#include "zfilewriter.h"
#include "zlog.h"
#include "zpdfexport.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCodec>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QSize kThumbnailSize(480, 320);

}

// Both ends have to match, whatever the case and the blanks around them: a fragment in bold tags
// stays plain, and so does a page whose closing html tag is missing. What htmlString returns
// passes, since toHtml writes a doctype first and the closing tag last.
bool TolvarTextEditor::isHtmlDocument(const QString& text)
{
    const QString body = text.trimmed();
    const bool opens = body.startsWith(QLatin1String("<!doctype html"), Qt::CaseInsensitive)
        || body.startsWith(QLatin1String("<html"), Qt::CaseInsensitive);
    return opens && body.endsWith(QLatin1String("</html>"), Qt::CaseInsensitive);
}

bool TolvarTextEditor::loadHtml(const QString& html, const QUrl&)
{
    if (isHtmlDocument(html))
        m_textEdit->setHtml(html);
    else
        m_textEdit->setPlainText(html);
    // Putting the text in fires textChanged and so runs adjustSource; the name, the modified flag
    // and m_dirty are therefore settled afterwards. The empty name sends a later fileSave to the
    // owner.
    setCurrentFileName(QString());
    m_dirty = false;
    emit dirtyChanged(false);
    return true;
}

bool TolvarTextEditor::loadFile(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ZLOG_WARN() << "text editor cannot open:" << path;
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    // Without a charset in the bytes, codecForHtml falls back to Latin-1. That is enough to spot
    // the ASCII tags but not to read plain text, which is decoded again from the bytes in the
    // system's encoding.
    const QString text = QTextCodec::codecForHtml(data)->toUnicode(data);
    if (isHtmlDocument(text))
        m_textEdit->setHtml(text);
    else
        m_textEdit->setPlainText(QString::fromLocal8Bit(data.constData()));
    setCurrentFileName(path);
    m_dirty = false;
    emit dirtyChanged(false);
    return true;
}

QString TolvarTextEditor::htmlString()
{
    return m_textEdit->document()->toHtml();
}

QString TolvarTextEditor::htmlDigestString()
{
    return m_textEdit->document()->toPlainText();
}

// Naming the file also marks the text unmodified, so this belongs after a load, a clear or a
// successful write; called earlier, it would pass pending edits off as saved. m_dirty is left to
// the caller.
void TolvarTextEditor::setCurrentFileName(const QString& name)
{
    m_fileName = name;
    m_textEdit->document()->setModified(false);
}

void TolvarTextEditor::adjustSource()
{
    m_dirty = m_textEdit->document()->isModified();
    m_saveBtn->setEnabled(m_dirty);
    emit dirtyChanged(m_dirty);
}

// True means this call stored the text. False covers a failed store and also a text with nothing
// to save.
bool TolvarTextEditor::fileSave()
{
    if (!m_dirty)
        return false;

    if (hasOwnFile()) {
        // The text is still only here when the write fails: it stays dirty
        // so that it is not lost.
        if (!writeTextTo(m_fileName))
            return false;
        m_textEdit->document()->setModified(false);
        m_dirty = false;
        emit dirtyChanged(false);
        return true;
    }

    // The owner stores the text; when it cannot, it keeps the edits pending.
    if (!ownerStores())
        return false;
    m_textEdit->document()->setModified(false);
    m_dirty = false;
    emit dirtyChanged(false);
    m_saveBtn->setEnabled(false);
    return true;
}

bool TolvarTextEditor::fileSaveAs()
{
    const QString answered = ZDialogProvider::instance()->getSaveFileName(
        this, tr("Save as..."), QString(),
        tr("ODF files (*.odt);;HTML-Files (*.htm *.html);;TEXT-Files(*.txt );;All Files (*)"));
    if (answered.isEmpty())
        return false;
    QString name = answered;
    // The lower-case copy is for comparing only: A.ODT is kept, notes becomes notes.txt and
    // notes.md becomes notes.md.txt. The dialog was answered for the name as typed, so mayReplace
    // gets both names.
    const QString lower = name.toLower();
    if (!lower.endsWith(QLatin1String(".odt")) && !lower.endsWith(QLatin1String(".htm"))
        && !lower.endsWith(QLatin1String(".html")) && !lower.endsWith(QLatin1String(".txt")))
        name += QLatin1String(".txt");
    if (!ZCompletedName::mayReplace(this, tr("Save as..."), answered, name))
        return false;
    // The document goes to the file whole, changed or not. An editor that
    // shows a note keeps it: the file is a copy, and the edits still wait
    // for the owner's save.
    if (!writeTextTo(name))
        return false;
    // hasOwnFile still sees the old name here. An editor on a file of its own moves over to the
    // new one, and later saves go there.
    if (hasOwnFile()) {
        setCurrentFileName(name);
        m_dirty = false;
        emit dirtyChanged(false);
    }
    return true;
}

bool TolvarTextEditor::hasOwnFile() const
{
    return !m_fileName.isEmpty() && !m_fileName.startsWith(QLatin1String(":/"));
}

bool TolvarTextEditor::writeTextTo(const QString& path)
{
    // The document is put together in memory and the file written whole: a
    // failed write leaves it as it was, never cut short.
    QBuffer bytes;
    // A buffer has no file name to take a format from, so each branch below sets one from the
    // path. An ending not listed, such as .md, is written as plain text.
    QTextDocumentWriter writer(&bytes, QByteArray());
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".htm")) || lower.endsWith(QLatin1String(".html")))
        writer.setFormat("HTML");
    else if (lower.endsWith(QLatin1String(".odt")))
        writer.setFormat("ODF");
    else
        writer.setFormat("plaintext");
    if (!writer.write(m_textEdit->document()) || !ZFileWriter::writeFile(path, bytes.data())) {
        ZLOG_WARN() << "text editor write failed:" << path;
        emit statusChanged(tr("Could not save %1").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// True lets the caller go on to close or clear. For a file of the editor's own the user is asked,
// and a failed save then counts as a no, which keeps the text; otherwise onSaveReq goes to the
// owner and the result is true without a question.
bool TolvarTextEditor::maybeSave()
{
    if (!m_textEdit->document()->isModified())
        return true;
    if (!m_fileName.isEmpty() && !m_fileName.startsWith(QLatin1String(":/"))) {
        const QMessageBox::StandardButton answer = ZDialogProvider::instance()->warning(
            this, tr("Application"),
            tr("The document has been modified.\nDo you want to save your changes?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::NoButton);
        if (answer == QMessageBox::Save)
            return fileSave();
        if (answer == QMessageBox::Cancel)
            return false;
        return true;
    }
    emit onSaveReq(m_userData);
    return true;
}

void TolvarTextEditor::closeEvent(QCloseEvent* event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

void TolvarTextEditor::fileNew()
{
    if (!maybeSave())
        return;
    m_textEdit->clear();
    setCurrentFileName(QString());
}

void TolvarTextEditor::fileOpen()
{
    const QString name = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Open File..."), QString(), tr("HTML-Files (*.htm *.html);;TEXT-Files(*.txt );;All Files (*)"));
    if (!name.isEmpty())
        loadFile(name);
}

// The dialog points to the printer on the stack, so it is deleted before the method returns. print
// follows the range picked in the dialog, so a chosen selection prints alone.
void TolvarTextEditor::filePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    auto* dialog = new QPrintDialog(&printer, this);
    if (m_textEdit->textCursor().hasSelection())
        dialog->addEnabledOption(QAbstractPrintDialog::PrintSelection);
    dialog->setWindowTitle(tr("Print Document"));
    if (ZDialogProvider::instance()->execDialog(dialog) == QDialog::Accepted)
        m_textEdit->print(&printer);
    delete dialog;
}

void TolvarTextEditor::filePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TolvarTextEditor::printPreview);
    ZDialogProvider::instance()->execDialog(&preview);
}

void TolvarTextEditor::printPreview(QPrinter* printer)
{
    m_textEdit->print(printer);
}

void TolvarTextEditor::filePrintPdf()
{
    const QString answered = ZDialogProvider::instance()->getSaveFileName(this, tr("Export PDF"), QString(),
                                                                          QStringLiteral("*.pdf"));
    if (answered.isEmpty())
        return;
    QString name = answered;
    // Only a name without an ending gets one: report becomes report.pdf, report.txt stays.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(".pdf");
    if (!ZCompletedName::mayReplace(this, tr("Export PDF"), answered, name))
        return;
    if (!ZPdfExport::write(name, [this](QPrinter* printer) { m_textEdit->document()->print(printer); }))
        emit statusChanged(tr("Could not export %1").arg(QDir::toNativeSeparators(name)));
}

void TolvarTextEditor::saveThumbnail(const QString& path)
{
    // Leaves out the last 20 pixels at the right and the bottom. A view of 820 by 620 gives 800 by
    // 600, then squeezed to 480 by 320 without keeping its proportions; a view 20 pixels wide or
    // less gives no image.
    const QSize size = m_textEdit->size() - QSize(20, 20);
    if (size.width() <= 0 || size.height() <= 0)
        return;
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the window background has to be drawn along with the
    // children.
    m_textEdit->render(&image, QPoint(0, 0), QRegion(),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // The preview is the store's own file: a link at its name is replaced,
    // never written through.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly)
        || !image.scaled(kThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "PNG")
        || !ZFileWriter::writeOwnFile(path, png))
        ZLOG_WARN() << "thumbnail not written:" << path;
}
