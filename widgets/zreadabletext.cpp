/*
 * Chooses text colours by measured contrast. A background style fragment is first reduced to one
 * ground colour, read from its picture or its colour rule, and on() then picks the dark or the
 * light ink for it. An invalid QColor means the ground is unknown, and the functions that build
 * text or rules then leave the ink out.
 */
#include "zreadabletext.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QWidget>
#include <QtMath>

namespace {

const QColor kDarkText(0x20, 0x24, 0x2b);
const QColor kLightText(0xf2, 0xf4, 0xf7);
// A picture larger than this is not read to find its colour.
const qint64 kMaxPictureBytes = 16 * 1024 * 1024;

// The channels are made linear before weighting. The weights add up to 1, so black gives 0 and
// white gives 1; alpha plays no part.
qreal luminance(const QColor& color)
{
    auto channel = [](qreal c) { return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor meanColor(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxPictureBytes)
        return QColor();
    QImageReader reader(path);
    // size() comes without decoding the picture, so an oversized one is turned away before read()
    // allocates it. A format that cannot tell its size gives an invalid one and goes on to read().
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 8192 || size.height() > 8192))
        return QColor();
    const QImage picture = reader.read();
    if (picture.isNull())
        return QColor();
    // Smooth scaling to a single pixel does the averaging. QColor built from a QRgb drops the
    // alpha, so the mean is opaque.
    const QImage dot = picture.convertToFormat(QImage::Format_ARGB32)
                           .scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QColor(dot.pixel(0, 0));
}

} // namespace

qreal ZReadableText::contrast(const QColor& a, const QColor& b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // The 0.05 keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21, equal colours
    // give 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor ZReadableText::on(const QColor& ground)
{
    // A tie goes to the dark ink.
    return contrast(kDarkText, ground) >= contrast(kLightText, ground) ? kDarkText : kLightText;
}

QColor ZReadableText::stateColor(bool good, const QColor& ground)
{
    // Most colourful first; the darkest and the lightest serve grounds
    // where nothing brighter reads.
    static const char* const greens[] = {"#1a7f37", "#8fdc8f", "#116329", "#b8f0b8", "#0a4a1c", "#06300f"};
    static const char* const reds[] = {"#c62828", "#ffa8a0", "#a01c1c", "#ffd0cc", "#7a1010", "#4d0808"};
    const char* const* shades = good ? greens : reds;
    QColor best;
    qreal bestRatio = 0;
    // The bound has to match the length of both shade tables.
    for (int i = 0; i < 6; ++i) {
        const QColor shade(QLatin1String(shades[i]));
        const qreal ratio = contrast(shade, ground);
        if (ratio >= 4.5)
            return shade;
        if (ratio > bestRatio) {
            bestRatio = ratio;
            best = shade;
        }
    }
    return best;
}

QColor ZReadableText::groundBehind(const QWidget* widget)
{
    for (const QWidget* each = widget; each; each = each->parentWidget()) {
        const QColor color = each->palette().color(each->backgroundRole());
        // A widget under a style sheet paints its ground only when a rule
        // gave it one; a sheet's rule that leaves it transparent leaves the
        // palette it had (a wizard's page frame keeps its light grey).
        const bool styled = each->testAttribute(Qt::WA_StyledBackground)
                            && each->palette().isBrushSet(QPalette::Active, each->backgroundRole());
        const bool paints = each->isWindow() || each->autoFillBackground() || styled;
        // A ground that is partly transparent is passed over, because the colour of a parent shows
        // through it.
        if (paints && color.alpha() == 255)
            return color;
    }
    return widget ? widget->palette().color(QPalette::Window) : QColor();
}

QColor ZReadableText::groundOf(const QString& style)
{
    static const QRegularExpression colorRule(QStringLiteral("background-color\\s*:\\s*([^;]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression imageRule(QStringLiteral("background-image\\s*:\\s*url\\(\\s*([^)]*?)\\s*\\)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The picture is tried before the colour, as it is painted over it. When it cannot be read,
    // the colour rule still gives an answer.
    const QRegularExpressionMatch image = imageRule.match(style);
    if (image.hasMatch()) {
        QString path = image.captured(1);
        if (path.size() >= 2 && (path.startsWith(QLatin1Char('"')) || path.startsWith(QLatin1Char('\''))))
            path = path.mid(1, path.size() - 2);
        const QColor mean = meanColor(path);
        if (mean.isValid())
            return mean;
    }
    const QRegularExpressionMatch color = colorRule.match(style);
    if (color.hasMatch()) {
        const QColor named(color.captured(1).trimmed());
        if (named.isValid())
            return named;
    }
    return QColor();
}

QString ZReadableText::colorRule(const QString& style)
{
    const QColor ground = groundOf(style);
    if (!ground.isValid())
        return QString();
    return QStringLiteral("color: %1;").arg(on(ground).name());
}

QString ZReadableText::sampleHtml(const QString& color, const QString& text, int pointSize)
{
    const QColor ground(color.trimmed());
    const QString ink = ground.isValid() ? QStringLiteral("COLOR:%1;").arg(on(ground).name()) : QString();
    // The four-argument arg() fills the markers in one pass, so a "%2" typed in text stays as it
    // is; chained calls would replace it.
    return QStringLiteral("<font style='FONT-SIZE:%1pt;BACKGROUND-COLOR:%2;%3'>%4</font>")
        .arg(QString::number(pointSize), color.toHtmlEscaped(), ink, text.toHtmlEscaped());
}
