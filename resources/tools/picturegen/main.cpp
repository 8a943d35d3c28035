// picturegen: draws the built-in pictures of the resource bundle (icons,
// titles, about picture, wood textures and the sync animation).
//
// Usage: picturegen <output dir> [<preview dir>]
//        picturegen --icons <theme dir>   (the icon theme of the main window)
//        picturegen --emoticons <dir>     (the editor's pictures, assets/emoticon)
//        picturegen --themes <themes dir> (window themes: previews, arrows, ticks)
// Everything is drawn with QPainter; the animation is written by the small
// GIF encoder below because Qt has no GIF writer. With a preview dir, enlarged
// contact sheets of the written files are saved there for review.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVector>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// ---------------------------------------------------------------- palette

QColor rgb(const char *hex) { return QColor(QLatin1String(hex)); }

// Colours shared by the drawings below, so that icons, titles and the about picture match.
// Changing a value here recolours whatever refers to it, including the sync animation, which mixes
// its shades from blueDark.
struct Palette {
    QColor blue = rgb("#3B82F6");
    QColor blueDark = rgb("#2563EB");
    QColor blueDeep = rgb("#1D4ED8");
    QColor blueSoft = rgb("#93C5FD");
    QColor blueFaint = rgb("#DBEAFE");
    QColor blueMist = rgb("#EFF6FF");
    QColor amber = rgb("#F59E0B");
    QColor amberLight = rgb("#FBBF24");
    QColor amberPale = rgb("#FDE68A");
    QColor amberDark = rgb("#D97706");
    QColor orange = rgb("#F97316");
    QColor orangeDark = rgb("#EA580C");
    QColor rose = rgb("#F43F5E");
    QColor roseDark = rgb("#E11D48");
    QColor green = rgb("#10B981");
    QColor greenDark = rgb("#059669");
    QColor slate = rgb("#64748B");
    QColor slateDark = rgb("#475569");
    QColor slateInk = rgb("#1E293B");
    QColor slateLight = rgb("#94A3B8");
    QColor slatePale = rgb("#CBD5E1");
    QColor paper = rgb("#FFFFFF");
    QColor paperShade = rgb("#F1F5F9");
};

const Palette &pal()
{
    // Built on the first call and shared from then on, so drawings can fetch it by reference as
    // often as they like without parsing the colour strings again.
    static const Palette p;
    return p;
}

// ---------------------------------------------------------------- helpers

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without this fill the parts a drawing leaves untouched
    // would show leftover memory instead of being transparent.
    img.fill(Qt::transparent);
    return img;
}

void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // QPainter starts with a thin black pen. Switching it off lets a drawing fill shapes without
    // outlines; a drawing that wants a line sets its own pen, and a pen once set stays until it is
    // changed.
    p.setPen(Qt::NoPen);
}

// Renders a drawing made on a square grid of `grid` units into size x size pixels.
QImage renderIcon(int size, qreal grid, const std::function<void(QPainter &)> &draw)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    prepare(p);
    // Drawings give positions and pen widths in grid units and the scale turns them into pixels:
    // size 32 on a grid of 16 doubles everything, so a pen 1.0 wide becomes 2 pixels. One drawing
    // function thus serves several output sizes.
    p.scale(size / grid, size / grid);
    draw(p);
    p.end();
    return img;
}

QPen roundPen(const QColor &c, qreal w)
{
    // The width is in the painter's current units, so it grows and shrinks with the grid scale.
    // Round caps reach half the width beyond both ends of a line, which the coordinates in the
    // drawings have to allow for.
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QPainterPath circle(const QPointF &c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // Values outside 0 to 1 are clamped, which woodTexture relies on because its shade can run
    // past both ends. At 0 the result is a, at 1 it is b, and alpha is mixed like the colour
    // channels.
    t = qBound<qreal>(0.0, t, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor withAlpha(QColor c, int alpha)
{
    // c is the function's own copy, so a palette colour passed in keeps its alpha.
    c.setAlpha(alpha);
    return c;
}

// Three box passes approximate a gaussian; works on premultiplied pixels.
QImage blurred(const QImage &src, int radius)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width();
    const int h = img.height();
    // A square box blur splits into a row pass and a column pass, which costs two short sums per
    // pixel rather than one over the whole square. A line is copied out before it is averaged, so
    // the sums use the values from before the pass.
    auto pass = [&](bool horizontal) {
        QImage out(img.size(), img.format());
        const int len = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        std::vector<QRgb> line(len);
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < len; ++i)
                line[i] = horizontal ? img.pixel(i, l) : img.pixel(l, i);
            for (int i = 0; i < len; ++i) {
                int a = 0, r = 0, g = 0, b = 0, n = 0;
                for (int k = i - radius; k <= i + radius; ++k) {
                    if (k < 0 || k >= len) {
                        // Positions beyond the edge count as transparent pixels, so n ends at 2 *
                        // radius + 1 everywhere and the blur fades out at the border. With radius
                        // 1, an opaque first pixel with an opaque neighbour gets alpha (0 + 255 +
                        // 255) / 3 = 170.
                        ++n;
                        continue;
                    }
                    const QRgb px = line[k];
                    a += qAlpha(px);
                    r += qRed(px);
                    g += qGreen(px);
                    b += qBlue(px);
                    ++n;
                }
                // The sums are of premultiplied channels, so a colour counts in proportion to its
                // coverage and transparent neighbours do not tint the rim.
                const QRgb px = qRgba(r / n, g / n, b / n, a / n);
                if (horizontal)
                    out.setPixel(i, l, px);
                else
                    out.setPixel(l, i, px);
            }
        }
        img = out;
    };
    // Three rounds spread a pixel's effect by up to 3 * radius pixels in each direction; a radius
    // of 6 reaches 18.
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    return img;
}

// Paints a soft shadow of `shape` (in the painter's current coordinates).
void softShadow(QPainter &p, const QPainterPath &shape, const QPointF &offset, int radius, const QColor &color)
{
    // Shape and offset are in the caller's coordinates, but the blur runs on device pixels: offset
    // turns and scales with the painter while radius does not. In aboutPicture the notebook's
    // offset (0.8, 1.2) is scaled by 6.6 to about 5.3 and 7.9 pixels, while its blur radius stays
    // 6 pixels.
    const QTransform t = p.transform();
    QImage layer = canvas(p.device()->width(), p.device()->height());
    {
        // The inner block ends this painter before the layer is blurred and replaced; an image
        // must not be reassigned while it is being painted on.
        QPainter lp(&layer);
        prepare(lp);
        lp.setTransform(t);
        lp.translate(offset);
        lp.fillPath(shape, color);
    }
    layer = blurred(layer, radius);
    p.save();
    // The layer already has the transform applied and is as large as the device, so it is drawn
    // untransformed at the origin. The caller has to paint the shape afterwards, or the shadow
    // would lie on top of it.
    p.resetTransform();
    p.drawImage(0, 0, layer);
    p.restore();
}

