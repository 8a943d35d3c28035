#include "zstylemap.h"

#include "zjsonparser.h"
#include "znotestore.h"

QString ZStyleMap::toText(const QVariantMap& style)
{
    if (style.isEmpty())
        return QString();
    const QByteArray json = ZJsonParser::serialize(style);
    // Up to the first zero byte, as the column has always held it.
    return QString::fromUtf8(json.constData());
}

void ZStyleMap::fromText(QVariantMap& style, const QString& text)
{
    if (text.isEmpty())
        return;
    bool ok = false;
    const QVariant parsed = ZJsonParser::parse(text, ok);
    if (ok && parsed.type() == QVariant::Map)
        style = parsed.toMap();
    else
        style.clear();
}

QString ZStyleMap::value(const QVariantMap& style, const QString& key, ZNoteStore* store)
{
    const auto it = style.constFind(key);
    if (it != style.constEnd())
        return it.value().toString();
    return store ? store->getSetting(key) : QString();
}
