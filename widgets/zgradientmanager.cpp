/*
 * Keeps named gradients in insertion order and can fill itself from XML. restoreState parses into
 * a local list and passes it to addGradient only once the text has been read to its end without
 * error, so a failed read leaves the stored gradients alone. addGradient keeps names unique, which
 * is why indexOf can stop at its first match and why a name is enough to look up or remove an
 * entry.
 */
#include "zgradientmanager.h"

#include "zlog.h"

#include <QXmlStreamReader>

namespace {
// The fallback covers a missing attribute as well as text that is not a number, since both leave
// ok false.
qreal attr(const QXmlStreamAttributes& a, const char* name, qreal fallback = 0)
{
    const QStringRef value = a.value(QLatin1String(name));
    bool ok = false;
    const qreal number = value.toDouble(&ok);
    return ok ? number : fallback;
}

QGradient::Spread spreadOf(const QStringRef& text)
{
    if (text == QLatin1String("ReflectSpread"))
        return QGradient::ReflectSpread;
    if (text == QLatin1String("RepeatSpread"))
        return QGradient::RepeatSpread;
    return QGradient::PadSpread;
}

QGradient::CoordinateMode coordinateModeOf(const QStringRef& text)
{
    if (text == QLatin1String("LogicalMode"))
        return QGradient::LogicalMode;
    if (text == QLatin1String("ObjectBoundingMode"))
        return QGradient::ObjectBoundingMode;
    return QGradient::StretchToDeviceMode;
}

QGradient gradientOf(const QXmlStreamAttributes& a)
{
    const QStringRef type = a.value(QLatin1String("type"));
    QGradient gradient;
    // QGradient itself stores the type and geometry, so assigning a subclass object to the plain
    // base value keeps both.
    if (type == QLatin1String("RadialGradient")) {
        gradient = QRadialGradient(attr(a, "centerX", 0.5), attr(a, "centerY", 0.5),
                                   attr(a, "radius", 0.5), attr(a, "focalX", 0.5),
                                   attr(a, "focalY", 0.5));
    } else if (type == QLatin1String("ConicalGradient")) {
        gradient = QConicalGradient(attr(a, "centerX", 0.5), attr(a, "centerY", 0.5),
                                    attr(a, "angle"));
    } else {
        // A missing or unknown type also ends here. Without coordinates the line runs from (0, 0)
        // to (1, 0), left to right.
        gradient = QLinearGradient(attr(a, "startX"), attr(a, "startY"), attr(a, "endX", 1),
                                   attr(a, "endY"));
    }
    gradient.setSpread(spreadOf(a.value(QLatin1String("spread"))));
    gradient.setCoordinateMode(coordinateModeOf(a.value(QLatin1String("coordinateMode"))));
    return gradient;
}
}

ZGradientManager::ZGradientManager(QObject* parent)
    : QObject(parent)
{
}

// Appends to the gradients already held; it does not replace them.
bool ZGradientManager::restoreState(const QString& xml)
{
    QXmlStreamReader reader(xml);
    QVector<QPair<QString, QGradient>> found;
    QString name;
    QGradient gradient;
    QGradientStops stops;
    qreal position = 0;
    bool inGradient = false;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QStringRef tag = reader.name();
            const QXmlStreamAttributes a = reader.attributes();
            if (tag == QLatin1String("gradients")) {
                sawRoot = true;
            } else if (tag == QLatin1String("gradient")) {
                name = a.value(QLatin1String("name")).toString();
                // Start afresh so that stops of the previous gradient do not carry over; an
                // element without gradientData ends up as a linear gradient.
                gradient = QLinearGradient();
                stops.clear();
                inGradient = true;
            } else if (tag == QLatin1String("gradientData") && inGradient) {
                // This replaces the whole gradient value, so the stops are collected separately
                // and set at the closing tag.
                gradient = gradientOf(a);
            } else if (tag == QLatin1String("stopData")) {
                // The position is held until the nested colorData arrives. For example, position
                // 0.5 followed by r 255 alone gives the stop (0.5, opaque red), as missing green
                // and blue are 0 and missing alpha is 255.
                position = attr(a, "position");
            } else if (tag == QLatin1String("colorData")) {
                stops.append(qMakePair(position,
                                       QColor(int(attr(a, "r")), int(attr(a, "g")),
                                              int(attr(a, "b")), int(attr(a, "a", 255)))));
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("gradient")) {
            gradient.setStops(stops);
            found.append(qMakePair(name, gradient));
            inGradient = false;
        }
    }
    // Truncated text ends with a reader error, and well-formed XML without a gradients element
    // fails on sawRoot. An empty gradients element is accepted and adds nothing.
    if (reader.hasError() || !sawRoot) {
        ZLOG_WARN() << "gradients not read:" << reader.errorString();
        return false;
    }
    // Going through addGradient renames duplicates, within the document or against stored entries,
    // and announces each gradient.
    for (const auto& entry : found)
        addGradient(entry.first, entry.second);
    return true;
}

QString ZGradientManager::addGradient(const QString& name, const QGradient& gradient)
{
    QString unique = name;
    // The number is put after the original name, not after the last attempt: with "Blue" taken the
    // next is "Blue2", then "Blue3", never "Blue23".
    for (int i = 2; indexOf(unique) >= 0; ++i)
        unique = name + QString::number(i);
    m_gradients.append(qMakePair(unique, gradient));
    // Emitted after the append, so a listener can already look the gradient up. It carries the
    // name really used, which may differ from the one passed in.
    emit gradientAdded(unique, gradient);
    return unique;
}

void ZGradientManager::removeGradient(const QString& name)
{
    const int i = indexOf(name);
    // An unknown name is ignored and no signal is sent.
    if (i < 0)
        return;
    m_gradients.remove(i);
    emit gradientRemoved(name);
}

void ZGradientManager::clear()
{
    while (!m_gradients.isEmpty())
        removeGradient(m_gradients.last().first);
}

QStringList ZGradientManager::gradientNames() const
{
    QStringList names;
    for (const auto& entry : m_gradients)
        names.append(entry.first);
    return names;
}

QGradient ZGradientManager::gradient(const QString& name) const
{
    const int i = indexOf(name);
    // The fallback cannot be told from a stored linear gradient by its type; a caller that needs
    // to know must check gradientNames.
    return i < 0 ? QGradient(QLinearGradient()) : m_gradients.at(i).second;
}

int ZGradientManager::indexOf(const QString& name) const
{
    for (int i = 0; i < m_gradients.size(); ++i) {
        if (m_gradients.at(i).first == name)
            return i;
    }
    return -1;
}