bool savePng(const QImage &img, const QString &dir, const QString &name, bool opaque = false)
{
    // The premultiplied working image becomes plain ARGB for the file, or RGB32 when opaque is
    // set, which leaves the alpha channel out.
    QImage out = img.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    // 3780 dots per metre is 96 dots per inch (3780 x 0.0254 = 96.0).
    out.setDotsPerMeterX(3780);
    out.setDotsPerMeterY(3780);
    const QString path = QDir(dir).filePath(name);
    // For PNG the quality number just picks how hard the data is compressed, a low one giving a
    // smaller file; the pixels stay exact. A failed write is reported here, and the false result
    // lets callers go on with their other files.
    if (!out.save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%-22s %3d x %-3d\n", qPrintable(name), out.width(), out.height());
    return true;
}

// ---------------------------------------------------------------- icon drawings

// Notebook on a 24-unit grid: blue cover, page edges, spiral rings, label, ribbon.
void drawNotebook(QPainter &p)
{
    // Painted from back to front: pages, cover, ribbon, label, rings. Later parts hide the
    // overlapping edges of earlier ones, so the order matters. fillPath ignores the pen, so no
    // outline appears whatever pen the caller left set.
    const Palette &c = pal();
    // pages peeking out on the right
    p.fillPath(roundedRect(QRectF(6, 2.5, 15, 19), 1.6), c.slatePale);
    p.fillPath(roundedRect(QRectF(6, 3.2, 14.3, 17.6), 1.2), c.paper);
    // cover
    const QPainterPath cover = roundedRect(QRectF(4, 1.5, 15.5, 21), 2.2);
    p.fillPath(cover, c.blue);
    // The dark spine is a plain rectangle cut to the cover's rounded outline by the clip; without
    // it the two left corners would turn square. The restore lifts the clip before the rings,
    // which stick out to the left of the cover.
    p.save();
    p.setClipPath(cover);
    p.fillRect(QRectF(4, 1.5, 3.4, 21), c.blueDark);
    p.restore();
    // ribbon hanging from the top edge
    QPainterPath ribbon;
    ribbon.moveTo(14.6, 1.5);
    ribbon.lineTo(17.4, 1.5);
    ribbon.lineTo(17.4, 9.4);
    // The notch: the bottom edge rises from 9.4 to 8.1 in the middle, which gives the ribbon its
    // forked end.
    ribbon.lineTo(16.0, 8.1);
    ribbon.lineTo(14.6, 9.4);
    ribbon.closeSubpath();
    p.fillPath(ribbon, c.amberLight);
    // label
    p.fillPath(roundedRect(QRectF(9, 11, 8, 5), 1.0), c.paper);
    p.fillRect(QRectF(10.5, 12.7, 5, 0.9), c.blueSoft);
    p.fillRect(QRectF(10.5, 14.3, 3.2, 0.9), c.blueSoft);
    // spiral rings
    for (int i = 0; i < 4; ++i) {
        // Ring centres lie at 4.6, 9.2, 13.8 and 18.4, evenly down the cover, which runs from 1.5
        // to 22.5.
        const qreal y = 4.6 + i * 4.6;
        p.fillPath(roundedRect(QRectF(2.4, y - 0.8, 4.0, 1.6), 0.8), c.slatePale);
        p.fillPath(circle(QPointF(5.6, y), 0.55), c.blueDeep);
    }
}

QPainterPath starPath(const QPointF &center, qreal outer, qreal inner)
{
    QPainterPath path;
    // Ten corners 36 degrees apart alternate between the outer and the inner radius. The first
    // lies at -90 degrees, which is straight up because y grows downwards, so the star stands on
    // two points.
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? outer : inner;
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF pt(center.x() + r * std::cos(a), center.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

void drawFavorite(QPainter &p)
{
    const Palette &c = pal();
    const QPainterPath star = starPath(QPointF(8, 8.6), 6.6, 2.9);
    p.setPen(roundPen(c.amberDark, 1.3));
    p.setBrush(c.amberLight);
    p.drawPath(star);
}

void drawTrash(QPainter &p)
{
    const Palette &c = pal();
    // lid and handle
    p.setPen(roundPen(c.slateDark, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedRect(QRectF(6.2, 1.6, 3.6, 2.2), 0.8));
    p.setPen(Qt::NoPen);
    // The lid comes after the handle and hides its lower part: the handle ends at 3.8, the lid
    // begins at 3.2.
    p.fillPath(roundedRect(QRectF(2, 3.2, 12, 2.0), 1.0), c.slateDark);
    // can
    QPainterPath can;
    // The can narrows from 9.2 units at the top to 7.4 where the rounding of its lower corners
    // begins.
    can.moveTo(3.4, 6.0);
    can.lineTo(12.6, 6.0);
    can.lineTo(11.7, 13.6);
    can.quadTo(11.55, 14.7, 10.4, 14.7);
    can.lineTo(5.6, 14.7);
    can.quadTo(4.45, 14.7, 4.3, 13.6);
    can.closeSubpath();
    p.fillPath(can, c.slate);
    p.setPen(roundPen(c.paperShade, 1.0));
    for (qreal x : {6.0, 8.0, 10.0})
        p.drawLine(QPointF(x, 8.0), QPointF(x, 12.6));
}

void drawHistory(QPainter &p)
{
    const Palette &c = pal();
    const QPointF center(8, 8.3);
    const qreal r = 5.6;
    p.setBrush(c.paper);
    p.setPen(Qt::NoPen);
    p.drawEllipse(center, r, r);
    // ring open at the upper left, with an arrow head turning back in time
    p.setPen(QPen(c.blue, 1.6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF box(center.x() - r, center.y() - r, 2 * r, 2 * r);
    // drawArc takes sixteenths of a degree, counted counter-clockwise from three o'clock. The ring
    // starts at 145 degrees and runs 295 clockwise to -150, leaving 65 degrees open.
    p.drawArc(box, 145 * 16, -295 * 16);
    // arrow head at the start of the ring (145 degrees), pointing counter-clockwise
    const qreal a = qDegreesToRadians(145.0);
    // The sine is subtracted because drawArc's angles run counter-clockwise while y grows
    // downwards. With r = 5.6 the start of the ring is at about (3.4, 5.1).
    const QPointF at(center.x() + r * std::cos(a), center.y() - r * std::sin(a));
    const QPointF tangent(-std::sin(a), -std::cos(a)); // counter-clockwise on screen
    const QPointF normal(std::cos(a), -std::sin(a));
    QPolygonF head;
    head << at + tangent * 2.6 << at + normal * 2.4 << at - normal * 2.4;
    p.setPen(Qt::NoPen);
    p.setBrush(c.blue);
    p.drawPolygon(head);
    // hands
    p.setPen(roundPen(c.slateInk, 1.3));
    p.drawLine(center, QPointF(8, 5.0));
    p.drawLine(center, QPointF(10.4, 9.6));
}

void drawHand(QPainter &p)
{
    const Palette &c = pal();
    QPainterPath hand = roundedRect(QRectF(3.6, 7.0, 8.6, 8.0), 3.2);
    // Top edges of the four fingers. A finger is a bar 2.15 wide that runs down to y = 10, well
    // into the palm that begins at 7, so the union forms one shape without gaps.
    const qreal tops[4] = {3.6, 1.8, 2.4, 4.0};
    for (int i = 0; i < 4; ++i)
        hand = hand.united(roundedRect(QRectF(3.6 + i * 2.15, tops[i], 2.15, 10 - tops[i]), 1.07));
    QPainterPath thumb = roundedRect(QRectF(-1.1, -4.6, 2.2, 6.5), 1.1);
    // Points are rotated first and moved second, although the calls read the other way round: the
    // thumb is built around the origin, tilted there and then set at the palm's left side.
    thumb = QTransform().translate(3.9, 11.2).rotate(-38).map(thumb);
    hand = hand.united(thumb);
    p.setPen(roundPen(c.amberDark, 1.0));
    p.setBrush(c.amberLight);
    p.drawPath(hand.simplified());
    p.setPen(QPen(c.amberDark, 0.8, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i < 4; ++i) {
        const qreal x = 3.6 + i * 2.15;
        // A crease between two fingers starts 1.4 below the lower of their tops; qMax finds that
        // one because y grows downwards. Between the first two this is max(3.6, 1.8) + 1.4 = 5.0.
        p.drawLine(QPointF(x, qMax(tops[i - 1], tops[i]) + 1.4), QPointF(x, 8.0));
    }
}

void drawPerson(QPainter &p, const QPointF &head, qreal scale, const QColor &color)
{
    // Sizes are multiples of scale, measured from the centre of the head. At scale 1 the figure is
    // 10 wide and 12.3 high, from 2.7 above that centre to 9.6 below it. The painter is left with
    // no pen and the figure's brush.
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(head, 2.7 * scale, 2.7 * scale);
    QPainterPath body;
    const qreal w = 5.0 * scale;
    const qreal top = head.y() + 3.6 * scale;
    const qreal bottom = head.y() + 9.6 * scale;
    body.moveTo(head.x() - w, bottom);
    body.lineTo(head.x() - w, top + 2.6 * scale);
    body.cubicTo(head.x() - w, top - 0.2 * scale, head.x() + w, top - 0.2 * scale, head.x() + w, top + 2.6 * scale);
    body.lineTo(head.x() + w, bottom);
    body.closeSubpath();
    p.drawPath(body);
}

void drawContacts(QPainter &p)
{
    const Palette &c = pal();
    drawPerson(p, QPointF(10.8, 4.4), 0.82, c.blueSoft);
    // a transparent gap separates the two figures
    p.save();
    // Clear mode erases to transparent whatever the brush colour. The erased head is 3.7 in radius
    // against 2.7 for the head drawn there next, so a rim of 1.0 stays open. restore() must come
    // before the front figure, or that one would erase instead of paint.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(6.2, 5.3), 3.7, 3.7);
    QPainterPath gap;
    gap.addRoundedRect(QRectF(0.2, 8.6, 12.0, 8.0), 4.2, 4.2);
    p.drawPath(gap);
    p.restore();
    drawPerson(p, QPointF(6.2, 5.3), 1.0, c.blue);
}

QPainterPath heartPath(const QPointF &c, qreal s)
{
    // heart of width about 2*s, centred horizontally on c, top notch near c
    QPainterPath path;
    // The outline starts at the bottom tip, climbs the left side, passes the notch and comes back
    // down the right side with mirrored control points. For c = (8, 8.2) and s = 6.8 the tip is at
    // y = 14.7 and the notch at 5.1.
    path.moveTo(c.x(), c.y() + 0.95 * s);
    path.cubicTo(c.x() - 0.35 * s, c.y() + 0.65 * s, c.x() - 1.05 * s, c.y() + 0.2 * s, c.x() - 1.0 * s, c.y() - 0.35 * s);
    path.cubicTo(c.x() - 0.95 * s, c.y() - 0.95 * s, c.x() - 0.2 * s, c.y() - 1.05 * s, c.x(), c.y() - 0.45 * s);
    path.cubicTo(c.x() + 0.2 * s, c.y() - 1.05 * s, c.x() + 0.95 * s, c.y() - 0.95 * s, c.x() + 1.0 * s, c.y() - 0.35 * s);
    path.cubicTo(c.x() + 1.05 * s, c.y() + 0.2 * s, c.x() + 0.35 * s, c.y() + 0.65 * s, c.x(), c.y() + 0.95 * s);
    path.closeSubpath();
    return path;
}

void drawContribute(QPainter &p)
{
    const Palette &c = pal();
    p.fillPath(heartPath(QPointF(8, 8.2), 6.8), c.rose);
    // small highlight
    p.setPen(roundPen(withAlpha(c.paper, 200), 1.1));
    p.setBrush(Qt::NoBrush);
    // From 100 to 170 degrees, the upper left part of the heart's left lobe.
    p.drawArc(QRectF(3.2, 4.2, 4.6, 4.6), 100 * 16, 70 * 16);
}

void drawCategory(QPainter &p)
{
    const Palette &c = pal();
    QPainterPath back;
    back.moveTo(1.5, 4.0);
    back.quadTo(1.5, 2.5, 3.0, 2.5);
    back.lineTo(5.8, 2.5);
    back.lineTo(7.4, 4.1);
    back.lineTo(13.0, 4.1);
    back.quadTo(14.5, 4.1, 14.5, 5.6);
    back.lineTo(14.5, 12.5);
    back.lineTo(1.5, 12.5);
    back.closeSubpath();
    // The back of the folder comes first, then the sheet, then the front that hides the sheet's
    // lower part. drawLoad paints its arrow on top of this picture, and the icon theme uses it for
    // both "category" and "document-open".
    p.fillPath(back, c.blueDark);
    p.fillPath(roundedRect(QRectF(2.8, 5.4, 10.4, 4.0), 0.6), c.paper);
    p.fillPath(roundedRect(QRectF(1.5, 6.6, 13.0, 7.4), 1.4), c.blue);
    p.fillRect(QRectF(4.0, 10.1, 4.5, 1.1), c.blueFaint);
}

// Tag pointing left, centred on the origin, `len` long and `h` high.
QPainterPath tagPath(qreal len, qreal h)
{
    // The pointed end takes up 0.55 of the height, and the two corners at the blunt end are
    // rounded by 0.18 of it. The tag lies along the x axis around the origin so that callers can
    // turn it in place.
    const qreal nose = h * 0.55;
    QPainterPath path;
    path.moveTo(-len / 2, 0);
    path.lineTo(-len / 2 + nose, -h / 2);
    path.lineTo(len / 2 - h * 0.18, -h / 2);
    path.quadTo(len / 2, -h / 2, len / 2, -h / 2 + h * 0.18);
    path.lineTo(len / 2, h / 2 - h * 0.18);
    path.quadTo(len / 2, h / 2, len / 2 - h * 0.18, h / 2);
    path.lineTo(-len / 2 + nose, h / 2);
    path.closeSubpath();
    return path;
}

// Offset of the hole from the tag's tip, not from its centre, so callers add (-len / 2, 0). It
// lies just before the point where the nose reaches full height.
QPointF tagHole(qreal h) { return QPointF(h * 0.55 * 0.95, 0); }

// The hole is punched out, or painted in `holeColor` when that is valid (opaque pictures).
void drawTagAt(QPainter &p, const QPointF &pos, qreal angle, qreal len, qreal h, qreal hole, const QColor &fill,
               const QColor &edge, qreal edgeWidth, const QColor &holeColor = QColor())
{
    // Moving before rotating turns the tag about its own centre at pos. The restore at the end
    // also undoes the Clear mode set for the hole.
    p.save();
    p.translate(pos);
    p.rotate(angle);
    p.setPen(roundPen(edge, edgeWidth));
    p.setBrush(fill);
    p.drawPath(tagPath(len, h));
    if (hole > 0) {
        if (!holeColor.isValid())
            p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setPen(Qt::NoPen);
        p.setBrush(holeColor.isValid() ? holeColor : QColor(Qt::black));
        p.drawEllipse(QPointF(-len / 2, 0) + tagHole(h), hole, hole);
    }
    p.restore();
}

void drawTags(QPainter &p)
{
    const Palette &c = pal();
    drawTagAt(p, QPointF(9.6, 6.4), 45, 10.6, 5.6, 1.0, c.blue, c.blue, 0.9);
    // keep a transparent rim around the front tag
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The same outline as the front tag, but with an edge of 3.0 instead of 0.9, so the erased
    // area is (3.0 - 0.9) / 2 = 1.05 units larger all round. The colours do not matter in Clear
    // mode.
    drawTagAt(p, QPointF(6.6, 9.4), 45, 10.6, 5.6, 0.0, Qt::black, Qt::black, 3.0);
    p.restore();
    drawTagAt(p, QPointF(6.6, 9.4), 45, 10.6, 5.6, 1.0, c.orange, c.orange, 0.9);
}

void drawTag(QPainter &p) // on a 32-unit grid
{
    const Palette &c = pal();
    drawTagAt(p, QPointF(16, 16), 45, 27.5, 14.5, 2.3, c.orange, c.orange, 1.6);
    // darker lower half gives the flat tag a fold
    p.save();
    p.translate(16, 16);
    p.rotate(45);
    QPainterPath lower;
    lower.addRect(QRectF(-20, 0, 40, 20));
    // The clip is set in the tag's rotated coordinates, so the darker half lies below the tag's
    // long axis, not in the lower half of the picture.
    p.setClipPath(lower);
    p.setPen(roundPen(c.orangeDark, 1.6));
    p.setBrush(c.orangeDark);
    QPainterPath body = tagPath(27.5, 14.5);
    QPainterPath hole;
    // Cut at 3.2 because the 1.6 wide pen also follows this inner edge and takes 0.8 back. That
    // leaves about 2.4, just outside the 2.3 hole, which is erased once more below to keep its
    // edge clear.
    hole.addEllipse(QPointF(-27.5 / 2, 0) + tagHole(14.5), 3.2, 3.2);
    p.drawPath(body.subtracted(hole));
    p.restore();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.translate(16, 16);
    p.rotate(45);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(-27.5 / 2, 0) + tagHole(14.5), 2.3, 2.3);
    p.restore();
}

void drawChevron(QPainter &p, bool open, bool hover) // on a 13-unit grid
{
    const Palette &c = pal();
    // The disc is painted first so that the arrow lies on it. The open form points down, the
    // closed one to the right, and main() writes the four combinations as separate files.
    if (hover) {
        p.setBrush(c.blueFaint);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(6.5, 6.5), 6.3, 6.3);
    }
    QPolygonF line;
    if (open)
        line << QPointF(3.5, 5.0) << QPointF(6.5, 8.0) << QPointF(9.5, 5.0);
    else
        line << QPointF(5.0, 3.5) << QPointF(8.0, 6.5) << QPointF(5.0, 9.5);
    p.setPen(roundPen(hover ? c.blueDeep : c.slate, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
}

// Two arrows chasing each other around a circle; `turn` in degrees, clockwise.
void drawSync(QPainter &p, qreal turn, const QColor &color)
{
    const QPointF center(8, 8);
    const qreal r = 5.0;
    for (int k = 0; k < 2; ++k) {
        // Angles grow clockwise here because y grows downwards. The two arcs are half a turn
        // apart, so the symbol looks the same after 180 degrees, and writeSyncGif needs just half
        // a turn for a full loop.
        const qreal start = turn + k * 180.0 + 200.0;
        // This leaves 180 - 118 = 62 degrees between the end of one arc and the start of the
        // other. The arrow head reaches 3.0 along the ring, about 34 degrees at radius 5, so it
        // fits into that gap.
        const qreal sweep = 118.0;
        QPainterPath arc;
        const int steps = 40;
        for (int i = 0; i <= steps; ++i) {
            const qreal a = qDegreesToRadians(start + sweep * i / steps);
            const QPointF pt(center.x() + r * std::cos(a), center.y() + r * std::sin(a));
            if (i == 0)
                arc.moveTo(pt);
            else
                arc.lineTo(pt);
        }
        p.setPen(QPen(color, 1.9, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        const qreal e = qDegreesToRadians(start + sweep);
        const QPointF at(center.x() + r * std::cos(e), center.y() + r * std::sin(e));
        const QPointF tangent(-std::sin(e), std::cos(e));
        const QPointF normal(std::cos(e), std::sin(e));
        QPolygonF head;
        // The base is set back by 0.1 so that it overlaps the end of the arc; edges that merely
        // touch can show a faint seam when smoothed.
        head << at + tangent * 3.0 << at + normal * 2.7 - tangent * 0.1 << at - normal * 2.7 - tangent * 0.1;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(head);
    }
}


// ---------------------------------------------------------------- icon theme
// The theme icons of the main window, all on a 16-unit grid, in the same
// flat palette as the resource icons.

void drawPage(QPainter &p, const QRectF &r, const QColor &edge)
{
    // The upper right corner is left out of the outline and drawn as a folded flap afterwards.
    // Fold and corner rounding have fixed sizes, whatever the size of r.
    const qreal fold = 3.4;
    QPainterPath page;
    page.moveTo(r.left(), r.top() + 1.0);
    page.quadTo(r.left(), r.top(), r.left() + 1.0, r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom() - 1.0);
    page.quadTo(r.right(), r.bottom(), r.right() - 1.0, r.bottom());
    page.lineTo(r.left() + 1.0, r.bottom());
    page.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 1.0);
    page.closeSubpath();
    p.setPen(roundPen(edge, 1.0));
    p.setBrush(pal().paper);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(pal().blueFaint);
    // The flap's path is left open: filling closes it, but the pen set above draws just its two
    // inner edges. The slanted edge has already been drawn with the page's outline.
    p.drawPath(corner);
}

void drawMinusBadge(QPainter &p, const QPointF &c, qreal r, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
    p.setPen(roundPen(pal().paper, 1.3));
    p.drawLine(QPointF(c.x() - r * 0.55, c.y()), QPointF(c.x() + r * 0.55, c.y()));
}

void drawPlusBadge(QPainter &p, const QPointF &c, qreal r, const QColor &fill)
{
    // A plus is the minus with a vertical bar added. The pen left set by drawMinusBadge draws that
    // bar, so that function must not restore the painter's state.
    drawMinusBadge(p, c, r, fill);
    p.drawLine(QPointF(c.x(), c.y() - r * 0.55), QPointF(c.x(), c.y() + r * 0.55));
}

void drawNewNote(QPainter &p)
{
    drawPage(p, QRectF(2.5, 1.5, 9.5, 12.5), pal().slate);
    p.setPen(roundPen(pal().slateLight, 1.0));
    for (qreal y : {6.5, 8.5, 10.5})
        p.drawLine(QPointF(4.5, y), QPointF(9.0, y));
    drawPlusBadge(p, QPointF(11.8, 11.8), 3.7, pal().green);
}

void drawRichNotes(QPainter &p)
{
    drawPage(p, QRectF(2.5, 1.5, 11.0, 13.0), pal().slate);
    p.setPen(Qt::NoPen);
    p.setBrush(pal().amber);
    p.drawRoundedRect(QRectF(4.3, 4.0, 5.0, 2.0), 0.5, 0.5);
    // The last of the three lines stops at 8.5 to look like the end of a paragraph. Comparing y
    // with 12.0 is exact because y comes straight from the list.
    p.setPen(roundPen(pal().blue, 1.0));
    for (qreal y : {8.0, 10.0, 12.0})
        p.drawLine(QPointF(4.5, y), QPointF(y == 12.0 ? 8.5 : 11.3, y));
}

// A note open in a tab; the dirty one carries an amber dot: not saved yet.
void drawTabPage(QPainter &p)
{
    drawPage(p, QRectF(3.0, 1.5, 10.0, 13.0), pal().slate);
    p.setPen(roundPen(pal().blue, 1.0));
    for (qreal y : {5.5, 8.0, 10.5})
        p.drawLine(QPointF(5.0, y), QPointF(y == 10.5 ? 8.5 : 11.0, y));
}

void drawTabPageDirty(QPainter &p)
{
    drawTabPage(p);
    // A paper coloured ring sets the dot apart from the page behind it.
    p.setPen(roundPen(pal().paper, 1.0));
    p.setBrush(pal().amber);
    p.drawEllipse(QPointF(11.8, 11.8), 3.3, 3.3);
}

void drawOrganize(QPainter &p)
{
    const Palette &c = pal();
    const QColor fills[] = {c.blue, c.amber, c.green, c.blueSoft};
    int k = 0;
    // Row by row from the top left: blue, amber, green and pale blue. k walks through fills in
    // step with the two loops, so there must be a colour for each square.
    for (qreal y : {2.0, 8.8}) {
        for (qreal x : {2.0, 8.8}) {
            p.setPen(Qt::NoPen);
            p.setBrush(fills[k++]);
            p.drawRoundedRect(QRectF(x, y, 5.2, 5.2), 1.2, 1.2);
        }
    }
}

void drawShare(QPainter &p)
{
    const Palette &c = pal();
    const QPointF a(4.0, 8.0), b(12.0, 3.8), d(12.0, 12.2);
    p.setPen(roundPen(c.slate, 1.4));
    // Lines first, so that the discs cover their ends.
    p.drawLine(a, b);
    p.drawLine(a, d);
    p.setPen(Qt::NoPen);
    p.setBrush(c.blue);
    p.drawEllipse(a, 2.5, 2.5);
    p.setBrush(c.orange);
    p.drawEllipse(b, 2.3, 2.3);
    p.drawEllipse(d, 2.3, 2.3);
}

void drawBadSync(QPainter &p)
{
    drawSync(p, 0, pal().slateLight);
    p.setPen(Qt::NoPen);
    p.setBrush(pal().rose);
    p.drawEllipse(QPointF(12.0, 12.0), 3.6, 3.6);
    p.setPen(roundPen(pal().paper, 1.3));
    p.drawLine(QPointF(10.6, 10.6), QPointF(13.4, 13.4));
    p.drawLine(QPointF(13.4, 10.6), QPointF(10.6, 13.4));
}

// The window glyphs are dark strokes: a paper body or rim keeps them in
// sight on a dark menu or bar as well as on a light one.
void drawMinimise(QPainter &p)
{
    // The wide pale stroke must come first: the dark one on top leaves (3.6 - 1.6) / 2 = 1.0 of it
    // showing as a rim on each side. drawClose works the same way.
    for (const QPen &pen : {roundPen(pal().paperShade, 3.6), roundPen(pal().slateDark, 1.6)}) {
        p.setPen(pen);
        p.drawLine(QPointF(4.0, 11.5), QPointF(12.0, 11.5));
    }
}

void drawMaximise(QPainter &p)
{
    p.setPen(roundPen(pal().slateDark, 1.4));
    p.setBrush(pal().paper);
    p.drawRoundedRect(QRectF(3.7, 3.7, 8.6, 8.6), 1.0, 1.0);
    p.drawLine(QPointF(3.7, 5.2), QPointF(12.3, 5.2));
}

void drawRestore(QPainter &p)
{
    p.setPen(roundPen(pal().slateDark, 1.3));
    p.setBrush(Qt::NoBrush);
    // The rear window is an outline. The front one is filled, which hides the part of the rear
    // frame that lies behind it.
    p.drawRoundedRect(QRectF(6.0, 3.2, 6.8, 6.8), 0.9, 0.9);
    p.setBrush(pal().paper);
    p.drawRoundedRect(QRectF(3.2, 6.0, 6.8, 6.8), 0.9, 0.9);
}

void drawClose(QPainter &p)
{
    for (const QPen &pen : {roundPen(pal().paperShade, 3.6), roundPen(pal().slateDark, 1.6)}) {
        p.setPen(pen);
        p.drawLine(QPointF(4.3, 4.3), QPointF(11.7, 11.7));
        p.drawLine(QPointF(11.7, 4.3), QPointF(4.3, 11.7));
    }
}

void drawFind(QPainter &p) // a magnifying glass
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateDark, 2.2));
    // The handle goes first; the lens is filled and covers the handle's round end, which would
    // otherwise reach inside the rim.
    p.drawLine(QPointF(10.2, 10.2), QPointF(13.8, 13.8));
    p.setPen(roundPen(c.slateDark, 1.4));
    p.setBrush(c.blueFaint);
    p.drawEllipse(QPointF(6.8, 6.8), 4.3, 4.3);
}

void drawPanelGroup(QPainter &p)
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slate, 1.0));
    p.setBrush(c.paper);
    p.drawRoundedRect(QRectF(1.5, 2.5, 13.0, 11.0), 1.4, 1.4);
    p.setPen(Qt::NoPen);
    p.setBrush(c.blue);
    p.drawRoundedRect(QRectF(2.5, 3.5, 4.0, 9.0), 0.8, 0.8);
    p.setPen(roundPen(c.slateLight, 1.0));
    for (qreal y : {5.5, 8.0, 10.5})
        p.drawLine(QPointF(8.5, y), QPointF(12.5, y));
}

void drawArrowHead(QPainter &p, const QPointF &tip, qreal dir, const QColor &color)
{
    QPolygonF head;
    // dir is 1 for an arrow to the right and -1 for one to the left; the head is 3.0 long and 5.2
    // high. No pen is left set afterwards, so a caller drawing another line has to set one again.
    head << tip << QPointF(tip.x() - dir * 3.0, tip.y() - 2.6) << QPointF(tip.x() - dir * 3.0, tip.y() + 2.6);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

void drawShuffle(QPainter &p)
{
    const Palette &c = pal();
    p.setPen(roundPen(c.blue, 1.6));
    // The shaft ends at 11.0, where the head with its tip at 14.0 begins; the head is drawn later
    // and covers the shaft's round cap.
    p.drawLine(QPointF(2.5, 5.0), QPointF(11.0, 5.0));
    drawArrowHead(p, QPointF(14.0, 5.0), 1, c.blue);
    p.setPen(roundPen(c.orange, 1.6));
    p.drawLine(QPointF(5.0, 11.0), QPointF(13.5, 11.0));
    drawArrowHead(p, QPointF(2.0, 11.0), -1, c.orange);
}

void drawScripts(QPainter &p)
{
    const Palette &c = pal();
    drawPage(p, QRectF(2.0, 1.5, 12.0, 13.0), c.slate);
    p.setPen(roundPen(c.blueDark, 1.3));
    p.setBrush(Qt::NoBrush);
    QPolygonF left, right;
    left << QPointF(6.3, 6.0) << QPointF(4.3, 8.5) << QPointF(6.3, 11.0);
    right << QPointF(9.7, 6.0) << QPointF(11.7, 8.5) << QPointF(9.7, 11.0);
    p.drawPolyline(left);
    p.drawPolyline(right);
}

void drawGear(QPainter &p)
{
    const Palette &c = pal();
    const QPointF center(8, 8);
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // Four points per tooth, 32 in all and 11.25 degrees apart: the first two of a group of
        // four lie on the outer radius, the other two on the inner one. The last term turns the
        // wheel by half a step.
        const qreal a = qDegreesToRadians(360.0 * i / (teeth * 4) - 90.0 + 360.0 / (teeth * 8));
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? 7.0 : 5.3;
        const QPointF pt(center.x() + r * std::cos(a), center.y() + r * std::sin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    // The hub is cut out of the path, so it stays transparent and shows the background instead of
    // a painted colour.
    gear = gear.subtracted(circle(center, 2.3));
    // A paper rim keeps the grey wheel in sight on a dark menu.
    p.setPen(roundPen(c.paperShade, 1.0));
    p.setBrush(c.slate);
    p.drawPath(gear);
}

void drawDate(QPainter &p)
{
    const Palette &c = pal();
    p.setPen(Qt::NoPen);
    p.setBrush(c.paper);
    p.drawRoundedRect(QRectF(1.8, 2.8, 12.4, 11.4), 1.5, 1.5);
    p.setPen(roundPen(c.slate, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.8, 2.8, 12.4, 11.4), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c.rose);
    p.drawRoundedRect(QRectF(1.8, 2.8, 12.4, 3.4), 1.5, 1.5);
    // This bar squares off the header's rounded lower corners and ends at the same 6.2 as the
    // header; the top corners stay round.
    p.drawRect(QRectF(1.8, 4.6, 12.4, 1.6));
    p.setPen(roundPen(c.slateDark, 1.3));
    p.drawLine(QPointF(5.0, 1.5), QPointF(5.0, 4.0));
    p.drawLine(QPointF(11.0, 1.5), QPointF(11.0, 4.0));
    p.setPen(Qt::NoPen);
    p.setBrush(c.slateLight);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(4.0 + col * 3.0, 8.0 + row * 3.0, 1.8, 1.6));
}

void drawNoteList(QPainter &p)
{
    const Palette &c = pal();
    for (int i = 0; i < 3; ++i) {
        // Rows lie at 3.5, 8.0 and 12.5.
        const qreal y = 3.5 + i * 4.5;
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? c.amber : c.blue);
        p.drawRoundedRect(QRectF(1.8, y - 1.5, 3.0, 3.0), 0.6, 0.6);
        p.setPen(roundPen(c.slate, 1.3));
        p.drawLine(QPointF(6.8, y), QPointF(14.0, y));
    }
}

void drawCloud(QPainter &p)
{
    const Palette &c = pal();
    // Three circles and a flat base are united so that the pen follows a single outline. Both
    // outer circles and the base end at y = 12.7, which makes the underside level.
    QPainterPath cloud = circle(QPointF(5.5, 9.5), 3.2);
    cloud = cloud.united(circle(QPointF(9.0, 7.2), 4.0));
    cloud = cloud.united(circle(QPointF(12.0, 10.0), 2.7));
    cloud = cloud.united(roundedRect(QRectF(5.5, 9.0, 6.5, 3.7), 0.5));
    // A deeper edge keeps the pale cloud in sight on a light menu.
    p.setPen(roundPen(c.blueDark, 1.0));
    p.setBrush(c.blueSoft);
    p.drawPath(cloud);
}

// The note list's view buttons.

void drawTextList(QPainter &p)
{
    const Palette &c = pal();
    for (int i = 0; i < 2; ++i) {
        // Cards start at 2.0 and 8.5; being 5.5 high they leave a gap of 1.0.
        const qreal y = 2.0 + i * 6.5;
        p.setPen(roundPen(c.slate, 1.0));
        p.setBrush(c.paper);
        p.drawRoundedRect(QRectF(1.5, y, 13.0, 5.5), 1.0, 1.0);
        p.setPen(roundPen(i == 0 ? c.blue : c.slateLight, 1.1));
        p.drawLine(QPointF(3.5, y + 2.0), QPointF(12.5, y + 2.0));
        p.setPen(roundPen(c.slateLight, 1.0));
        p.drawLine(QPointF(3.5, y + 3.9), QPointF(9.5, y + 3.9));
    }
}

void drawThumbnail(QPainter &p)
{
    const Palette &c = pal();
    const QColor fills[] = {c.blueSoft, c.amberPale, c.amberPale, c.blueSoft};
    int k = 0;
    for (qreal y : {1.8, 8.8}) {
        for (qreal x : {1.8, 8.8}) {
            p.setPen(roundPen(c.slate, 1.0));
            p.setBrush(fills[k++]);
            p.drawRoundedRect(QRectF(x, y, 5.4, 5.4), 0.8, 0.8);
        }
    }
}

// n columns of cards; n == 0 draws the automatic choice (columns with a
// double arrow across them).
void drawColumns(QPainter &p, int n)
{
    const Palette &c = pal();
    const int count = n == 0 ? 3 : n;
    const qreal gap = 1.2;
    // The columns share 13 units less the gaps. Four columns are (13 - 3.6) / 4 = 2.35 wide; the
    // automatic picture is laid out with three, (13 - 2.4) / 3 = 3.53 wide.
    const qreal width = (13.0 - gap * (count - 1)) / count;
    for (int i = 0; i < count; ++i) {
        const qreal x = 1.5 + i * (width + gap);
        p.setPen(roundPen(c.slate, 0.9));
        // With a fixed number the first column is tinted; the automatic picture keeps them plain,
        // which leaves the blue arrow as its one coloured part.
        p.setBrush(i == 0 && n != 0 ? c.blueSoft : c.paper);
        p.drawRoundedRect(QRectF(x, 2.0, width, 12.0), 0.7, 0.7);
    }
    if (n == 0) {
        p.setPen(roundPen(c.blue, 1.4));
        p.drawLine(QPointF(4.5, 8.0), QPointF(11.5, 8.0));
        drawArrowHead(p, QPointF(14.2, 8.0), 1, c.blue);
        drawArrowHead(p, QPointF(1.8, 8.0), -1, c.blue);
    }
}

void drawGoDown(QPainter &p)
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateLight, 1.2));
    for (qreal y : {3.5, 7.0, 10.5})
        p.drawLine(QPointF(1.8, y), QPointF(8.0, y));
    p.setPen(roundPen(c.blue, 1.6));
    // The shaft runs to 11.0, slightly into the head that starts at 10.6, so no gap shows between
    // them.
    p.drawLine(QPointF(12.0, 2.0), QPointF(12.0, 11.0));
    QPolygonF head;
    head << QPointF(12.0, 14.5) << QPointF(9.2, 10.6) << QPointF(14.8, 10.6);
    p.setPen(Qt::NoPen);
    p.setBrush(c.blue);
    p.drawPolygon(head);
}

