#ifndef ZINKMETER_H
#define ZINKMETER_H

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// What a person sees of a text in a widget: the window around it is
// grabbed, the ground is the most common colour of the text's part and the
// ink the colour (of a few pixels at least) that stands furthest from it, so
// anti-aliased edges do not count.
namespace ZInkMeter {

// The WCAG contrast ratio of two colours, 1 to 21.
qreal contrast(const QColor& a, const QColor& b);
// The ratio of ink to ground in a part of a picture; colours receives
// "<ink> on <ground>".
qreal inkContrast(const QImage& image, const QRect& area, QString* colours);
// The same for a widget's contents as shown in its window.
qreal inkContrast(QWidget* widget, QString* colours);

} // namespace ZInkMeter

#endif
