#include "zpdfexport.h"

#include "zfilewriter.h"
#include "zlog.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// The end-of-file marker is looked for in this much of the file's end.
const qint64 kPdfTailBytes = 1024;

} // namespace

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
    // disk) lacks its end. Its head and tail tell; the file is copied whole.
    QFile file(scratch);
    QByteArray head, tail;
    if (file.open(QIODevice::ReadOnly)) {
        head = file.read(4);
        if (file.seek(qMax<qint64>(0, file.size() - kPdfTailBytes)))
            tail = file.read(kPdfTailBytes);
    }
    file.close();
    if (head != "%PDF" || !tail.trimmed().endsWith("%%EOF")) {
        ZLOG_WARN() << "PDF not written:" << target;
        return false;
    }
    return ZFileWriter::copyFile(scratch, target);
}