void drawFishEye(QPainter &p)
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slate, 0.9));
    p.setBrush(c.paper);
    p.drawRoundedRect(QRectF(2.0, 1.2, 12.0, 2.6), 0.6, 0.6);
    p.setBrush(c.blueSoft);
    p.setPen(roundPen(c.blueDark, 1.0));
    // The middle row is both taller and wider than its neighbours, 6.4 against 2.6 high, which
    // gives the magnified look.
    p.drawRoundedRect(QRectF(1.2, 4.8, 13.6, 6.4), 1.0, 1.0);
    p.setPen(roundPen(c.slate, 0.9));
    p.setBrush(c.paper);
    p.drawRoundedRect(QRectF(2.0, 12.2, 12.0, 2.6), 0.6, 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(c.blueDark);
    p.drawEllipse(QPointF(8.0, 8.0), 1.6, 1.6);
}

void drawPadlock(QPainter &p, bool open)
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateDark, 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    if (open) {
        shackle.moveTo(10.5, 5.0);
        shackle.arcTo(QRectF(7.5, 1.5, 6.0, 6.5), 180, -180);
        shackle.lineTo(13.5, 6.5);
        shackle.moveTo(5.0, 7.5);
    } else {
        shackle.moveTo(5.0, 7.5);
        shackle.lineTo(5.0, 5.0);
        // arcTo takes whole degrees, unlike drawArc: it starts at the left end and sweeps 180
        // degrees clockwise over the top to the right end. The body drawn later covers the
        // shackle's feet, which reach 0.5 below its top edge.
        shackle.arcTo(QRectF(5.0, 1.5, 6.0, 6.5), 180, -180);
        shackle.lineTo(11.0, 7.5);
    }
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(open ? c.green : c.amber);
    p.drawRoundedRect(QRectF(3.0, 7.0, 10.0, 7.5), 1.4, 1.4);
    p.setBrush(c.slateInk);
    p.drawEllipse(QPointF(8.0, 10.2), 1.1, 1.1);
    p.drawRect(QRectF(7.5, 10.4, 1.0, 2.3));
}

void drawDocumentTop(QPainter &p)
{
    const Palette &c = pal();
    p.setPen(Qt::NoPen);
    p.setBrush(c.amber);
    QPolygonF star;
    // A star of radius 7 reaches 7.0 up but just 5.7 down, so a centre at 8.6 instead of 8 gives
    // nearly even margins, 1.6 above and 1.7 below.
    for (int i = 0; i < 10; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
        const qreal r = i % 2 ? 2.9 : 7.0;
        star << QPointF(8.0 + r * std::cos(a), 8.6 + r * std::sin(a));
    }
    p.drawPolygon(star);
}

void drawDocumentRecent(QPainter &p)
{
    const Palette &c = pal();
    p.setPen(roundPen(c.blueDark, 1.3));
    p.setBrush(c.blueMist);
    p.drawEllipse(QPointF(8.0, 8.0), 6.2, 6.2);
    p.setPen(roundPen(c.slateInk, 1.4));
    p.drawLine(QPointF(8.0, 8.0), QPointF(8.0, 4.2));
    p.drawLine(QPointF(8.0, 8.0), QPointF(10.8, 9.6));
}


// The settings window's page icons.

void drawSkins(QPainter &p) // a palette with paint wells
{
    const Palette &c = pal();
    QPainterPath board;
    board.moveTo(8.0, 1.8);
    board.cubicTo(12.5, 1.8, 14.6, 4.6, 14.4, 7.6);
    board.cubicTo(14.2, 10.2, 11.8, 10.0, 10.8, 10.8);
    board.cubicTo(9.8, 11.8, 11.4, 14.2, 8.4, 14.2);
    board.cubicTo(4.0, 14.2, 1.6, 11.2, 1.6, 8.0);
    board.cubicTo(1.6, 4.4, 4.4, 1.8, 8.0, 1.8);
    p.setPen(roundPen(c.amberDark, 1.0));
    p.setBrush(c.amberPale);
    p.drawPath(board);
    p.setPen(Qt::NoPen);
    const QColor wells[] = {c.rose, c.blue, c.green, c.amber};
    // Positions of the paint wells, matched to the colours above by index; the loop runs over four
    // entries, so both lists need that many.
    const QPointF at[] = {QPointF(4.6, 8.2), QPointF(5.6, 4.9), QPointF(8.8, 4.2), QPointF(11.6, 6.2)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(wells[i]);
        p.drawEllipse(at[i], 1.35, 1.35);
    }
}

void drawKeyboard(QPainter &p)
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateDark, 1.0));
    p.setBrush(c.paperShade);
    p.drawRoundedRect(QRectF(1.0, 4.0, 14.0, 8.5), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c.slate);
    // Two rows of five keys; the last key ends at 2.6 + 4 * 2.3 + 1.6 = 13.4, inside the case that
    // ends at 15.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            p.drawRoundedRect(QRectF(2.6 + col * 2.3, 5.5 + row * 2.2, 1.6, 1.5), 0.3, 0.3);
    p.setBrush(c.blue);
    p.drawRoundedRect(QRectF(4.9, 9.9, 6.2, 1.4), 0.3, 0.3);
}

void drawConfigStoreDrum(QPainter &p) // a database drum
{
    const Palette &c = pal();
    p.setPen(roundPen(c.blueDeep, 1.0));
    p.setBrush(c.blueFaint);
    p.drawRect(QRectF(1.8, 3.4, 9.4, 8.6));
    p.drawEllipse(QRectF(1.8, 10.0, 9.4, 3.8));
    p.setPen(Qt::NoPen);
    // Without a pen and slightly narrower than the body, this paints over the upper curve of the
    // base, which would otherwise show through the drum. The side walls stay.
    p.drawRect(QRectF(2.3, 3.4, 8.4, 8.6));
    p.setPen(roundPen(c.blueDeep, 1.0));
    p.setBrush(c.blueSoft);
    p.drawEllipse(QRectF(1.8, 1.6, 9.4, 3.8));
    p.setBrush(Qt::NoBrush);
    // From 180 to 360 degrees is the lower half of the ellipse, the front of a band round the
    // drum.
    p.drawArc(QRectF(1.8, 5.6, 9.4, 3.8), 180 * 16, 180 * 16);
}

void drawConfigStore(QPainter &p) // a database drum with a small gear
{
    drawConfigStoreDrum(p);
    p.save();
    p.translate(8.2, 7.4);
    // The gear is drawn on its own 16-unit grid, which at 0.52 takes up 8.3 units, with the
    // wheel's centre at about (12.4, 11.6). Its pen shrinks along with it.
    p.scale(0.52, 0.52);
    drawGear(p);
    p.restore();
}

void drawExtension(QPainter &p) // a puzzle piece
{
    const Palette &c = pal();
    QPainterPath piece = roundedRect(QRectF(2.0, 4.5, 9.5, 9.5), 1.2);
    // Body and knobs are united so that the outline runs round the piece and not through the
    // joints.
    piece = piece.united(circle(QPointF(6.75, 3.6), 2.0));
    piece = piece.united(circle(QPointF(12.4, 9.25), 2.0));
    p.setPen(roundPen(c.greenDark, 1.0));
    p.setBrush(c.green);
    p.drawPath(piece);
}

// The object pool's tools.
void drawRemoveSelected(QPainter &p) // a note taken off the list
{
    // The same page as in drawNewNote, with a red minus in place of the green plus.
    drawPage(p, QRectF(2.5, 1.5, 9.5, 12.5), pal().slate);
    p.setPen(roundPen(pal().slateLight, 1.0));
    for (qreal y : {6.5, 8.5, 10.5})
        p.drawLine(QPointF(4.5, y), QPointF(9.0, y));
    drawMinusBadge(p, QPointF(11.8, 11.8), 3.7, pal().rose);
}

void drawEmpty(QPainter &p) // an empty tray
{
    const Palette &c = pal();
    QPainterPath tray;
    tray.moveTo(1.5, 8.0);
    tray.lineTo(4.5, 3.5);
    tray.lineTo(11.5, 3.5);
    tray.lineTo(14.5, 8.0);
    tray.lineTo(14.5, 13.0);
    tray.quadTo(14.5, 14.0, 13.5, 14.0);
    tray.lineTo(2.5, 14.0);
    tray.quadTo(1.5, 14.0, 1.5, 13.0);
    tray.closeSubpath();
    p.setPen(roundPen(c.slateDark, 1.1));
    p.setBrush(c.paperShade);
    p.drawPath(tray);
    // The front edge with its dip is drawn as an open line over the finished tray, with the brush
    // off so that nothing is filled again.
    QPainterPath well;
    well.moveTo(1.5, 8.0);
    well.lineTo(5.5, 8.0);
    well.lineTo(6.5, 10.0);
    well.lineTo(9.5, 10.0);
    well.lineTo(10.5, 8.0);
    well.lineTo(14.5, 8.0);
    p.setBrush(Qt::NoBrush);
    p.drawPath(well);
}


