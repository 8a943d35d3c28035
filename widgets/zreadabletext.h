#ifndef ZREADABLETEXT_H
#define ZREADABLETEXT_H

#include "tolvarnotewidget_global.h"

#include <QColor>
#include <QString>

class QWidget;

// Text that stays readable on a ground the user chose for a note: near black
// or near white, whichever stands further from the ground.
class TOLVARNOTEWIDGET_EXPORT ZReadableText
{
public:
    // The WCAG contrast ratio of two colours, 1 to 21.
    static qreal contrast(const QColor& a, const QColor& b);
    // The text colour for a ground.
    static QColor on(const QColor& ground);
    // A green (good) or red (bad) that reads on the ground: the first of a
    // few shades, light and dark, that stands 4.5 : 1 from it, else the one
    // that stands furthest.
    static QColor stateColor(bool good, const QColor& ground);
    // The colour painted behind a widget: that of the first widget up its
    // chain that paints an opaque ground (one a sheet gives a background,
    // one that fills its own, or the window).
    static QColor groundBehind(const QWidget* widget);
    // The ground a background style fragment ("background-color: azure;",
    // "background-image: url( path );") paints: the colour, or a picture's
    // mean colour; invalid when neither can be told.
    static QColor groundOf(const QString& style);
    // "color: #rrggbb;" readable on the ground of style, or empty when the
    // ground cannot be told.
    static QString colorRule(const QString& style);
    // Rich text showing text on a colour, in a colour that reads on it; the
    // colour name is escaped.
    static QString sampleHtml(const QString& color, const QString& text, int pointSize);
};

#endif
