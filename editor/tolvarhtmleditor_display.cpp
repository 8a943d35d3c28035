// TolvarHtmlEditor: display style, the note background and the preview image.
#include "tolvarhtmleditor.h"

#include "zfilewriter.h"
#include "zlog.h"
#include "zwebview.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWebFrame>
#include <QWebPage>

namespace {

const QSize kThumbnailSize(400, 300);

// An empty string counts as no colour, and so does "transparent" in any letter case.
bool namesColour(const QString& colour)
{
    return !colour.isEmpty() && colour.compare(QLatin1String("transparent"), Qt::CaseInsensitive) != 0;
}

}

// Each call starts from cleared fields, so a style that names no background drops the earlier one.
// If a property occurs twice, the later one wins.
void TolvarHtmlEditor::setDisplayStyle(const QString& style)
{
    m_displayStyle = style;
    m_bgColor.clear();
    m_bgImage.clear();
    m_bgOpacity = 1.0f;

    const QStringList pieces = style.split(QLatin1Char(';'));
    for (QString piece : pieces) {
        if (piece.contains(QLatin1String("background-image"))) {
            // "background-image:url(/a/b.png)" becomes ":url(/a/b.png)" here; cutting after the
            // "(" and dropping the ")" leaves "/a/b.png", which is later opened as a file path.
            piece.remove(QStringLiteral("background-image"));
            const int open = piece.indexOf(QLatin1Char('('));
            QString rest = piece.mid(open + 1);
            rest.remove(QLatin1Char(')'));
            m_bgImage = rest.trimmed();
            piece = rest;
        }
        if (piece.contains(QLatin1String("background-color"))) {
            piece.remove(QStringLiteral("background-color"));
            piece.remove(QLatin1Char(':'));
            m_bgColor = piece.trimmed();
        }
    }
}

// Paints on the editor's own surface, shifted to the view's position so that the rectangle covers
// the view's area. An image wins over a colour; with neither, nothing is drawn.
void TolvarHtmlEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(m_view->pos());
    const QRect rect(QPoint(0, 0), m_view->size());
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect, Qt::transparent);

    QBrush brush;
    if (!m_bgImage.isEmpty()) {
        QImage image(m_bgImage);
        // A texture brush repeats the image at its own size. In a view taller than 400 it is
        // stretched slightly past the view instead, so no second tile starts inside the rectangle.
        if (m_view->height() > 400)
            image = image.scaled(m_view->width() + 2, m_view->height() + 2,
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        brush = QBrush(image);
    } else if (namesColour(m_bgColor)) {
        brush = QBrush(QColor(m_bgColor));
    } else {
        return;
    }
    painter.setOpacity(m_bgOpacity);
    painter.setBrush(brush);
    painter.drawRect(rect);
}

void TolvarHtmlEditor::saveThumbnail(const QString& path)
{
    QWebFrame* frame = m_view->page()->mainFrame();
    int width = m_view->width() + 2;
    int height = m_view->height() + 2;
    // Content that can scroll is taken to show a bar 16 pixels thick: a view 500 wide that scrolls
    // vertically gives 502 - 16 = 486.
    if (frame->scrollBarMaximum(Qt::Vertical) > 0)
        width -= 16;
    if (frame->scrollBarMaximum(Qt::Horizontal) > 0)
        height -= 16;
    // A view 10 wide with a bar would come to -4, and a QImage of such a size is null and cannot
    // be painted on.
    width = qMax(width, 1);
    height = qMax(height, 1);

    QImage canvas(width, height, QImage::Format_ARGB32);
    // The strips that neither the background nor the view paint stay white.
    canvas.fill(Qt::white);
    {
        // The inner block ends this painter before the canvas is read for scaling.
        QPainter painter(&canvas);
        const QRect area(QPoint(-1, -1), QPoint(width - 1, height - 1));
        if (!m_bgImage.isEmpty()) {
            QImage image(m_bgImage);
            // The width decides about stretching here, while paintEvent goes by the height.
            if (width > 400)
                image = image.scaled(width + 10, height + 20, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
            painter.fillRect(area, QBrush(image));
        } else if (namesColour(m_bgColor)) {
            painter.fillRect(area, QBrush(QColor(m_bgColor)));
        }
        // The view's window background would hide the note's background
        // painted above: only the page (transparent where the note sets no
        // colour) is drawn over it.
        m_view->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
    }
    const QImage thumb = canvas.scaled(kThumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The preview is the store's own file: a link at its name is replaced,
    // never written through.
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded in memory first, so a failed encoding never reaches the file. Failure is
    // only logged, not returned.
    if (!buffer.open(QIODevice::WriteOnly) || !thumb.save(&buffer, "PNG") || !ZFileWriter::writeOwnFile(path, png))
        ZLOG_WARN() << "thumbnail not written:" << path;
}