void drawDeTag(QPainter &p)
{
    drawTags(p);
    drawMinusBadge(p, QPointF(12.0, 12.0), 3.6, pal().rose);
}

void drawPaste(QPainter &p) // a clipboard with a note on it
{
    const Palette &c = pal();
    p.setPen(Qt::NoPen);
    p.fillPath(roundedRect(QRectF(2.5, 2.5, 11.0, 12.5), 1.4), c.amberDark);
    p.fillPath(roundedRect(QRectF(4.0, 4.5, 8.0, 9.5), 0.6), c.paper);
    // The clip comes last because it lies over the board's upper edge.
    p.fillPath(roundedRect(QRectF(5.5, 1.2, 5.0, 3.0), 1.0), c.slateDark);
    p.setPen(roundPen(c.slateLight, 1.0));
    for (qreal y : {7.0, 9.0, 11.0})
        p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
}

void drawListAdd(QPainter &p) // a green disc with a white plus
{
    const Palette &c = pal();
    p.setPen(roundPen(c.greenDark, 1.0));
    p.setBrush(c.green);
    p.drawEllipse(QPointF(8, 8), 6.2, 6.2);
    p.setPen(roundPen(c.paper, 1.8));
    p.drawLine(QPointF(8, 4.8), QPointF(8, 11.2));
    p.drawLine(QPointF(4.8, 8), QPointF(11.2, 8));
}

void drawRun(QPainter &p) // a green play triangle
{
    const Palette &c = pal();
    QPolygonF tri;
    tri << QPointF(4.0, 2.5) << QPointF(13.5, 8.0) << QPointF(4.0, 13.5);
    p.setPen(roundPen(c.greenDark, 1.0));
    p.setBrush(c.green);
    p.drawPolygon(tri);
}

void drawSave(QPainter &p) // a diskette
{
    const Palette &c = pal();
    p.setPen(roundPen(c.blueDeep, 1.0));
    p.setBrush(c.blue);
    p.drawRoundedRect(QRectF(2.0, 2.0, 12.0, 12.0), 1.4, 1.4);
    p.setPen(Qt::NoPen);
    p.setBrush(c.paper);
    p.drawRect(QRectF(4.5, 2.5, 7.0, 4.5));
    p.setBrush(c.blueFaint);
    p.drawRect(QRectF(4.0, 9.0, 8.0, 4.5));
    p.setBrush(c.slateDark);
    p.drawRect(QRectF(9.0, 3.2, 1.6, 3.0));
}

void drawLink(QPainter &p) // two chain links
{
    const Palette &c = pal();
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c.blueDark, 1.7));
    // A corner radius of 2.6 is half the height, so both links have fully round ends. They overlap
    // by 2.4 units around the centre.
    p.drawRoundedRect(QRectF(-7.0, -2.6, 8.2, 5.2), 2.6, 2.6);
    p.setPen(roundPen(c.slate, 1.7));
    p.drawRoundedRect(QRectF(-1.2, -2.6, 8.2, 5.2), 2.6, 2.6);
    p.restore();
}

void drawLoad(QPainter &p) // a folder with an arrow out of it
{
    drawCategory(p);
    p.setPen(roundPen(pal().green, 1.6));
    // The shaft starts at the folder's lower edge; its upper end at 7.0 lies just inside the head,
    // whose base is at 7.2.
    p.drawLine(QPointF(11.5, 14.0), QPointF(11.5, 7.0));
    QPolygonF head;
    head << QPointF(11.5, 4.0) << QPointF(8.9, 7.2) << QPointF(14.1, 7.2);
    p.setPen(Qt::NoPen);
    p.setBrush(pal().green);
    p.drawPolygon(head);
}

void drawProperty(QPainter &p) // a page with an information mark
{
    const Palette &c = pal();
    drawPage(p, QRectF(2.0, 1.5, 10.0, 13.0), c.slate);
    p.setPen(roundPen(c.slateLight, 1.0));
    for (qreal y : {5.0, 7.5})
        p.drawLine(QPointF(4.0, y), QPointF(10.0, y));
    p.setPen(roundPen(c.paper, 1.0));
    p.setBrush(c.blue);
    p.drawEllipse(QPointF(11.0, 11.0), 4.0, 4.0);
    p.setPen(roundPen(c.paper, 1.4));
    p.drawLine(QPointF(11.0, 10.3), QPointF(11.0, 13.0));
    // A single point drawn with a round pen comes out as a disc of the pen's width, here the dot
    // of the "i".
    p.drawPoint(QPointF(11.0, 8.6));
}

// The store and cloud dialogs' icons.

void drawDownArrow(QPainter &p, qreal x, qreal top, qreal bottom, const QColor &color)
{
    p.setPen(roundPen(color, 1.7));
    // The shaft stops 2.4 above the tip, inside the 3.2 long head, so its round cap cannot blunt
    // the point.
    p.drawLine(QPointF(x, top), QPointF(x, bottom - 2.4));
    QPolygonF head;
    head << QPointF(x, bottom) << QPointF(x - 3.0, bottom - 3.2) << QPointF(x + 3.0, bottom - 3.2);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(head);
}

void drawCamera(QPainter &p) // a snapshot
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateDark, 1.0));
    p.setBrush(c.slatePale);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13.0, 9.0), 1.5, 1.5);
    p.drawRoundedRect(QRectF(5.0, 2.5, 5.0, 2.6), 0.6, 0.6);
    p.setBrush(c.paper);
    p.drawEllipse(QPointF(8.0, 9.0), 3.2, 3.2);
    p.setPen(Qt::NoPen);
    p.setBrush(c.blue);
    p.drawEllipse(QPointF(8.0, 9.0), 1.8, 1.8);
    p.setBrush(c.amber);
    p.drawEllipse(QPointF(12.4, 6.4), 0.8, 0.8);
}

void drawDelete(QPainter &p) // a red cross in a disc
{
    const Palette &c = pal();
    p.setPen(Qt::NoPen);
    p.setBrush(c.rose);
    p.drawEllipse(QPointF(8.0, 8.0), 6.3, 6.3);
    p.setPen(roundPen(c.paper, 1.7));
    p.drawLine(QPointF(5.6, 5.6), QPointF(10.4, 10.4));
    p.drawLine(QPointF(10.4, 5.6), QPointF(5.6, 10.4));
}

void drawDownload(QPainter &p) // an arrow into a tray
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateDark, 1.3));
    p.setBrush(Qt::NoBrush);
    QPolygonF tray;
    // An open line: two short walls and a floor, with nothing across the top where the arrow comes
    // in.
    tray << QPointF(2.0, 10.0) << QPointF(2.0, 14.0) << QPointF(14.0, 14.0) << QPointF(14.0, 10.0);
    p.drawPolyline(tray);
    drawDownArrow(p, 8.0, 1.8, 11.8, c.green);
}

void drawFromCloud(QPainter &p) // a cloud with an arrow coming down
{
    drawCloud(p);
    drawDownArrow(p, 8.5, 5.0, 15.0, pal().blueDeep);
}

void drawLoadStore(QPainter &p) // a database drum with an opening arrow
{
    const Palette &c = pal();
    p.setPen(roundPen(c.blueDeep, 1.0));
    p.setBrush(c.blueFaint);
    // The same build-up as in drawConfigStoreDrum, but 9.0 instead of 9.4 wide. It is a separate
    // copy, so a change to one drum does not reach the other.
    p.drawRect(QRectF(1.8, 3.4, 9.0, 8.6));
    p.drawEllipse(QRectF(1.8, 10.0, 9.0, 3.8));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(2.3, 3.4, 8.0, 8.6));
    p.setPen(roundPen(c.blueDeep, 1.0));
    p.setBrush(c.blueSoft);
    p.drawEllipse(QRectF(1.8, 1.6, 9.0, 3.8));
    p.setPen(roundPen(c.green, 1.7));
    p.drawLine(QPointF(9.0, 9.0), QPointF(12.6, 9.0));
    drawArrowHead(p, QPointF(15.0, 9.0), 1, c.green);
}

void drawAddStore(QPainter &p) // a database drum with a plus
{
    drawConfigStoreDrum(p);
    drawPlusBadge(p, QPointF(11.6, 11.6), 3.6, pal().green);
}

void drawAddChild(QPainter &p) // a cloud with a plus
{
    drawCloud(p);
    drawPlusBadge(p, QPointF(11.6, 11.6), 3.6, pal().green);
}

void drawExport(QPainter &p) // out of a page
{
    const Palette &c = pal();
    drawPage(p, QRectF(1.5, 1.5, 9.5, 13.0), c.slate);
    // A wide paper stroke under the green one opens a gap of 0.9 on both sides where the arrow
    // crosses the page's edge.
    p.setPen(roundPen(c.paper, 3.4));
    p.drawLine(QPointF(6.0, 8.5), QPointF(11.5, 8.5));
    p.setPen(roundPen(c.green, 1.6));
    p.drawLine(QPointF(6.0, 8.5), QPointF(11.5, 8.5));
    drawArrowHead(p, QPointF(14.8, 8.5), 1, c.green);
}

void drawRoundBadge(QPainter &p)
{
    const Palette &c = pal();
    // The common base of drawHelp and drawInformation, which paint their signs on it in the paper
    // colour.
    p.setPen(roundPen(c.blueDark, 1.0));
    p.setBrush(c.blue);
    p.drawEllipse(QPointF(8, 8), 6.6, 6.6);
}

void drawHelp(QPainter &p) // a question mark on a round badge
{
    drawRoundBadge(p);
    p.setPen(roundPen(pal().paper, 1.7));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    // The hook starts at the left, goes over the top and comes back to the middle at x = 8, right
    // above the dot.
    hook.moveTo(5.7, 6.3);
    hook.cubicTo(5.7, 3.6, 10.4, 3.6, 10.4, 6.1);
    hook.cubicTo(10.4, 7.9, 8.0, 7.9, 8.0, 9.7);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(pal().paper);
    p.drawEllipse(QPointF(8.0, 12.0), 1.05, 1.05);
}

void drawInformation(QPainter &p) // an "i" on a round badge
{
    drawRoundBadge(p);
    p.setPen(Qt::NoPen);
    p.setBrush(pal().paper);
    p.drawEllipse(QPointF(8.0, 4.9), 1.15, 1.15);
    p.setPen(roundPen(pal().paper, 2.0));
    p.drawLine(QPointF(8.0, 7.6), QPointF(8.0, 11.8));
}

void drawHome(QPainter &p) // a house
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateDark, 1.0));
    p.setBrush(c.paper);
    p.drawRect(QRectF(3.5, 7.5, 9.0, 6.5));
    p.setPen(Qt::NoPen);
    p.setBrush(c.amber);
    p.drawRect(QRectF(6.8, 9.8, 2.4, 4.2));
    // The roof is drawn last because its base at 8.3 overlaps the walls, which begin at 7.5, and
    // hides their top line.
    QPolygonF roof;
    roof << QPointF(1.5, 8.3) << QPointF(8.0, 2.0) << QPointF(14.5, 8.3);
    p.setPen(roundPen(c.blueDark, 1.0));
    p.setBrush(c.blue);
    p.drawPolygon(roof);
}

void drawWiki(QPainter &p) // an open book
{
    const Palette &c = pal();
    p.setPen(roundPen(c.blueDark, 1.0));
    p.setBrush(c.paper);
    QPolygonF left, right;
    // Both pages share the points at x = 8, the spine, which lies 1.2 lower than the outer
    // corners; the outer corners mirror each other.
    left << QPointF(8.0, 4.2) << QPointF(1.8, 3.0) << QPointF(1.8, 12.6) << QPointF(8.0, 13.8);
    right << QPointF(8.0, 4.2) << QPointF(14.2, 3.0) << QPointF(14.2, 12.6) << QPointF(8.0, 13.8);
    p.drawPolygon(left);
    p.drawPolygon(right);
    p.setPen(roundPen(c.slateLight, 0.9));
    for (qreal y : {6.2, 8.4, 10.6}) {
        p.drawLine(QPointF(3.4, y - 0.9), QPointF(6.6, y - 0.3));
        p.drawLine(QPointF(9.4, y - 0.3), QPointF(12.6, y - 0.9));
    }
}

void drawFeedback(QPainter &p) // a speech bubble
{
    const Palette &c = pal();
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1.5, 2.2, 13.0, 9.0), 2.4, 2.4);
    QPolygonF tail;
    tail << QPointF(4.2, 10.5) << QPointF(3.6, 14.3) << QPointF(8.0, 10.5);
    bubble.addPolygon(tail);
    bubble = bubble.simplified();
    p.setPen(roundPen(c.blueDark, 1.0));
    p.setBrush(c.blue);
    p.drawPath(bubble);
    p.setPen(Qt::NoPen);
    p.setBrush(c.paper);
    for (qreal x : {5.0, 8.0, 11.0})
        p.drawEllipse(QPointF(x, 6.7), 1.0, 1.0);
}

void drawAccount(QPainter &p) // a person on a light disc
{
    const Palette &c = pal();
    p.setPen(Qt::NoPen);
    p.setBrush(c.blueFaint);
    p.drawEllipse(QPointF(8.0, 8.0), 7.0, 7.0);
    p.save();
    // The body's lower corners would stick out of the round badge, so the figure is cut to the
    // disc.
    p.setClipPath(circle(QPointF(8.0, 8.0), 7.0));
    drawPerson(p, QPointF(8.0, 5.8), 0.95, c.blueDark);
    p.restore();
}

void drawLoginOut(QPainter &p) // an open door with an arrow going in
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateDark, 1.2));
    p.setBrush(Qt::NoBrush);
    QPolygonF frame;
    frame << QPointF(8.5, 2.0) << QPointF(14.0, 2.0) << QPointF(14.0, 14.0) << QPointF(8.5, 14.0);
    p.drawPolyline(frame);
    QPolygonF door;
    door << QPointF(9.0, 2.6) << QPointF(12.6, 3.8) << QPointF(12.6, 13.2) << QPointF(9.0, 14.0);
    p.setPen(roundPen(c.amberDark, 0.9));
    p.setBrush(c.amberLight);
    p.drawPolygon(door);
    p.setPen(roundPen(c.green, 1.7));
    p.drawLine(QPointF(1.5, 8.0), QPointF(6.2, 8.0));
    drawArrowHead(p, QPointF(9.2, 8.0), 1, c.green);
}

void drawRefresh(QPainter &p) // one arrow round a circle
{
    const Palette &c = pal();
    const QPointF center(8.0, 8.0);
    const qreal r = 5.2;
    QPainterPath arc;
    // Clockwise from the upper right, since y grows downwards: -60 plus 285 ends at 225 degrees,
    // the upper left. The remaining 75 degrees hold the arrow head, which is 3.2 long or about 35
    // degrees at this radius.
    const qreal start = -60.0, sweep = 285.0;
    for (int i = 0; i <= 48; ++i) {
        const qreal a = qDegreesToRadians(start + sweep * i / 48);
        const QPointF pt(center.x() + r * std::cos(a), center.y() + r * std::sin(a));
        if (i == 0)
            arc.moveTo(pt);
        else
            arc.lineTo(pt);
    }
    p.setPen(QPen(c.blue, 1.9, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    const qreal e = qDegreesToRadians(start + sweep);
    const QPointF at(center.x() + r * std::cos(e), center.y() + r * std::sin(e));
    const QPointF tangent(-std::sin(e), std::cos(e));
    const QPointF normal(std::cos(e), std::sin(e));
    QPolygonF head;
    head << at + tangent * 3.2 << at + normal * 2.9 << at - normal * 2.9;
    p.setPen(Qt::NoPen);
    p.setBrush(c.blue);
    p.drawPolygon(head);
}

void drawBrowser(QPainter &p) // a globe
{
    const Palette &c = pal();
    p.setPen(roundPen(c.blueDeep, 1.0));
    p.setBrush(c.blueFaint);
    p.drawEllipse(QPointF(8.0, 8.0), 6.3, 6.3);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8.0, 8.0), 2.8, 6.3);
    p.drawLine(QPointF(1.7, 8.0), QPointF(14.3, 8.0));
    p.drawLine(QPointF(8.0, 1.7), QPointF(8.0, 14.3));
    // These two lines stop just inside the rim: 3.2 from the centre half the chord is the square
    // root of 6.3 * 6.3 - 3.2 * 3.2, about 5.4, and the lines reach 5.2 to each side.
    p.drawLine(QPointF(2.8, 4.8), QPointF(13.2, 4.8));
    p.drawLine(QPointF(2.8, 11.2), QPointF(13.2, 11.2));
}

void drawColorBackground(QPainter &p) // the letter A on a coloured square
{
    const Palette &c = pal();
    p.setPen(roundPen(c.amberDark, 1.0));
    p.setBrush(c.amberLight);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13.0, 13.0), 1.8, 1.8);
    p.setPen(roundPen(c.slateInk, 1.6));
    p.setBrush(Qt::NoBrush);
    QPolygonF letter;
    letter << QPointF(4.6, 12.0) << QPointF(8.0, 4.0) << QPointF(11.4, 12.0);
    p.drawPolyline(letter);
    p.drawLine(QPointF(6.0, 9.2), QPointF(10.0, 9.2));
}

