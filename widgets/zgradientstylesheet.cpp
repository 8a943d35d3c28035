/*
 * Writes a QGradient as one of Qt's style sheet gradient functions, with the gradient's type
 * choosing the function and stopsText supplying the shared tail. The coordinate mode is not
 * written and the coordinates go out unscaled, so callers should pass geometry in the 0 to 1 range
 * of the widget's box.
 */
#include "zgradientstylesheet.h"

#include <QStringList>

namespace {
// Six significant digits without trailing zeros: 0.5 stays "0.5" and a third becomes "0.333333".
// The decimal sign is a point in any locale, so it cannot clash with the commas between arguments.
QString num(qreal value)
{
    return QString::number(value, 'g', 6);
}

QString spreadText(QGradient::Spread spread)
{
    switch (spread) {
    case QGradient::ReflectSpread:
        return QStringLiteral("reflect");
    case QGradient::RepeatSpread:
        return QStringLiteral("repeat");
    default:
        return QStringLiteral("pad");
    }
}

QString stopsText(const QGradientStops& stops)
{
    QStringList parts;
    for (const QGradientStop& stop : stops) {
        const QColor& c = stop.second;
        // Opaque red at the start becomes "stop:0 rgba(255, 0, 0, 255)"; alpha is on the 0 to 255
        // scale like the colours.
        parts.append(QStringLiteral("stop:%1 rgba(%2, %3, %4, %5)")
                         .arg(num(stop.first))
                         .arg(c.red())
                         .arg(c.green())
                         .arg(c.blue())
                         .arg(c.alpha()));
    }
    return parts.join(QStringLiteral(", "));
}
}

QString zGradientStyleSheet(const QGradient& gradient)
{
    // A gradient without stops of its own reports black to white here, so the text still has
    // stops.
    const QString stops = stopsText(gradient.stops());
    switch (gradient.type()) {
    case QGradient::LinearGradient: {
        // The cast must match the type tested by the switch, because the accessors read geometry
        // kept in the base QGradient.
        const auto& g = static_cast<const QLinearGradient&>(gradient);
        return QStringLiteral("qlineargradient(spread:%1, x1:%2, y1:%3, x2:%4, y2:%5, %6)")
            .arg(spreadText(g.spread()), num(g.start().x()), num(g.start().y()),
                 num(g.finalStop().x()), num(g.finalStop().y()), stops);
    }
    case QGradient::RadialGradient: {
        const auto& g = static_cast<const QRadialGradient&>(gradient);
        return QStringLiteral("qradialgradient(spread:%1, cx:%2, cy:%3, radius:%4, fx:%5, fy:%6, %7)")
            .arg(spreadText(g.spread()), num(g.center().x()), num(g.center().y()),
                 num(g.radius()), num(g.focalPoint().x()), num(g.focalPoint().y()), stops);
    }
    case QGradient::ConicalGradient: {
        const auto& g = static_cast<const QConicalGradient&>(gradient);
        // A conical gradient goes all the way round its centre, so no spread is written.
        return QStringLiteral("qconicalgradient(cx:%1, cy:%2, angle:%3, %4)")
            .arg(num(g.center().x()), num(g.center().y()), num(g.angle()), stops);
    }
    // QGradient::NoGradient has no style sheet form and yields an empty string.
    default:
        return QString();
    }
}
