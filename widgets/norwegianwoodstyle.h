/*
 * Declares a QProxyStyle subclass that steps into palette and widget setup, primitive and control
 * drawing, metrics and hints. Qt calls the overrides itself once the style is in use. The drawing
 * overrides are const, so painting cannot change ordinary members of the style, and the static
 * helpers need no style object.
 */
#ifndef NORWEGIANWOODSTYLE_H
#define NORWEGIANWOODSTYLE_H

#include "tolvarnotewidget_global.h"

#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>

// A widget style with wood textures and round, bevelled push buttons, on
// top of Qt's "Windows" style. The textures are the resource bundle's
// ":/woodbackground.png" and ":/woodbutton.png".
class TOLVARNOTEWIDGET_EXPORT NorwegianWoodStyle : public QProxyStyle
{
    Q_OBJECT
public:
    NorwegianWoodStyle();

    // Overriding some polish() and unpolish() overloads hides the others by C++ name lookup; the
    // using declarations below keep the QApplication ones callable.
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr, QStyleHintReturn* returnData = nullptr) const override;

    static void setTexture(QPalette& palette, QPalette::ColorRole role, const QPixmap& pixmap);
    static QPainterPath roundRectPath(const QRect& rect);

private:
    void drawCommandPanel(const QStyleOption* option, QPainter* painter) const;
};

#endif