void drawColorForeground(QPainter &p) // the letter A over a coloured bar
{
    const Palette &c = pal();
    p.setPen(roundPen(c.slateInk, 1.7));
    p.setBrush(Qt::NoBrush);
    QPolygonF letter;
    letter << QPointF(3.5, 11.0) << QPointF(8.0, 1.8) << QPointF(12.5, 11.0);
    p.drawPolyline(letter);
    p.drawLine(QPointF(5.4, 7.4), QPointF(10.6, 7.4));
    p.setPen(Qt::NoPen);
    p.setBrush(c.rose);
    p.drawRoundedRect(QRectF(1.5, 12.2, 13.0, 2.8), 0.8, 0.8);
}

// An entry of the icon theme: the file name without ".png", and a drawing on the 16-unit grid that
// writeIconTheme renders at three sizes.
struct ThemeIcon {
    const char *name;
    std::function<void(QPainter &)> draw;
};

bool writeIconTheme(const QString &themeDir)
{
    // Icons are asked for by these names, for example "run", "load" and "scripts" in the script
    // editor, so a spelling must not be changed here alone. Some drawings serve under two names,
    // such as "close" and "window-close". Small lambdas fix the extra arguments of drawings that
    // take more than a painter.
    const std::vector<ThemeIcon> icons = {
        {"newnote", drawNewNote},
        {"richnotes", drawRichNotes},
        {"page", drawTabPage},
        {"page_dirty", drawTabPageDirty},
        {"orgnize", drawOrganize},
        {"share", drawShare},
        {"syncbig", [](QPainter &p) { drawSync(p, 0, pal().blue); }},
        {"sync", [](QPainter &p) { drawSync(p, 0, pal().green); }},
        {"badsync", drawBadSync},
        {"minwin", drawMinimise},
        {"fullscreen", drawMaximise},
        {"normalscreen", drawRestore},
        {"close", drawClose},
        {"window-close", drawClose},
        {"editor-find", drawFind},
        {"editor-delete", drawRemoveSelected},
        {"empty", drawEmpty},
        {"detag", drawDeTag},
        {"favorite", drawFavorite},
        {"paste", drawPaste},
        {"export", drawExport},
        {"trash", drawTrash},
        {"panelgroup", drawPanelGroup},
        {"shuffle", drawShuffle},
        {"scripts", drawScripts},
        {"preferences", drawGear},
        {"category", drawCategory},
        {"tags", drawTags},
        {"date", drawDate},
        {"notelist", drawNoteList},
        {"cloudstorage", drawCloud},
        {"textlist", drawTextList},
        {"thumbnail", drawThumbnail},
        {"autocol", [](QPainter &p) { drawColumns(p, 0); }},
        {"1col", [](QPainter &p) { drawColumns(p, 1); }},
        {"2col", [](QPainter &p) { drawColumns(p, 2); }},
        {"3col", [](QPainter &p) { drawColumns(p, 3); }},
        {"4col", [](QPainter &p) { drawColumns(p, 4); }},
        {"godown", drawGoDown},
        {"fisheyes", drawFishEye},
        {"lock", [](QPainter &p) { drawPadlock(p, false); }},
        {"unlock", [](QPainter &p) { drawPadlock(p, true); }},
        {"document-top", drawDocumentTop},
        {"document-recent", drawDocumentRecent},
        {"skins", drawSkins},
        {"keyboard", drawKeyboard},
        {"configstore", drawConfigStore},
        {"extension", drawExtension},
        {"list-add", drawListAdd},
        {"run", drawRun},
        {"document-save", drawSave},
        {"document-link", drawLink},
        {"document-open", drawCategory},
        {"load", drawLoad},
        {"property", drawProperty},
        {"new", drawCamera},
        {"del", drawDelete},
        {"download", drawDownload},
        {"fromcloud", drawFromCloud},
        {"loadstore", drawLoadStore},
        {"addchild", drawAddChild},
        {"history", drawHistory},
        {"snapshot", drawCamera},
        {"addstore", drawAddStore},
        {"help", drawHelp},
        {"information", drawInformation},
        {"home", drawHome},
        {"wiki", drawWiki},
        {"feedback", drawFeedback},
        {"addstorage", drawAddChild},
        {"account", drawAccount},
        {"loginout", drawLoginOut},
        {"refresh", drawRefresh},
        {"browser", drawBrowser},
        {"color_background", drawColorBackground},
        {"color_foreground", drawColorForeground},
    };
    bool ok = true;
    for (int size : {16, 22, 32}) {
        // Both %2 marks are replaced by the same number, giving for example "16x16/actions" under
        // the theme folder.
        const QString dir = QStringLiteral("%1/%2x%2/actions").arg(themeDir).arg(size);
        if (!QDir().mkpath(dir))
            return false;
        // ok &= evaluates savePng even when ok is already false, so one failed file does not stop
        // the rest. A folder that cannot be created, by contrast, ends the run at once.
        for (const ThemeIcon &icon : icons)
            ok &= savePng(renderIcon(size, 16, icon.draw), dir, QLatin1String(icon.name) + QStringLiteral(".png"));
    }
    return ok;
}


// ---------------------------------------------------------------- window themes

// The colours a theme's pictures are drawn in.
struct ThemeLook {
    // Also the name of the theme's folder. writeWindowThemes fills this struct by position, so a
    // field added or moved here has to be matched in its table.
    const char *name;
    QColor window;   // window and tool bar
    QColor panel;    // trees and lists
    QColor list;     // the note list
    QColor line;     // separators
    QColor text;     // text strokes and arrows
    QColor accent;   // selection
    QColor card;     // note cards
    QColor branch;   // tree arrows
    QColor ink;      // the tick and the dot in a check box or radio button's box
};

// A small picture of the main window in the theme's colours: tool bar, left
// tree with a selected row, note cards and the status bar.
QImage themePreview(const ThemeLook &t)
{
    // The layout in pixels: the tool bar down to 14, a line, the middle from 15 to 88 (15 + 100 -
    // 27), a line at 88 and the status bar below it.
    const int w = 160, h = 100;
    QImage img = canvas(w, h);
    QPainter p(&img);
    prepare(p);
    p.setBrush(t.window);
    p.drawRect(QRectF(0, 0, w, h));
    p.setBrush(t.line);
    p.drawRect(QRectF(0, 14, w, 1));
    for (int i = 0; i < 5; ++i) {
        p.setBrush(i == 0 ? t.accent : t.text);
        p.drawRoundedRect(QRectF(5 + i * 12, 4, 8, 7), 1.5, 1.5);
    }
    p.setBrush(t.panel);
    p.drawRect(QRectF(0, 15, 44, h - 27));
    p.setBrush(t.line);
    p.drawRect(QRectF(44, 15, 1, h - 27));
    for (int i = 0; i < 6; ++i) {
        const qreal y = 21 + i * 10;
        if (i == 1) {
            p.setBrush(t.accent);
            p.drawRect(QRectF(0, y - 3, 44, 9));
        }
        // The selected row is drawn in white because its background has just been painted in the
        // accent colour.
        p.setBrush(i == 1 ? QColor(Qt::white) : t.branch);
        // Rows 2 and 5 are indented by 5, and the bars are 24, 21 and 18 long in turn, so the list
        // looks like a tree.
        p.drawRoundedRect(QRectF(6 + (i % 3 == 2 ? 5 : 0), y, 24 - (i % 3) * 3, 3), 1.5, 1.5);
    }
    p.setBrush(t.list);
    p.drawRect(QRectF(45, 15, w - 45, h - 27));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            // Three columns 36 apart and two rows 31 apart: the last card ends at x = 154 and y =
            // 78, inside the list area of 45 to 160 and 15 to 88.
            const QRectF card(51 + col * 36, 21 + row * 31, 31, 26);
            p.setBrush(t.card);
            p.setPen(QPen(row == 0 && col == 0 ? t.accent : t.line, 1));
            p.drawRoundedRect(card, 2, 2);
            // The card's outline pen has to go before the text bars are drawn, or they would be
            // framed as well.
            p.setPen(Qt::NoPen);
            p.setBrush(t.text);
            p.drawRoundedRect(QRectF(card.x() + 4, card.y() + 5, 20, 2.5), 1, 1);
            // Body text is 45 percent of the way from the card to the text colour, so it stays
            // fainter than the title bar on light and dark themes alike.
            p.setBrush(mix(t.card, t.text, 0.45));
            for (int l = 0; l < 3; ++l)
                p.drawRoundedRect(QRectF(card.x() + 4, card.y() + 11 + l * 4, 23 - l * 5, 2), 1, 1);
        }
    p.setBrush(t.line);
    p.drawRect(QRectF(0, h - 12, w, 1));
    p.setBrush(mix(t.window, t.text, 0.5));
    p.drawRoundedRect(QRectF(6, h - 8, 40, 3), 1.5, 1.5);
    p.setBrush(t.accent);
    p.drawEllipse(QPointF(w - 10, h - 6.5), 2.5, 2.5);
    p.end();
    return img;
}

