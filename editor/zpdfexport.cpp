#include "zpdfexport.h"

#include "zfilewriter.h"
#include "zlog.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

bool ZPdfExport::write(const QString& target, const std::function<void(QPrinter*)>& print)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        ZLOG_WARN() << "PDF not written, no temporary folder:" << target;
        return false;
    }
    const QString scratch = folder.filePath(QStringLiteral("export.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(scratch);
        print(&printer);
    }
    // The printer does not tell a write that failed: a PDF cut short (a full
    // disk) lacks its end.
    QFile file(scratch);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!bytes.startsWith("%PDF") || !bytes.trimmed().endsWith("%%EOF")) {
        ZLOG_WARN() << "PDF not written:" << target;
        return false;
    }
    return ZFileWriter::writeFile(target, bytes);
}
