/*
 * Counts the colours in part of a picture and rates how clearly the text's colour stands out from
 * its ground. The widget overload grabs the window and passes the widget's part of it to the image
 * overload, which compares colours through their relative luminance.
 */
#include "zinkmeter.h"

#include <QApplication>
#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <QtMath>

namespace {

qreal relativeLuminance(const QColor& color)
{
    auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

qreal ZInkMeter::contrast(const QColor& a, const QColor& b)
{
    const qreal la = relativeLuminance(a);
    const qreal lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of arguments does not matter: white and black
    // give 1.05 / 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

qreal ZInkMeter::inkContrast(const QImage& image, const QRect& area, QString* colours)
{
    QHash<QRgb, int> counts;
    // An area wholly outside the picture leaves no counts, and the result is then 1.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    qreal best = 1;
    QRgb ink = ground;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const qreal ratio = contrast(QColor(it.key()), QColor(ground));
        if (it.value() >= 3 && ratio > best) {
            best = ratio;
            ink = it.key();
        }
    }
    if (colours)
        *colours = QStringLiteral("%1 on %2").arg(QColor(ink).name(), QColor(ground).name());
    return best;
}

qreal ZInkMeter::inkContrast(QWidget* widget, QString* colours)
{
    // Lets pending layout and paint events run first, so that the grab and the geometry match.
    QApplication::processEvents();
    QWidget* window = widget->window();
    const QImage picture = window->grab().toImage();
    const QRect area(widget->mapTo(window, widget->contentsRect().topLeft()), widget->contentsRect().size());
    return inkContrast(picture, area, colours);
}