void drawTreeArrow(QPainter &p, bool open, const QColor &color) // on a 12-unit grid
{
    // The same form as drawChevron on a smaller grid and in a colour of the theme. The open form
    // also serves as the drop-down arrow.
    QPolygonF line;
    if (open)
        line << QPointF(3.0, 4.5) << QPointF(6.0, 7.5) << QPointF(9.0, 4.5);
    else
        line << QPointF(4.5, 3.0) << QPointF(7.5, 6.0) << QPointF(4.5, 9.0);
    p.setPen(roundPen(color, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
}

// The tick of a ticked check box, on a 12-unit grid.
void drawTick(QPainter &p, const QColor &color)
{
    QPolygonF line;
    line << QPointF(2.5, 6.5) << QPointF(5.0, 9.0) << QPointF(9.5, 3.5);
    p.setPen(roundPen(color, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
}

// The dot of a chosen radio button, on a 12-unit grid.
void drawRadioDot(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(6.0, 6.0), 3.0, 3.0);
}

// Into <themes dir>/<theme>/: preview.png, the tree arrows, the drop-down
// arrow, and the tick and dot of the dialogs' check boxes and radio buttons
// of each theme.
bool writeWindowThemes(const QString &themesDir)
{
    const std::vector<ThemeLook> looks = {
        {"default", rgb("#F4F5F7"), rgb("#FFFFFF"), rgb("#EEF1F5"), rgb("#D5DAE1"), rgb("#64748B"),
         rgb("#3B82F6"), rgb("#FFFFFF"), rgb("#64748B"), rgb("#1E293B")},
        {"graphite", rgb("#2B3038"), rgb("#ECEFF4"), rgb("#23272E"), rgb("#15181D"), rgb("#AEB6C2"),
         rgb("#2E5D63"), rgb("#353B45"), rgb("#4C566A"), rgb("#E5E9F0")},
    };
    bool ok = true;
    for (const ThemeLook &look : looks) {
        const QString dir = themesDir + QLatin1Char('/') + QLatin1String(look.name);
        if (!QDir().mkpath(dir))
            return false;
        ok &= savePng(themePreview(look), dir, "preview.png");
        ok &= savePng(renderIcon(12, 12, [&](QPainter &p) { drawTreeArrow(p, false, look.branch); }), dir,
                      "branch-closed.png");
        ok &= savePng(renderIcon(12, 12, [&](QPainter &p) { drawTreeArrow(p, true, look.branch); }), dir,
                      "branch-open.png");
        // Ten pixels for a 12-unit grid scale the arrow by 0.83, so the drop-down arrow comes out
        // slightly smaller than the tree arrows.
        ok &= savePng(renderIcon(10, 12, [&](QPainter &p) { drawTreeArrow(p, true, look.text); }), dir,
                      "arrow-down.png");
        ok &= savePng(renderIcon(12, 12, [&](QPainter &p) { drawTick(p, look.ink); }), dir, "check.png");
        ok &= savePng(renderIcon(12, 12, [&](QPainter &p) { drawRadioDot(p, look.ink); }), dir, "radio.png");
    }
    return ok;
}

// ---------------------------------------------------------------- titles

QFont titleFont(int pixelSize)
{
    // main() checks that this font is installed before titles are drawn, because Qt would silently
    // take another one. Without hinting the outlines keep their true shape and can be scaled
    // freely by paintTitle.
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The two halves are kept apart so that paintTitle can fill them in different colours; bounds()
// covers both and is what the fitting goes by.
struct TitleText {
    QPainterPath first;
    QPainterPath second;
    QRectF bounds() const { return first.boundingRect().united(second.boundingRect()); }
};

// Builds "first" + "second" as outlines on a baseline at y = 0.
TitleText titleText(const QString &first, const QString &second, qreal spacing)
{
    // 100 pixels is just a working size, as paintTitle scales the outlines to their box. One unit
    // of spacing is therefore a hundredth of the font size: the 4 passed for the Chinese title is
    // 4 percent.
    const QFont f = titleFont(100);
    TitleText t;
    t.first.addText(0, 0, f, first);
    const qreal advance = QFontMetricsF(f).horizontalAdvance(first) + spacing;
    t.second.addText(advance, 0, f, second);
    return t;
}

// Fits the title into `box`, vertically centred on its outline bounds, baseline on a pixel row.
void paintTitle(QPainter &p, const TitleText &t, const QRectF &box, Qt::Alignment halign)
{
    const Palette &c = pal();
    const QRectF b = t.bounds();
    // The smaller ratio is used for both directions, so the title fits the box without being
    // distorted.
    const qreal s = qMin(box.width() / b.width(), box.height() / b.height());
    // The outline need not start exactly at x = 0, so its own left edge is taken off to line it up
    // with the box.
    qreal x = box.left() - b.left() * s;
    if (halign & Qt::AlignHCenter)
        x += (box.width() - b.width() * s) / 2;
    // b.top() is negative, as the letters rise above the baseline. An outline from -75 to 15 in a
    // box 18 high that starts at 2, for example, gives s = 0.2 and a baseline at 2 + 0 + 15 = 17.
    // The rounding below puts the feet of the letters on a pixel edge, where they stay sharp.
    qreal baseline = box.top() + (box.height() - b.height() * s) / 2 - b.top() * s;
    baseline = std::round(baseline);
    QTransform tr;
    // Applied to a point, the scale works first and the move second.
    tr.translate(x, baseline);
    tr.scale(s, s);
    p.fillPath(tr.map(t.first), c.slateInk);
    p.fillPath(tr.map(t.second), c.blueDark);
}

QImage smallTitle(int w, int h, const TitleText &t)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    prepare(p);
    // A margin of 1 pixel at the sides and 2 above and below keeps the smoothed edges inside the
    // picture.
    paintTitle(p, t, QRectF(1, 2, w - 2, h - 4), Qt::AlignHCenter);
    return img;
}

QImage bigTitle(int w, int h, const TitleText &t, qreal logo, qreal textHeight)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    prepare(p);
    // logo is the notebook's side in pixels: 48 scales the 24-unit drawing by 2. The text begins
    // after a gap of 0.18 of that, at 2 + 48 + 8.64 = 58.6, and is fitted into a band textHeight
    // high in the middle.
    const qreal top = (h - logo) / 2;
    p.save();
    p.translate(2, top);
    p.scale(logo / 24.0, logo / 24.0);
    drawNotebook(p);
    p.restore();
    const qreal left = 2 + logo + logo * 0.18;
    paintTitle(p, t, QRectF(left, (h - textHeight) / 2, w - left - 2, textHeight), Qt::AlignLeft);
    return img;
}

// ---------------------------------------------------------------- textures

// Value noise on a lattice of nx x ny cells that wraps around, so samples tile.
class TileNoise
{
public:
    TileNoise(int nx, int ny, quint32 seed) : m_nx(nx), m_ny(ny), m_values(size_t(nx) * ny)
    {
        // This generator's sequence is fixed by the C++ standard, so a seed gives the same lattice
        // on each run and the textures can be reproduced.
        std::mt19937 gen(seed);
        // The top 24 bits divided by 16777216 (2 to the 24th) give a value from 0 up to but not
        // including 1, and 24 bits fit a float exactly.
        for (float &v : m_values)
            v = float(gen() >> 8) / 16777216.0f;
    }

    // u, v in [0, 1) across the tile
    double at(double u, double v) const
    {
        const double x = u * m_nx;
        const double y = v * m_ny;
        const int x0 = int(std::floor(x));
        const int y0 = int(std::floor(y));
        double fx = x - x0;
        double fy = y - y0;
        // Smoothing the fraction makes the slope zero at the lattice points, so cell borders do
        // not show as creases. 0.25 becomes 0.156 while 0.5 stays 0.5.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        // The four surrounding lattice values are blended first along x, then along y. In the last
        // cell x0 + 1 equals m_nx, and value() wraps it to 0: the right edge blends into the left
        // one.
        const double a = value(x0, y0), b = value(x0 + 1, y0);
        const double c = value(x0, y0 + 1), d = value(x0 + 1, y0 + 1);
        return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
    }

private:
    double value(int x, int y) const
    {
        // The remainder of a negative number is negative in C++; adding the size and taking the
        // remainder again brings it into range. With m_nx = 4, -1 becomes 3 and 4 becomes 0.
        x = ((x % m_nx) + m_nx) % m_nx;
        y = ((y % m_ny) + m_ny) % m_ny;
        return m_values[size_t(y) * m_nx + x];
    }

    int m_nx;
    int m_ny;
    std::vector<float> m_values;
};

// Parameters of a wood texture. main() fills them by position, so the order of the fields matters.
struct WoodLook {
    QColor light;
    QColor mid;
    QColor dark;
    int rings;       // grain bands across the tile (integer keeps it seamless)
    double warp;     // how far the bands wander
    double streaks;  // strength of the fine fibres
    double contrast; // strength of the bands
    quint32 seed;
};

QImage woodTexture(int size, const WoodLook &look)
{
    // The first four lattices have fewer cells across than down, so their features are stretched
    // sideways and the grain runs horizontally; blotch is even in both directions. Separate seeds
    // keep the five patterns different from each other.
    const TileNoise warpA(2, 5, look.seed);
    const TileNoise warpB(3, 12, look.seed + 1);
    const TileNoise fibres(3, 48, look.seed + 2);
    const TileNoise fibresFine(6, 96, look.seed + 3);
    const TileNoise blotch(4, 4, look.seed + 4);
    QImage img(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double u = double(x) / size;
            const double v = double(y) / size;
            const double w = warpA.at(u, v) * 0.85 + warpB.at(u, v) * 0.15;
            // From the top edge to the bottom one v * rings grows by a whole number and the noise
            // repeats, so the fraction taken next agrees on both edges and the tile joins without
            // a seam.
            const double t = v * look.rings + w * look.warp;
            const double ring = t - std::floor(t);
            // slow ramp of early wood, then a darker late-wood line
            double band = ring < 0.78 ? ring / 0.78 : 1.0 - (ring - 0.78) / 0.22;
            // band rises to 1 at ring = 0.78 and falls back to 0 at 1. The power keeps the wood
            // light over a larger part of the ring and sharpens the dark line: 0.5 becomes 0.22.
            band = std::pow(band, 2.2);
            const double fibre = fibres.at(u, v) * 0.6 + fibresFine.at(u, v) * 0.4;
            // Fibre and blotch are centred on 0, so they can lighten as well as darken. The sum
            // may fall below 0 or exceed 1; mix() clamps it.
            const double shade = band * look.contrast + (fibre - 0.5) * look.streaks + (blotch.at(u, v) - 0.5) * 0.25;
            // Two ramps meet at mid: a shade of 0.25 is halfway from light to mid, 0.75 halfway
            // from mid to dark.
            QColor col = shade < 0.5 ? mix(look.light, look.mid, shade * 2) : mix(look.mid, look.dark, (shade - 0.5) * 2);
            img.setPixel(x, y, col.rgb());
        }
    }
    return img;
}

// ---------------------------------------------------------------- about picture

void drawPencil(QPainter &p, qreal length, qreal width)
{
    const Palette &c = pal();
    const qreal h = width / 2;
    // The pencil lies along the x axis, centred on y = 0, with its point at x = length. For 118 by
    // 12 the tip is 19.2 long and the body runs from 19.2 to 98.8; a length below 3.2 times the
    // width would leave no body.
    const qreal tip = width * 1.6;
    // eraser and ferrule at the left, point at the right
    p.fillPath(roundedRect(QRectF(0, -h, width * 1.1, width), h * 0.6), c.rose);
    p.fillRect(QRectF(width * 0.9, -h, width * 0.7, width), c.slatePale);
    p.fillRect(QRectF(width * 1.05, -h, width * 0.12, width), c.slateLight);
    p.fillRect(QRectF(width * 1.35, -h, width * 0.12, width), c.slateLight);
    const qreal bodyStart = width * 1.6;
    const qreal bodyEnd = length - tip;
    p.fillRect(QRectF(bodyStart, -h, bodyEnd - bodyStart, width), c.amberLight);
    // A lighter strip above and a darker one below, each a third of the width, give the flat body
    // a rounded look.
    p.fillRect(QRectF(bodyStart, -h, bodyEnd - bodyStart, width / 3), c.amberPale);
    p.fillRect(QRectF(bodyStart, h - width / 3, bodyEnd - bodyStart, width / 3), c.amber);
    QPainterPath wood;
    wood.moveTo(bodyEnd, -h);
    wood.lineTo(length, 0);
    wood.lineTo(bodyEnd, h);
    wood.closeSubpath();
    p.fillPath(wood, rgb("#F5D0A9"));
    QPainterPath lead;
    // The lead takes the last 38 percent of the tip. The cone narrows evenly, so its half width
    // there is 38 percent of h too, and the lead's edges follow those of the wood.
    lead.moveTo(length - tip * 0.38, -h * 0.38);
    lead.lineTo(length, 0);
    lead.lineTo(length - tip * 0.38, h * 0.38);
    lead.closeSubpath();
    p.fillPath(lead, c.slateInk);
}

void drawStickyNote(QPainter &p, qreal s)
{
    const Palette &c = pal();
    // The lower right corner is cut off along the fold, and the flap covers the inner side of that
    // cut. s is the side of the note; the other sizes are shares of it.
    const qreal fold = s * 0.22;
    QPainterPath note;
    note.moveTo(0, 0);
    note.lineTo(s, 0);
    note.lineTo(s, s - fold);
    note.lineTo(s - fold, s);
    note.lineTo(0, s);
    note.closeSubpath();
    p.fillPath(note, c.amberPale);
    QPainterPath flap;
    flap.moveTo(s, s - fold);
    flap.lineTo(s - fold, s - fold);
    flap.lineTo(s - fold, s);
    flap.closeSubpath();
    p.fillPath(flap, c.amberLight);
    p.fillRect(QRectF(0, 0, s, s * 0.12), rgb("#FCD34D"));
    p.setPen(roundPen(withAlpha(c.amberDark, 150), s * 0.035));
    for (int i = 0; i < 3; ++i) {
        // Lines at 0.34, 0.51 and 0.68 of the side; the last stops at 0.52 like the end of a
        // paragraph.
        const qreal y = s * (0.34 + i * 0.17);
        const qreal end = (i == 2) ? s * 0.52 : s * 0.82;
        p.drawLine(QPointF(s * 0.14, y), QPointF(end, y));
    }
    p.setPen(Qt::NoPen);
}

void drawCheckCard(QPainter &p, qreal w, qreal h)
{
    const Palette &c = pal();
    // Sizes follow h, apart from the card's own width and the right ends of the two bars, so a
    // wider card gets longer bars and the same tick.
    p.fillPath(roundedRect(QRectF(0, 0, w, h), h * 0.22), c.paper);
    p.setBrush(c.green);
    p.drawEllipse(QPointF(h * 0.5, h * 0.5), h * 0.26, h * 0.26);
    p.setPen(roundPen(c.paper, h * 0.08));
    p.drawPolyline(QPolygonF() << QPointF(h * 0.39, h * 0.5) << QPointF(h * 0.47, h * 0.58) << QPointF(h * 0.62, h * 0.42));
    p.setPen(roundPen(c.slatePale, h * 0.12));
    p.drawLine(QPointF(h * 0.95, h * 0.38), QPointF(w - h * 0.35, h * 0.38));
    p.drawLine(QPointF(h * 0.95, h * 0.64), QPointF(w - h * 1.1, h * 0.64));
    p.setPen(Qt::NoPen);
}

QImage aboutPicture()
{
    const Palette &c = pal();
    const int w = 292, h = 219;
    // This image is not cleared first because the gradient fill below covers it completely. The
    // background has to be opaque, as main() saves the picture without alpha.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    prepare(p);

    QLinearGradient sky(0, 0, w * 0.3, h);
    sky.setColorAt(0, c.blueMist);
    sky.setColorAt(1, c.blueFaint);
    p.fillRect(img.rect(), sky);
    p.setBrush(withAlpha(c.paper, 150));
    p.drawEllipse(QPointF(258, 26), 82, 82);
    p.setBrush(withAlpha(rgb("#BFDBFE"), 150));
    p.drawEllipse(QPointF(18, 214), 74, 74);
    p.setBrush(withAlpha(c.blueSoft, 110));
    for (const QPointF &d : {QPointF(28, 30), QPointF(40, 22), QPointF(34, 44), QPointF(268, 196), QPointF(255, 205)})
        p.drawEllipse(d, 2.2, 2.2);

    const QColor shade = withAlpha(rgb("#1E3A8A"), 70);

    // notebook, slightly tilted
    const QPainterPath book = roundedRect(QRectF(4, 1.5, 17, 21), 2.2);
    p.save();
    // An object is placed, tilted and then drawn from its own origin; save and restore keep its
    // transform from affecting the next one.
    p.translate(62, 36);
    p.rotate(-5);
    p.scale(6.6, 6.6);
    // The shadow goes first, in the same coordinates as the object. Its shape is 17 wide, the
    // cover together with the pages that stick out at the right.
    softShadow(p, book, QPointF(0.8, 1.2), 6, shade);
    drawNotebook(p);
    p.restore();

    // check-list card at the lower left
    p.save();
    p.translate(24, 150);
    p.rotate(-8);
    softShadow(p, roundedRect(QRectF(0, 0, 96, 30), 7), QPointF(2, 4), 4, shade);
    drawCheckCard(p, 96, 30);
    p.restore();

    // sticky note at the right
    p.save();
    p.translate(178, 62);
    p.rotate(9);
    softShadow(p, roundedRect(QRectF(0, 0, 78, 78), 2), QPointF(3, 5), 5, shade);
    drawStickyNote(p, 78);
    p.restore();

    // pencil across the lower right
    p.save();
    p.translate(150, 196);
    p.rotate(-32);
    softShadow(p, roundedRect(QRectF(0, -6, 118, 12), 4), QPointF(2, 4), 4, shade);
    drawPencil(p, 118, 12);
    p.restore();

    // star and tag accents
    p.setPen(roundPen(c.amberDark, 2.4));
    p.setBrush(c.amberLight);
    p.drawPath(starPath(QPointF(236, 30), 15, 6.6));
    p.save();
    p.setPen(Qt::NoPen);
    // The hole is painted in a colour close to the background, since punching it out would leave a
    // transparent spot in a picture that is saved opaque.
    drawTagAt(p, QPointF(38, 84), -30, 40, 20, 3.4, c.orange, c.orange, 2.0, c.blueMist);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(c.paper);
    for (const QPointF &d : {QPointF(212, 172), QPointF(50, 124), QPointF(270, 120)}) {
        // An inner radius of 1.6 against an outer one of 5.5 makes these stars thin like sparkles.
        p.drawPath(starPath(d, 5.5, 1.6));
    }
    p.end();
    return img;
}

// ---------------------------------------------------------------- GIF writer

// Minimal GIF89a encoder for the animation: one global palette, full frames,
// one transparent index, looping.
class GifWriter
{
public:
    // palette may hold up to 256 colours, the most a GIF table can carry, and transparentIndex
    // must be one of its positions. delayCs is the time per frame in hundredths of a second.
    GifWriter(int width, int height, const QVector<QRgb> &palette, int transparentIndex, int delayCs)
        : m_width(width), m_height(height), m_palette(palette), m_transparent(transparentIndex), m_delay(delayCs)
    {
        // The number of entries in a GIF colour table is a power of two. m_bits becomes the
        // smallest exponent that fits, at least 1: 16 colours give 4, 200 give 8. The table is
        // then filled up with zero entries.
        m_bits = 1;
        while ((1 << m_bits) < m_palette.size())
            ++m_bits;
        m_palette.resize(1 << m_bits);
    }

    // A frame is width x height palette indices, row by row from the top. Neither the count nor
    // the range is checked here, so the caller has to get them right.
    void addFrame(const QVector<uchar> &indices) { m_frames << indices; }

    // Returns the file bytes; a comment block pads the file to `padTo` bytes when it is shorter.
    QByteArray bytes(int padTo = 0) const
    {
        QByteArray out("GIF89a");
        put16(out, m_width);
        put16(out, m_height);
        // The flags say that a global colour table follows, and give its size and the colour
        // resolution as bits less one: for 4 bits 0x80 | 0x30 | 0x03 = 0xB3.
        out.append(char(0x80 | ((m_bits - 1) << 4) | (m_bits - 1)));
        out.append(char(m_transparent)); // background
        out.append(char(0));
        for (QRgb c : m_palette) {
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
        // loop forever
        out.append("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19);
        for (const QVector<uchar> &frame : m_frames) {
            out.append("\x21\xF9\x04", 3);
            // Without this disposal the previous frame would shine through the transparent pixels
            // of the next one and the movement would smear.
            out.append(char((2 << 2) | 1)); // restore to background, transparent index present
            put16(out, m_delay);
            out.append(char(m_transparent));
            out.append(char(0));
            out.append(char(0x2C));
            put16(out, 0);
            put16(out, 0);
            put16(out, m_width);
            put16(out, m_height);
            out.append(char(0));
            // The format wants a code size of 2 or more here, even for a table of two colours.
            const int minCode = qMax(2, m_bits);
            out.append(char(minCode));
            const QByteArray data = lzw(frame, minCode);
            // Compressed data goes out in blocks of up to 255 bytes, each led by its length, and a
            // zero length ends the image. 600 bytes become blocks of 255, 255 and 90.
            for (int i = 0; i < data.size(); i += 255) {
                const QByteArray block = data.mid(i, 255);
                out.append(char(block.size()));
                out.append(block);
            }
            out.append(char(0));
        }
        // The 1 is the trailer byte still to come. A comment needs at least 3 bytes, so a gap of 1
        // or 2 stays unfilled; with padTo at 0 the value is negative and nothing is added.
        const int missing = padTo - (out.size() + 1);
        if (missing >= 3)
            out.append(comment(missing));
        out.append(char(0x3B));
        return out;
    }

private:
    static void put16(QByteArray &out, int v)
    {
        // Low byte first, as GIF stores its numbers: 300 becomes 0x2C 0x01.
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }

    // A comment extension of exactly `total` bytes (total >= 3).
    static QByteArray comment(int total)
    {
        static const QByteArray text("TolvarNote sync animation. ");
        QByteArray out("\x21\xFE", 2);
        int left = total - 3; // header and terminator
        int n = 0;
        while (left > 0) {
            // A block takes len + 1 bytes with its length byte. With left = 257 a full block of
            // 255 would leave 1 byte over, so len drops to 254 and the remaining 2 bytes become a
            // block of one character.
            int len = qMin(255, left - 1);
            if (left - (len + 1) == 1) // never leave a single byte that cannot form a block
                --len;
            out.append(char(len));
            // n runs on across blocks, so the text continues where the previous block stopped and
            // starts again when it ends.
            for (int i = 0; i < len; ++i, ++n)
                out.append(text.at(n % text.size()));
            left -= len + 1;
        }
        out.append(char(0));
        return out;
    }

    static QByteArray lzw(const QVector<uchar> &pixels, int minCode)
    {
        QByteArray out;
        quint32 bitBuffer = 0;
        int bitCount = 0;
        // Codes start one bit wider than the pixel values, because the clear and end codes come
        // right after those. For minCode 4 pixels are 0 to 15, clear is 16, end is 17, and the
        // first new code is 18, in 5 bits.
        int codeSize = minCode + 1;
        auto write = [&](int code) {
            // Codes are packed from the lowest bit up and may cross byte borders. At most 7 bits
            // are left over from before, so with a 12-bit code the buffer holds 19 of its 32 bits.
            bitBuffer |= quint32(code) << bitCount;
            bitCount += codeSize;
            while (bitCount >= 8) {
                out.append(char(bitBuffer & 0xFF));
                bitBuffer >>= 8;
                bitCount -= 8;
            }
        };
        const int clear = 1 << minCode;
        const int end = clear + 1;
        std::vector<std::vector<int>> next; // next[code][pixel] -> code, 0 when absent
        auto reset = [&]() {
            // Zero can mark an absent entry because new codes start above end. 4096 rows cover the
            // codes of up to 12 bits, the widest the format allows.
            next.assign(4096, std::vector<int>(clear, 0));
            codeSize = minCode + 1;
        };
        reset();
        int maxCode = end;
        // The stream opens with a clear code so that the decoder starts from a fresh table.
        write(clear);
        int current = -1;
        for (uchar px : pixels) {
            if (current < 0) {
                current = px;
                continue;
            }
            // The longest known run of pixels is followed as far as it goes; nothing is written
            // while the table still knows the extended run.
            if (next[current][px]) {
                current = next[current][px];
                continue;
            }
            write(current);
            // The run plus this pixel becomes a new entry. The decoder rebuilds the same table
            // from the codes alone, so entries must be numbered in exactly this order.
            next[current][px] = ++maxCode;
            // The width grows as soon as the newest code no longer fits: code 32 moves on from 5
            // bits to 6. The next code written may already be that one.
            if (maxCode >= (1 << codeSize) && codeSize < 12)
                ++codeSize;
            if (maxCode == 4095) {
                // The table is full. The clear code has to go out before reset(), since the
                // decoder still reads it at the old width.
                write(clear);
                reset();
                maxCode = end;
            }
            // The pixel that ended the run has not been written yet; it starts the next run, also
            // after a clear.
            current = px;
        }
        if (current >= 0) {
            write(current);
            // the decoder adds one more entry on this code; follow its code size
            if (++maxCode >= (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        write(end);
        // The last bits are padded with zeros to a whole byte.
        if (bitCount > 0)
            out.append(char(bitBuffer & 0xFF));
        return out;
    }

    int m_width;
    int m_height;
    QVector<QRgb> m_palette;
    int m_transparent;
    int m_delay;
    // Bits per palette index; it sets the size of the colour table and the starting size of the
    // LZW codes.
    int m_bits;
    QVector<QVector<uchar>> m_frames;
};

// The bundle lists the animation at this many bytes.
const int kSyncGifBytes = 1408;

bool writeSyncGif(const QString &dir)
{
    const Palette &c = pal();
    // Fifteen shades plus the transparent index make 16 colours, which fills a 4-bit table
    // exactly.
    const int levels = 15;
    // GIF has no partial transparency: edges are blended onto the usual dialog grey.
    const QColor matte = rgb("#F0F0F0");
    QVector<QRgb> palette;
    palette << qRgb(255, 255, 255); // index 0: transparent
    // Level 15 is the full blue and lower levels lean towards the grey, so an index stands for how
    // much of the pixel the symbol covers.
    for (int l = 1; l <= levels; ++l)
        palette << mix(matte, c.blueDark, qreal(l) / levels).rgb();
    // Eight frames of 10 hundredths of a second make a loop of 0.8 seconds.
    GifWriter gif(16, 16, palette, 0, 10);
    for (int f = 0; f < 8; ++f) {
        // the symbol repeats every half turn, so 8 steps of 22.5 degrees loop seamlessly
        const QImage frame = renderIcon(16, 16, [&](QPainter &p) { drawSync(p, f * 22.5, Qt::black); })
                                 .convertToFormat(QImage::Format_ARGB32);
        // The black the symbol was drawn in plays no part: just the alpha is read, and the palette
        // supplies the colour.
        QVector<uchar> idx;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const qreal a = qAlpha(frame.pixel(x, y)) / 255.0;
                // Pixels covered by less than 30 percent become transparent. The others go to the
                // nearest of the 15 levels: an alpha of 128 is 0.502, times 15 is 7.53, which
                // rounds to 8.
                idx << (a < 0.3 ? 0 : uchar(qBound(1, int(std::lround(a * levels)), levels)));
            }
        }
        gif.addFrame(idx);
    }
    const QByteArray bytes = gif.bytes(kSyncGifBytes);
    // A wrong size is reported but the file is written all the same: bytes() can pad a short file,
    // not shorten a long one.
    if (bytes.size() != kSyncGifBytes)
        std::fprintf(stderr, "warning: sync.gif is %d bytes, expected %d\n", int(bytes.size()), kSyncGifBytes);
    QFile file(QDir(dir).filePath(QStringLiteral("sync.gif")));
    // The byte count is compared because a write can fall short, on a full disk for instance,
    // although open() succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write sync.gif\n");
        return false;
    }
    std::printf("%-22s  16 x 16  (8 frames, %d bytes)\n", "sync.gif", int(bytes.size()));
    return true;
}

// ---------------------------------------------------------------- emoticons

// The pictures of the editor's animated picture dialog, 24 x 24, drawn on a
// 24-unit grid: faces in face/, symbols in symbol/. Animations are GIFs with
// an adaptive palette (most used colours, edges blended onto white, the
// note page's usual background); still pictures are PNGs.

const QColor kFace = rgb("#FBBF24");
const QColor kFaceEdge = rgb("#B45309");
const QColor kInk = rgb("#3F2A14");
const QColor kBlush = rgb("#FB923C");

void drawFaceBase(QPainter &p)
{
    // The gradient's centre is up and left of the face's, so light seems to fall from there. With
    // its pen the disc reaches 11.2 from the centre, leaving 0.8 units to the picture's edge for
    // movement.
    QRadialGradient g(QPointF(9, 8), 14);
    g.setColorAt(0, rgb("#FDE68A"));
    g.setColorAt(1, kFace);
    p.setBrush(g);
    p.setPen(QPen(kFaceEdge, 1.2));
    p.drawEllipse(QPointF(12, 12), 10.6, 10.6);
}

void drawEyes(QPainter &p, qreal openLeft, qreal openRight)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // 1 is fully open. The minimum of 0.35 keeps a closed eye visible as a thin line: 1.0 gives a
    // half height of 2.0, 0.45 gives 0.9 and 0 gives 0.35.
    const qreal hl = qMax(0.35, 2.0 * openLeft), hr = qMax(0.35, 2.0 * openRight);
    p.drawEllipse(QPointF(8.4, 9.6), 1.4, hl);
    p.drawEllipse(QPointF(15.6, 9.6), 1.4, hr);
}

void drawSmileMouth(QPainter &p, qreal depth)
{
    QPainterPath m;
    m.moveTo(7.5, 14.2);
    // The curve comes half way to its control point, so a depth of 4.5 lowers the middle of the
    // mouth by 2.25.
    m.quadTo(12, 14.2 + depth, 16.5, 14.2);
    p.setPen(roundPen(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(m);
}

void drawOpenMouth(QPainter &p, qreal open)
{
    QPainterPath m;
    m.moveTo(7, 13.6);
    m.lineTo(17, 13.6);
    m.quadTo(16.6, 13.6 + open * 2.2, 12, 13.6 + open * 2.2 + 0.3);
    m.quadTo(7.4, 13.6 + open * 2.2, 7, 13.6);
    p.setPen(roundPen(kInk, 1.1));
    p.setBrush(rgb("#7F1D1D"));
    p.drawPath(m);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb("#F87171"));
    p.drawEllipse(QPointF(12, 13.6 + open * 2.0), 2.6, open * 0.9);
}

void drawHeart(QPainter &p, const QPointF &c, qreal s, const QColor &fill)
{
    QPainterPath h;
    h.moveTo(c.x(), c.y() + 7 * s);
    h.cubicTo(c.x() - 9 * s, c.y() + 1 * s, c.x() - 6 * s, c.y() - 7 * s, c.x(), c.y() - 3 * s);
    h.cubicTo(c.x() + 6 * s, c.y() - 7 * s, c.x() + 9 * s, c.y() + 1 * s, c.x(), c.y() + 7 * s);
    // The outline is the fill darkened by 30 percent. Its width is 1.0 from a scale of 0.8 up and
    // shrinks below that, so that small hearts are not swallowed by it.
    p.setPen(QPen(mix(fill, Qt::black, 0.3), 1.0 * qMin<qreal>(1, s + 0.2)));
    p.setBrush(fill);
    p.drawPath(h);
}

QPainterPath starPath(const QPointF &c, qreal outer, qreal inner, qreal turn)
{
    QPainterPath s;
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2) ? inner : outer;
        // Like the starPath with three arguments, but rotated clockwise by turn degrees. The star
        // looks the same again after 72 degrees.
        const qreal a = qDegreesToRadians(-90 + turn + i * 36.0);
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            s.moveTo(pt);
        else
            s.lineTo(pt);
    }
    s.closeSubpath();
    return s;
}

// GIF frames from ARGB images: the most used colours after blending onto the
// matte form the palette, index 0 stays transparent.
bool saveGif(const QVector<QImage> &frames, int delayCs, const QString &dir, const QString &name)
{
    const QColor matte(Qt::white);
    // The first frame sets the size for the whole file: frames must not be empty, and the others
    // must be just as large, since their pixels are read by these bounds.
    const int w = frames.first().width(), h = frames.first().height();
    QVector<QVector<QRgb>> flat;
    QHash<QRgb, int> counts;
    for (const QImage &f : frames) {
        const QImage img = f.convertToFormat(QImage::Format_ARGB32);
        QVector<QRgb> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = img.pixel(x, y);
                const qreal a = qAlpha(c) / 255.0;
                // Pixels covered by less than a quarter become transparent and are marked with 0.
                // Blended pixels get full alpha, so no real colour can equal that mark.
                if (a < 0.25) {
                    px << 0u;
                    continue;
                }
                // The colour is laid over white by its coverage, with 0.5 added for rounding:
                // black at a = 0.5 gives 0 + 127.5 + 0.5 = 128.
                const QRgb b = qRgb(int(qRed(c) * a + matte.red() * (1 - a) + 0.5),
                                    int(qGreen(c) * a + matte.green() * (1 - a) + 0.5),
                                    int(qBlue(c) * a + matte.blue() * (1 - a) + 0.5)) | 0xFF000000u;
                px << b;
                ++counts[b];
            }
        flat << px;
    }
    // Counts are stored negative so that an ascending sort puts the most used colours first. Equal
    // counts are ordered by colour value, which keeps the palette independent of the hash's
    // iteration order.
    QVector<QPair<int, QRgb>> byUse;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        byUse << qMakePair(-it.value(), it.key());
    std::sort(byUse.begin(), byUse.end());
    QVector<QRgb> palette;
    palette << qRgb(255, 255, 255);
    // Index 0 is taken by the transparent entry, so 255 colours fit. Rarer ones are left out and
    // mapped to the closest kept colour below.
    for (int i = 0; i < byUse.size() && palette.size() < 256; ++i)
        palette << byUse[i].second;
    auto nearest = [&](QRgb c) {
        int best = 1, bestD = INT_MAX;
        // The search starts at 1, so a visible pixel cannot turn transparent.
        for (int i = 1; i < palette.size(); ++i) {
            const int dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                      db = qBlue(c) - qBlue(palette[i]);
            // Differences in green weigh most and those in blue least, roughly as the eye sees
            // them. The largest value, 9 * 255 * 255 = 585225, is far from overflowing an int.
            const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return uchar(best);
    };
    GifWriter gif(w, h, palette, 0, delayCs);
    // Colours recur from pixel to pixel and from frame to frame; remembering the result saves
    // walking through the palette again.
    QHash<QRgb, uchar> cache;
    for (const QVector<QRgb> &px : flat) {
        QVector<uchar> idx;
        for (QRgb c : px) {
            if (c == 0u) {
                idx << 0;
                continue;
            }
            auto it = cache.find(c);
            if (it == cache.end())
                it = cache.insert(c, nearest(c));
            idx << it.value();
        }
        gif.addFrame(idx);
    }
    const QByteArray bytes = gif.bytes();
    QFile file(QDir(dir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        return false;
    }
    std::printf("%-22s %3d x %-3d (%d frames)\n", qPrintable(name), w, h, int(frames.size()));
    return true;
}

QVector<QImage> animate(int frames, const std::function<void(QPainter &, int)> &draw)
{
    QVector<QImage> out;
    // A frame is drawn afresh on an empty 24 x 24 canvas, with f telling the drawing which one it
    // is. For a smooth loop the drawing should be back at its start when f would reach frames.
    for (int f = 0; f < frames; ++f)
        out << renderIcon(24, 24, [&](QPainter &p) { draw(p, f); });
    return out;
}

bool writeEmoticons(const QString &dir)
{
    const QString faces = QDir(dir).filePath(QStringLiteral("face"));
    const QString symbols = QDir(dir).filePath(QStringLiteral("symbol"));
    // Both folders are made before anything is drawn; if one cannot be made, the run ends here.
    if (!QDir().mkpath(faces) || !QDir().mkpath(symbols)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dir));
        return false;
    }
    bool ok = true;
    // smile: blinks once per loop
    ok &= saveGif(animate(10, [](QPainter &p, int f) {
                      drawFaceBase(p);
                      // Frame 7 is shut and frames 6 and 8 are nearly half open, so the lids move
                      // down and up again. At 12 hundredths of a second a frame the loop lasts 1.2
                      // seconds.
                      const qreal open = (f == 7) ? 0.0 : (f == 6 || f == 8) ? 0.45 : 1.0;
                      drawEyes(p, open, open);
                      drawSmileMouth(p, 4.5);
                  }),
                  12, faces, QStringLiteral("smile.gif"));
    // laugh: mouth opens and closes, face bobs
    ok &= saveGif(animate(6, [](QPainter &p, int f) {
                      // One full sine wave over six frames. The face moves by up to 0.52 units up
                      // and down, within the 0.8 left around it, and the mouth, which follows the
                      // absolute value, opens twice per loop.
                      const qreal t = std::sin(f * M_PI / 3.0);
                      p.translate(0, -0.6 * t);
                      drawFaceBase(p);
                      p.setPen(roundPen(kInk, 1.3));
                      p.setBrush(Qt::NoBrush);
                      // From 0 to 180 degrees is the upper half of the ellipse: eyes narrowed by
                      // laughing.
                      p.drawArc(QRectF(6.4, 8.2, 4, 3), 0, 180 * 16);
                      p.drawArc(QRectF(13.6, 8.2, 4, 3), 0, 180 * 16);
                      drawOpenMouth(p, 1.2 + 0.8 * std::fabs(t));
                  }),
                  10, faces, QStringLiteral("laugh.gif"));
    // wink: the right eye closes
    ok &= saveGif(animate(8, [](QPainter &p, int f) {
                      drawFaceBase(p);
                      const bool wink = f >= 3 && f <= 5;
                      drawEyes(p, 1.0, 1.0);
                      if (wink) {
                          // The open eye has already been drawn, so a patch in the face colour, a
                          // little larger than the eye (2.0 x 2.6 against 1.4 x 2.0), hides it
                          // before the slanted line is drawn.
                          p.setBrush(kFace);
                          p.setPen(Qt::NoPen);
                          p.drawEllipse(QPointF(15.6, 9.6), 2.0, 2.6);
                          p.setPen(roundPen(kInk, 1.3));
                          p.drawLine(QPointF(14, 10), QPointF(17.2, 9.6));
                      }
                      drawSmileMouth(p, 3.6);
                      p.setPen(Qt::NoPen);
                      p.setBrush(mix(kBlush, kFace, 0.4));
                      p.drawEllipse(QPointF(5.8, 13.4), 1.6, 1.0);
                      p.drawEllipse(QPointF(18.2, 13.4), 1.6, 1.0);
                  }),
                  15, faces, QStringLiteral("wink.gif"));
    // sleepy: closed eyes, a "z" rising
    ok &= saveGif(animate(8, [](QPainter &p, int f) {
                      drawFaceBase(p);
                      p.setPen(roundPen(kInk, 1.2));
                      p.setBrush(Qt::NoBrush);
                      // Starting at 180 degrees gives the lower half of the ellipse, a closed lid,
                      // where the laughing face uses the upper half.
                      p.drawArc(QRectF(6.4, 8.0, 4, 3), 180 * 16, 180 * 16);
                      p.drawArc(QRectF(13.6, 8.0, 4, 3), 180 * 16, 180 * 16);
                      p.drawEllipse(QPointF(12, 16), 1.4, 1.2);
                      // Over the loop the letter climbs from 8.5 to 2.9, drifts right from 16.0 to
                      // 18.8 and grows from 0.8 to 1.22 times its size, then jumps back to the
                      // start.
                      const qreal y = 8.5 - f * 0.8, x = 16.0 + f * 0.4;
                      const qreal s = 0.8 + f * 0.06;
                      QPainterPath z;
                      z.moveTo(x, y);
                      z.lineTo(x + 3 * s, y);
                      z.lineTo(x, y + 3 * s);
                      z.lineTo(x + 3 * s, y + 3 * s);
                      p.setPen(roundPen(rgb("#2563EB"), 1.1));
                      p.drawPath(z);
                  }),
                  15, faces, QStringLiteral("sleepy.gif"));
    // still faces
    ok &= savePng(renderIcon(24, 24,
                             [](QPainter &p) {
                                 drawFaceBase(p);
                                 drawEyes(p, 1.0, 1.0);
                                 QPainterPath m;
                                 m.moveTo(8, 17.4);
                                 // The control point lies above the corners, which turns the ends
                                 // of the mouth down.
                                 m.quadTo(12, 13.6, 16, 17.4);
                                 p.setPen(roundPen(kInk, 1.4));
                                 p.setBrush(Qt::NoBrush);
                                 p.drawPath(m);
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(rgb("#60A5FA"));
                                 p.drawEllipse(QPointF(16.4, 13.0), 0.9, 1.4);
                             }),
                  faces, QStringLiteral("sad.png"));
    ok &= savePng(renderIcon(24, 24,
                             [](QPainter &p) {
                                 drawFaceBase(p);
                                 p.setPen(Qt::NoPen);
                                 // Whites first, then the smaller dark pupils; they are drawn here
                                 // because drawEyes has no whites.
                                 p.setBrush(Qt::white);
                                 p.drawEllipse(QPointF(8.4, 9.4), 2.2, 2.4);
                                 p.drawEllipse(QPointF(15.6, 9.4), 2.2, 2.4);
                                 p.setBrush(kInk);
                                 p.drawEllipse(QPointF(8.4, 9.6), 1.1, 1.2);
                                 p.drawEllipse(QPointF(15.6, 9.6), 1.1, 1.2);
                                 p.setPen(roundPen(kInk, 1.2));
                                 p.setBrush(rgb("#7F1D1D"));
                                 p.drawEllipse(QPointF(12, 16.2), 1.9, 2.3);
                             }),
                  faces, QStringLiteral("surprised.png"));
    ok &= savePng(renderIcon(24, 24,
                             [](QPainter &p) {
                                 drawFaceBase(p);
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(rgb("#111827"));
                                 QPainterPath g;
                                 g.addRoundedRect(QRectF(4.6, 7.6, 6.4, 4), 1.6, 1.6);
                                 g.addRoundedRect(QRectF(13, 7.6, 6.4, 4), 1.6, 1.6);
                                 g.addRect(QRectF(10.6, 8.2, 2.8, 0.9));
                                 p.drawPath(g);
                                 p.setBrush(QColor(255, 255, 255, 150));
                                 p.drawEllipse(QPointF(6.6, 8.8), 1.0, 0.6);
                                 p.drawEllipse(QPointF(15.0, 8.8), 1.0, 0.6);
                                 QPainterPath m;
                                 m.moveTo(8.5, 15.6);
                                 // The control point is right of the middle and the right end lies
                                 // higher than the left, which makes the smile lopsided.
                                 m.quadTo(13, 17.6, 16.2, 14.4);
                                 p.setPen(roundPen(kInk, 1.4));
                                 p.setBrush(Qt::NoBrush);
                                 p.drawPath(m);
                             }),
                  faces, QStringLiteral("cool.png"));
    ok &= savePng(renderIcon(24, 24,
                             [](QPainter &p) {
                                 // This face has its own red gradient and edge, so drawFaceBase is
                                 // not used; centre and radius are the same.
                                 QRadialGradient g(QPointF(9, 8), 14);
                                 g.setColorAt(0, rgb("#FDBA74"));
                                 g.setColorAt(1, rgb("#F87171"));
                                 p.setBrush(g);
                                 p.setPen(QPen(rgb("#991B1B"), 1.2));
                                 p.drawEllipse(QPointF(12, 12), 10.6, 10.6);
                                 p.setPen(roundPen(kInk, 1.4));
                                 p.drawLine(QPointF(6.2, 7.0), QPointF(10.2, 8.8));
                                 p.drawLine(QPointF(17.8, 7.0), QPointF(13.8, 8.8));
                                 // drawEyes switches the pen off, which is why the mouth sets one
                                 // again.
                                 drawEyes(p, 0.6, 0.6);
                                 QPainterPath m;
                                 m.moveTo(8.4, 17.2);
                                 m.quadTo(12, 14.6, 15.6, 17.2);
                                 p.setPen(roundPen(kInk, 1.4));
                                 p.setBrush(Qt::NoBrush);
                                 p.drawPath(m);
                             }),
                  faces, QStringLiteral("angry.png"));
    // symbols
    ok &= saveGif(animate(8, [](QPainter &p, int f) {
                      // A full sine wave in eight frames: the scale swings between 0.84 and 1.16,
                      // and the highlight below is placed and sized with it.
                      const qreal s = 1.0 + 0.16 * std::sin(f * M_PI / 4.0);
                      drawHeart(p, QPointF(12, 12.2), s, rgb("#EF4444"));
                      p.setPen(Qt::NoPen);
                      p.setBrush(QColor(255, 255, 255, 170));
                      p.drawEllipse(QPointF(12 - 3.4 * s, 9.6 - 0.8 * s), 1.2 * s, 0.8 * s);
                  }),
                  10, symbols, QStringLiteral("heart.gif"));
    ok &= saveGif(animate(8, [](QPainter &p, int f) {
                      // glow runs from 1 down to 0 at frame 4 and back up. The star turns 9
                      // degrees a frame, after eight frames the 72 degrees from one point to the
                      // next, so the loop closes without a jump.
                      const qreal glow = 0.5 + 0.5 * std::cos(f * M_PI / 4.0);
                      p.setPen(QPen(rgb("#B45309"), 1.0));
                      p.setBrush(mix(rgb("#F59E0B"), rgb("#FDE68A"), glow));
                      p.drawPath(starPath(QPointF(12, 12.6), 10.5, 4.6, f * 9.0));
                      p.setPen(roundPen(mix(rgb("#FDE68A"), Qt::white, glow), 1.0));
                      // The arms of the sparkle grow from 1.0 to 2.4 units with the glow.
                      const qreal r = 1.0 + 1.4 * glow;
                      p.drawLine(QPointF(19.5 - r, 4.5), QPointF(19.5 + r, 4.5));
                      p.drawLine(QPointF(19.5, 4.5 - r), QPointF(19.5, 4.5 + r));
                  }),
                  12, symbols, QStringLiteral("star.gif"));
    ok &= savePng(renderIcon(24, 24,
                             [](QPainter &p) {
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(rgb("#10B981"));
                                 p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
                                 p.setPen(roundPen(Qt::white, 2.6));
                                 p.drawPolyline(QPolygonF({QPointF(7, 12.4), QPointF(10.6, 16), QPointF(17.2, 8.6)}));
                             }),
                  symbols, QStringLiteral("check.png"));
    ok &= savePng(renderIcon(24, 24,
                             [](QPainter &p) {
                                 QRadialGradient g(QPointF(10, 7), 10);
                                 g.setColorAt(0, rgb("#FEF9C3"));
                                 g.setColorAt(1, rgb("#FACC15"));
                                 p.setBrush(g);
                                 p.setPen(QPen(rgb("#A16207"), 1.1));
                                 QPainterPath b;
                                 b.moveTo(9, 16);
                                 b.cubicTo(9, 13, 5, 11.5, 5, 8.5);
                                 b.cubicTo(5, 4.6, 8.2, 2, 12, 2);
                                 b.cubicTo(15.8, 2, 19, 4.6, 19, 8.5);
                                 b.cubicTo(19, 11.5, 15, 13, 15, 16);
                                 b.closeSubpath();
                                 p.drawPath(b);
                                 p.setBrush(rgb("#94A3B8"));
                                 p.setPen(QPen(rgb("#475569"), 0.9));
                                 p.drawRoundedRect(QRectF(8.8, 16.2, 6.4, 4.6), 1.2, 1.2);
                                 p.drawLine(QPointF(9, 18.4), QPointF(15, 18.4));
                                 p.setPen(roundPen(rgb("#A16207"), 1.0));
                                 p.drawLine(QPointF(10.6, 15.6), QPointF(12, 10.5));
                                 p.drawLine(QPointF(13.4, 15.6), QPointF(12, 10.5));
                             }),
                  symbols, QStringLiteral("idea.png"));
    ok &= savePng(renderIcon(24, 24,
                             [](QPainter &p) {
                                 p.setPen(Qt::NoPen);
                                 p.setBrush(rgb("#3B82F6"));
                                 p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
                                 // The sign comes from an installed font. Where it is missing Qt
                                 // picks another, and the picture changes with it.
                                 QFont font(QStringLiteral("DejaVu Sans"));
                                 font.setPixelSize(15);
                                 font.setBold(true);
                                 p.setFont(font);
                                 p.setPen(Qt::white);
                                 // The box is 0.5 taller than the picture, which moves the centred
                                 // sign a quarter of a unit down.
                                 p.drawText(QRectF(0, 0, 24, 24.5), Qt::AlignCenter, QStringLiteral("?"));
                             }),
                  symbols, QStringLiteral("question.png"));
    return ok;
}

