/*
 * Puts a wood look on top of Qt's Windows style. The palette step loads the textures and stores
 * them as brushes, and the widget step turns on hover tracking for push buttons and combo boxes.
 * When a command button is painted, drawPrimitive() hands its panel to drawCommandPanel(), which
 * picks one of those brushes from the state and shades the rim, while drawControl() changes only
 * the label's colour. Other elements go on to the base style.
 */
#include "norwegianwoodstyle.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

// A texture from the resource bundle, or a plain tile of `fallback` when
// the bundle is not loaded.
QPixmap texture(const QString& path, const QColor& fallback)
{
    QPixmap pixmap(path);
    if (pixmap.isNull()) {
        pixmap = QPixmap(96, 96);
        pixmap.fill(fallback);
    }
    return pixmap;
}

} // namespace

// QProxyStyle takes ownership of the style passed to it.
NorwegianWoodStyle::NorwegianWoodStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
    setObjectName(QStringLiteral("NorwegianWood"));
}

void NorwegianWoodStyle::polish(QPalette& palette)
{
    const QColor brown(212, 140, 95);
    const QColor beige(236, 182, 120);
    const QColor slightlyOpaqueBlack(0, 0, 0, 63);

    const QPixmap backgroundImage = texture(QStringLiteral(":/woodbackground.png"), brown);
    const QPixmap buttonImage = texture(QStringLiteral(":/woodbutton.png"), beige);
    // The mid texture is the button texture under a layer of black at about a quarter opacity. It
    // serves as the background of pressed buttons.
    QPixmap midImage = buttonImage.copy();
    {
        // The inner block ends the painter before the pixmap is used in a brush.
        QPainter painter(&midImage);
        painter.setPen(Qt::NoPen);
        painter.fillRect(midImage.rect(), slightlyOpaqueBlack);
    }

    // Replaces the whole palette with one derived from brown, so it has to come before the single
    // roles are set. setTexture() also reads its colours from it.
    palette = QPalette(brown);
    palette.setBrush(QPalette::BrightText, Qt::white);
    palette.setBrush(QPalette::Base, beige);
    palette.setBrush(QPalette::Highlight, Qt::darkGreen);
    setTexture(palette, QPalette::Button, buttonImage);
    setTexture(palette, QPalette::Mid, midImage);
    setTexture(palette, QPalette::Window, backgroundImage);

    // Taken after setTexture(), so this brush carries the wood texture, with a colour of half the
    // brightness. The disabled group has to be written last as well, because setTexture() fills
    // every group and would overwrite it.
    QBrush brush = palette.window();
    brush.setColor(brush.color().darker(200));
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, brush);
    palette.setBrush(QPalette::Disabled, QPalette::Text, brush);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, brush);
    palette.setBrush(QPalette::Disabled, QPalette::Base, brush);
    palette.setBrush(QPalette::Disabled, QPalette::Button, brush);
    palette.setBrush(QPalette::Disabled, QPalette::Mid, brush);
}

void NorwegianWoodStyle::setTexture(QPalette& palette, QPalette::ColorRole role, const QPixmap& pixmap)
{
    for (int i = 0; i < QPalette::NColorGroups; ++i) {
        const auto group = QPalette::ColorGroup(i);
        // The brush keeps the role's own colour next to the texture, so code that asks the palette
        // for a plain colour still gets a fitting one.
        QBrush brush(palette.color(group, role), pixmap);
        palette.setBrush(group, role, brush);
    }
}

void NorwegianWoodStyle::polish(QWidget* widget)
{
    // With this attribute Qt repaints the widget when the mouse enters or leaves, which
    // drawCommandPanel() needs for its hover shading.
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QComboBox*>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
    QProxyStyle::polish(widget);
}

void NorwegianWoodStyle::unpolish(QWidget* widget)
{
    // Mirrors polish(), so that the attribute does not stay behind when another style takes over.
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QComboBox*>(widget))
        widget->setAttribute(Qt::WA_Hover, false);
    QProxyStyle::unpolish(widget);
}

int NorwegianWoodStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const
{
    switch (metric) {
    case PM_ComboBoxFrameWidth:
        return 8;
    case PM_ScrollBarExtent:
        // Relative to the base style, so the scroll bar is 4 pixels wider than whatever that style
        // returns.
        return QProxyStyle::pixelMetric(metric, option, widget) + 4;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int NorwegianWoodStyle::styleHint(StyleHint hint, const QStyleOption* option,
                                  const QWidget* widget, QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_DitherDisabledText:
        return int(false);
    case SH_EtchDisabledText:
        return int(true);
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void NorwegianWoodStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const
{
    if (element == PE_PanelButtonCommand) {
        drawCommandPanel(option, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void NorwegianWoodStyle::drawControl(ControlElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const
{
    if (element == CE_PushButtonLabel) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // The option is const and belongs to the caller, so the label colour is changed in a
            // copy.
            QStyleOptionButton copy(*button);
            // Pressed or checked buttons have a darker background and get the bright text colour.
            // Disabled ones keep their own colour even when checked.
            if (copy.palette.currentColorGroup() != QPalette::Disabled
                && (copy.state & (State_Sunken | State_On))) {
                copy.palette.setBrush(QPalette::ButtonText, copy.palette.brightText());
            }
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void NorwegianWoodStyle::drawCommandPanel(const QStyleOption* option, QPainter* painter) const
{
    // Under the mouse the light rim gets stronger (alpha 127 to 191) and the dark rim weaker (127
    // to 63).
    const int delta = (option->state & State_MouseOver) ? 64 : 0;
    const QColor slightlyOpaqueBlack(0, 0, 0, 63);
    const QColor semiTransparentWhite(255, 255, 255, 127 + delta);
    const QColor semiTransparentBlack(0, 0, 0, 127 - delta);

    const int x = option->rect.x();
    const int y = option->rect.y();
    const int width = option->rect.width();
    const int height = option->rect.height();
    const QPainterPath path = roundRectPath(option->rect);
    const int radius = qMin(width, height) / 2;
    const bool sunkenOrOn = option->state & (State_Sunken | State_On);

    QBrush brush;
    bool darker = false;
    const auto* buttonOption = qstyleoption_cast<const QStyleOptionButton*>(option);
    // A flat button blends in with the window texture and is darkened only while pressed or
    // checked. Otherwise pressed and checked buttons use the mid texture, and one that is checked
    // but not pressed gets an extra dark layer, so the two states can be told apart.
    if (buttonOption && (buttonOption->features & QStyleOptionButton::Flat)) {
        brush = option->palette.window();
        darker = sunkenOrOn;
    } else if (sunkenOrOn) {
        brush = option->palette.mid();
        darker = (option->state & State_On) && !(option->state & State_Sunken);
    } else {
        brush = option->palette.button();
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(path, brush);
    if (darker)
        painter->fillPath(path, slightlyOpaqueBlack);

    // The rim grows with the button: at 120 x 30 the radius is 15 and the pen 5 wide. Clipping to
    // the path later hides the outer half of the stroke.
    const int penWidth = radius < 10 ? 3 : (radius < 20 ? 5 : 7);
    QPen topPen(semiTransparentWhite, penWidth);
    QPen bottomPen(semiTransparentBlack, penWidth);
    // Swapping light and shadow makes the button look pushed in.
    if (sunkenOrOn)
        qSwap(topPen, bottomPen);

    int x1 = x;
    int x2 = x + radius;
    int x3 = x + width - radius;
    int x4 = x + width;
    // Mirrors the corners for right-to-left layouts, so the light falls from the other side.
    if (option->direction == Qt::RightToLeft) {
        qSwap(x1, x4);
        qSwap(x2, x3);
    }

    // Covers the upper left part of the button. For 120 x 30 at the origin the points are (0,0),
    // (120,0), (105,15), (15,15) and (0,30), so the border between light and dark runs from the
    // top right to the bottom left corner.
    QPolygon topHalf;
    topHalf << QPoint(x1, y) << QPoint(x4, y) << QPoint(x3, y + radius)
            << QPoint(x2, y + height - radius) << QPoint(x1, y + height);
    painter->setClipPath(path);
    painter->setClipRegion(QRegion(topHalf), Qt::IntersectClip);
    painter->setPen(topPen);
    painter->drawPath(path);

    QPolygon bottomHalf = topHalf;
    // Only the first point moves, to the opposite corner. The other four are shared, so the two
    // areas meet along the same line.
    bottomHalf[0] = QPoint(x4, y + height);
    // setClipPath() replaces the previous clip, so the second half starts afresh instead of being
    // cut down by the first.
    painter->setClipPath(path);
    painter->setClipRegion(QRegion(bottomHalf), Qt::IntersectClip);
    painter->setPen(bottomPen);
    painter->drawPath(path);

    // The thin outline is drawn last and without a clip, so it lies over both rims at full width.
    painter->setClipping(false);
    painter->setPen(option->palette.windowText().color());
    painter->drawPath(path);
    painter->restore();
}

QPainterPath NorwegianWoodStyle::roundRectPath(const QRect& rect)
{
    // Half the shorter side, so the short ends become semicircles: 120 x 30 gives a radius of 15.
    const int radius = qMin(rect.width(), rect.height()) / 2;
    const int diam = 2 * radius;
    int x1, y1, x2, y2;
    // getCoords() returns inclusive corners: a rectangle 120 wide at x 0 has x2 = 119, which keeps
    // the path inside the rectangle.
    rect.getCoords(&x1, &y1, &x2, &y2);

    QPainterPath path;
    // Starts at the right end of the top right arc and runs counter-clockwise, the direction of
    // arcTo()'s positive angles. arcTo() joins the current point to the start of its arc with a
    // line, which gives the bottom side, and closeSubpath() adds the right one. Reordering the
    // corners would draw lines across the shape.
    path.moveTo(x2, y1 + radius);
    path.arcTo(QRect(x2 - diam, y1, diam, diam), 0.0, +90.0);
    path.lineTo(x1 + radius, y1);
    path.arcTo(QRect(x1, y1, diam, diam), 90.0, +90.0);
    path.lineTo(x1, y2 - radius);
    path.arcTo(QRect(x1, y2 - diam, diam, diam), 180.0, +90.0);
    path.lineTo(x1 + radius, y2);
    path.arcTo(QRect(x2 - diam, y2 - diam, diam, diam), 270.0, +90.0);
    path.closeSubpath();
    return path;
}
