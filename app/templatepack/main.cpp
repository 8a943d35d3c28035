// Packs one note template folder of the sources as the template archive the
// program lists under File > New Note From Templates:
//
//     tolvarnote_templatepack <template folder> <output .znt>
//
// Every file of the folder becomes an entry of the archive; the template's
// icon ("icon.png", which its descriptor names) is drawn here, from the
// folder's name, so no picture is kept in the sources.
#include "archive.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const int kSize = 32;

// A sheet of paper with a folded corner: the ground of every icon.
void drawPage(QPainter& p, const QColor& paper)
{
    QPainterPath page;
    page.moveTo(5, 2);
    page.lineTo(21, 2);
    page.lineTo(27, 8);
    page.lineTo(27, 30);
    page.lineTo(5, 30);
    page.closeSubpath();
    p.setPen(QPen(QColor("#4a5568"), 1.2));
    p.setBrush(paper);
    p.drawPath(page);
    p.setBrush(QColor("#cbd5e0"));
    p.drawPolygon(QPolygonF({QPointF(21, 2), QPointF(21, 8), QPointF(27, 8)}));
}

// Two people at a table.
void drawMeeting(QPainter& p)
{
    drawPage(p, QColor("#ebf4ff"));
    p.setPen(Qt::NoPen);
    for (const auto& person : {qMakePair(QPointF(11.5, 12), QColor("#2b6cb0")),
                               qMakePair(QPointF(20.5, 12), QColor("#c05621"))}) {
        p.setBrush(person.second);
        p.drawEllipse(person.first, 3, 3);
        p.drawRoundedRect(QRectF(person.first.x() - 4, person.first.y() + 4, 8, 7), 3, 3);
    }
    p.setBrush(QColor("#4a5568"));
    p.drawRect(QRectF(7, 23, 18, 3));
}

// Ticked and empty boxes beside lines.
void drawToDo(QPainter& p)
{
    drawPage(p, QColor("#fffff0"));
    for (int row = 0; row < 3; ++row) {
        const qreal y = 9 + row * 7;
        p.setPen(QPen(QColor("#2d3748"), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, y, 5, 5));
        p.setPen(QPen(QColor("#718096"), 1.5));
        p.drawLine(QPointF(15, y + 2.5), QPointF(24, y + 2.5));
        if (row == 0) {
            p.setPen(QPen(QColor("#2f855a"), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(8.5, y + 2), QPointF(10.5, y + 4.5), QPointF(14, y - 1)}));
        }
    }
}

// A calendar leaf over a written page.
void drawJournal(QPainter& p)
{
    drawPage(p, QColor("#fffaf0"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#c53030"));
    p.drawRect(QRectF(9, 6, 14, 5));
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor("#c53030"), 1));
    p.drawRect(QRectF(9, 11, 14, 10));
    p.setPen(QPen(QColor("#2d3748"), 1.6));
    p.drawLine(QPointF(13, 14), QPointF(19, 14));
    p.drawLine(QPointF(13, 17.5), QPointF(19, 17.5));
    p.setPen(QPen(QColor("#718096"), 1.5));
    p.drawLine(QPointF(9, 25), QPointF(23, 25));
}

QByteArray drawIcon(const QString& name)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (name == QLatin1String("meeting"))
            drawMeeting(p);
        else if (name == QLatin1String("todo"))
            drawToDo(p);
        else if (name == QLatin1String("journal"))
            drawJournal(p);
        else
            drawPage(p, Qt::white);
    }
    // Empty when the picture could not be written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures are painted on images alone (no text, no screen): no window
    // system is needed.
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <template folder> <output .znt>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    if (!folder.exists() || files.isEmpty()) {
        std::fprintf(stderr, "note template: %s holds no files\n", argv[1]);
        return 1;
    }
    QDir().mkpath(QFileInfo(output).absolutePath());
    // Written beside the output and moved in place whole.
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    bool ok = true;
    {
        kavlo::Archive archive(partial, kavlo::Archive::ZIP);
        for (const QString& name : files) {
            QFile file(folder.filePath(name));
            if (!archive.add(name, &file)) {
                std::fprintf(stderr, "note template: packing %s failed\n", qPrintable(file.fileName()));
                ok = false;
            }
        }
        if (ok && !files.contains(QStringLiteral("icon.png"))) {
            const QByteArray icon = drawIcon(folder.dirName());
            ok = !icon.isEmpty() && archive.add(QStringLiteral("icon.png"), icon);
        }
        ok = archive.close() && ok;
    }
    if (!ok || (QFile::exists(output) && !QFile::remove(output)) || !QFile::rename(partial, output)) {
        QFile::remove(partial);
        std::fprintf(stderr, "note template: writing %s failed\n", qPrintable(output));
        return 1;
    }
    return 0;
}