// ---------------------------------------------------------------- preview sheets

void drawChecker(QPainter &p, const QRect &r)
{
    // The squares make transparent areas visible; whether column plus row is odd picks the colour,
    // and squares at the edge are cut to r.
    const int cell = 8;
    for (int y = r.top(); y < r.bottom(); y += cell)
        for (int x = r.left(); x < r.right(); x += cell)
            p.fillRect(QRect(x, y, cell, cell).intersected(r),
                       ((x / cell + y / cell) % 2) ? QColor(0xE5, 0xE7, 0xEB) : QColor(0xFF, 0xFF, 0xFF));
}

bool writePreview(const QString &dir, const QString &previewDir)
{
    QDir().mkpath(previewDir);
    const QStringList icons = {"tolvarnote.png", "category.png", "tags.png", "tag.png", "favorite.png",
                               "trash.png", "history.png", "hand.png", "contacts.png", "contribute.png",
                               "open.png", "open_hover.png", "closed.png", "closed_hover.png"};
    // The pictures are read back from the written files, so the sheet shows what was saved, not
    // what was drawn. This has to run after main() has written them.
    QVector<QImage> images;
    for (const QString &n : icons)
        images << QImage(QDir(dir).filePath(n));
    QImageReader gif(QDir(dir).filePath("sync.gif"));
    QVector<QImage> frames;
    // read() moves on by one frame per call and returns a null image when there are none left,
    // which ends the loop.
    for (QImage f = gif.read(); !f.isNull(); f = gif.read())
        frames << f;
    std::printf("preview: sync.gif decodes to %d frames, loop count %d\n", int(frames.size()), gif.loopCount());

    // A cell has room for the largest icon, 32 pixels, enlarged eight times, plus margins and a
    // label strip: 280 x 296.
    const int zoom = 8, cellW = 32 * zoom + 24, cellH = 32 * zoom + 40;
    const int cols = 5;
    // Rounded up: 14 icons in 5 columns need 3 rows. Two more leave room for the animation frames
    // below them.
    const int rows = (images.size() + cols - 1) / cols + 2;
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0x9C, 0xA3, 0xAF));
    QPainter p(&sheet);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(14);
    p.setFont(f);
    for (int i = 0; i < images.size(); ++i) {
        const QImage &img = images[i];
        const QRect cell((i % cols) * cellW + 12, (i / cols) * cellH + 8, img.width() * zoom, img.height() * zoom);
        drawChecker(p, cell);
        // Fast transformation repeats pixels instead of smoothing them, so single pixels can be
        // judged.
        p.drawImage(cell, img.scaled(cell.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        // actual size on white and on a dark bar, next to the label
        p.fillRect(QRect(cell.left(), cell.bottom() + 6, 40, 26), Qt::white);
        p.drawImage(cell.left() + 4, cell.bottom() + 8, img);
        p.fillRect(QRect(cell.left() + 40, cell.bottom() + 6, 40, 26), QColor(0x33, 0x41, 0x55));
        p.drawImage(cell.left() + 44, cell.bottom() + 8, img);
        p.setPen(Qt::black);
        p.drawText(cell.left() + 86, cell.bottom() + 24, icons[i]);
    }
    const int fy = ((images.size() + cols - 1) / cols) * cellH + 8;
    for (int i = 0; i < frames.size(); ++i) {
        // Frames are 16 * 8 + 12 = 140 pixels apart, so eight of them take 1120 of the sheet's
        // 1400 pixels.
        const QRect cell(12 + i * (16 * zoom + 12), fy, 16 * zoom, 16 * zoom);
        p.fillRect(cell, QColor(0xF0, 0xF0, 0xF0));
        p.drawImage(cell, frames[i].convertToFormat(QImage::Format_ARGB32).scaled(cell.size(), Qt::IgnoreAspectRatio,
                                                                                 Qt::FastTransformation));
        p.fillRect(QRect(cell.left(), cell.bottom() + 6, 24, 24), QColor(0xF0, 0xF0, 0xF0));
        p.drawImage(cell.left() + 4, cell.bottom() + 10, frames[i]);
    }
    p.end();
    bool ok = sheet.save(QDir(previewDir).filePath("sheet_icons.png"));

    // titles, about picture, textures (tiled 2 x 2 to show the seams)
    QImage big(1000, 720, QImage::Format_RGB32);
    big.fill(QColor(0x9C, 0xA3, 0xAF));
    QPainter q(&big);
    // The running top edge: a picture moves it down by its own drawn height and a margin of 10.
    int y = 10;
    for (const char *n : {"title_en.png", "title_zh_CN.png"}) {
        const QImage img(QDir(dir).filePath(n));
        q.fillRect(QRect(10, y, img.width() * 3, img.height() * 3), Qt::white);
        q.drawImage(QRect(10, y, img.width() * 3, img.height() * 3), img);
        // The actual size goes to x = 380, clear of the enlarged copy: the wider title takes 117 *
        // 3 = 351 pixels plus the margin of 10.
        q.fillRect(QRect(380, y, img.width(), img.height()), Qt::white);
        q.drawImage(380, y, img);
        y += img.height() * 3 + 10;
    }
    for (const char *n : {"title_en_big.png", "title_zh_CN_big.png"}) {
        const QImage img(QDir(dir).filePath(n));
        q.fillRect(QRect(10, y, img.width(), img.height()), Qt::white);
        q.drawImage(10, y, img);
        y += img.height() + 10;
    }
    const QImage about(QDir(dir).filePath("tolvardonote.png"));
    q.drawImage(QRect(10, y, about.width() * 2, about.height() * 2), about);
    const QImage wb(QDir(dir).filePath("woodbackground.png"));
    const QImage wt(QDir(dir).filePath("woodbutton.png"));
    // Three by three copies side by side, so both the vertical and the horizontal joints of a
    // texture show. The second block starts at 320, below the first, which ends at 10 + 3 * 96 =
    // 298.
    for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx) {
            q.drawImage(620 + tx * 96, 10 + ty * 96, wb);
            q.drawImage(620 + tx * 96, 320 + ty * 96, wt);
        }
    q.end();
    // save() stands first so that this sheet is written even if the other one failed.
    ok = big.save(QDir(previewDir).filePath("sheet_big.png")) && ok;
    return ok;
}

} // namespace

// Picks one job from the first argument, runs it and turns the result into an exit code: 0 when
// the files were written, 1 when something failed and 2 for missing arguments. The options are
// tested first; whatever else is given counts as the folder for the resource pictures.
int main(int argc, char **argv)
{
    // Lets the tool run without a display unless the user has chosen a platform. It must be set
    // before the QGuiApplication is made, which reads it; that object in turn is needed for
    // drawing text, as Qt's font database depends on it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: picturegen <output dir> [<preview dir>]\n");
        return 2;
    }
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--icons")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: picturegen --icons <theme dir>\n");
            return 2;
        }
        return writeIconTheme(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--app-icons")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: picturegen --app-icons <dir>\n");
            return 2;
        }
        // The program icon at the sizes the desktop's menus and launchers use.
        const QString dir = QString::fromLocal8Bit(argv[2]);
        // Here && stops at the first failure, also when the folder could not be made, and the
        // remaining sizes are skipped.
        bool ok = QDir().mkpath(dir);
        for (int size : {24, 48, 128, 256})
            ok = ok && savePng(renderIcon(size, 24, drawNotebook), dir, QStringLiteral("tolvarnote_%1.png").arg(size));
        return ok ? 0 : 1;
    }
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--themes")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: picturegen --themes <themes dir>\n");
            return 2;
        }
        return writeWindowThemes(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--emoticons")) {
        if (argc < 3) {
            std::fprintf(stderr, "usage: picturegen --emoticons <assets/emoticon dir>\n");
            return 2;
        }
        return writeEmoticons(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // Qt would silently replace a missing font, and the titles would come out in other shapes. The
    // check stands before the first picture, so a missing font does not leave half a set behind.
    if (!QFontDatabase().families().contains(QStringLiteral("Noto Sans CJK SC"))) {
        std::fprintf(stderr, "font \"Noto Sans CJK SC\" missing (Debian package fonts-noto-cjk)\n");
        return 1;
    }

    bool ok = true;
    // The grid must be the one the drawing was made on: 24 for the notebook, 32 for drawTag, 13
    // for the chevrons and 16 for the others. Size and grid are equal in these calls, so one unit
    // is one pixel.
    ok &= savePng(renderIcon(24, 24, drawNotebook), dir, "tolvarnote.png");
    ok &= savePng(renderIcon(16, 16, drawCategory), dir, "category.png");
    ok &= savePng(renderIcon(16, 16, drawTags), dir, "tags.png");
    ok &= savePng(renderIcon(32, 32, drawTag), dir, "tag.png");
    ok &= savePng(renderIcon(16, 16, drawFavorite), dir, "favorite.png");
    ok &= savePng(renderIcon(16, 16, drawTrash), dir, "trash.png");
    ok &= savePng(renderIcon(16, 16, drawHistory), dir, "history.png");
    ok &= savePng(renderIcon(16, 16, drawHand), dir, "hand.png");
    ok &= savePng(renderIcon(16, 16, drawContacts), dir, "contacts.png");
    ok &= savePng(renderIcon(16, 16, drawContribute), dir, "contribute.png");
    ok &= savePng(renderIcon(13, 13, [](QPainter &p) { drawChevron(p, true, false); }), dir, "open.png");
    ok &= savePng(renderIcon(13, 13, [](QPainter &p) { drawChevron(p, true, true); }), dir, "open_hover.png");
    ok &= savePng(renderIcon(13, 13, [](QPainter &p) { drawChevron(p, false, false); }), dir, "closed.png");
    ok &= savePng(renderIcon(13, 13, [](QPainter &p) { drawChevron(p, false, true); }), dir, "closed_hover.png");

    const TitleText en = titleText(QStringLiteral("Tolvar"), QStringLiteral("Note"), 0);
    const TitleText zh = titleText(QString::fromUtf8("托瓦"), QString::fromUtf8("笔记"), 4);
    ok &= savePng(smallTitle(117, 22, en), dir, "title_en.png");
    ok &= savePng(smallTitle(80, 22, zh), dir, "title_zh_CN.png");
    ok &= savePng(bigTitle(267, 60, en, 48, 30), dir, "title_en_big.png");
    ok &= savePng(bigTitle(300, 80, zh, 64, 50), dir, "title_zh_CN_big.png");

    ok &= savePng(aboutPicture(), dir, "tolvardonote.png", true);

    // After the three colours come rings, warp, streaks, contrast and seed. Six whole rings over
    // 96 pixels make bands 16 pixels high before the warp bends them.
    ok &= savePng(woodTexture(96, {rgb("#7E4B25"), rgb("#5E3416"), rgb("#361A09"), 6, 0.7, 0.6, 0.75, 1701}), dir,
                  "woodbackground.png", true);
    ok &= savePng(woodTexture(96, {rgb("#EAD1A4"), rgb("#D7B27A"), rgb("#B88A52"), 5, 0.6, 0.55, 0.62, 2903}), dir,
                  "woodbutton.png", true);

    ok &= writeSyncGif(dir);

    if (argc >= 3)
        ok &= writePreview(dir, QString::fromLocal8Bit(argv[2]));
    return ok ? 0 : 1;
}
