/*
 * Settles a field changed on two sides by comparing each with their common base; a conflict goes
 * to mine, for styles key by key.
 */
#include "znotefields.h"

#include "zstylemap.h"

#include <QSet>
#include <QVariantMap>

QString ZNoteFields::merged(const QString& base, const QString& mine, const QString& row)
{
    return mine != base ? mine : row;
}

QString ZNoteFields::mergedStyle(const QString& base, const QString& mine, const QString& row)
{
    if (mine == base)
        return row;
    QVariantMap baseMap;
    QVariantMap mineMap;
    QVariantMap rowMap;
    ZStyleMap::fromText(baseMap, base);
    ZStyleMap::fromText(mineMap, mine);
    ZStyleMap::fromText(rowMap, row);
    // Starting from the row keeps what only the row changed: base a=1, mine a=2 and row a=1, b=3
    // give a=2, b=3.
    QVariantMap result = rowMap;
    QSet<QString> keys;
    for (const QString& key : baseMap.keys())
        keys.insert(key);
    for (const QString& key : mineMap.keys())
        keys.insert(key);
    for (const QString& key : qAsConst(keys)) {
        const bool inBase = baseMap.contains(key);
        const bool inMine = mineMap.contains(key);
        if (inBase == inMine && (!inMine || baseMap.value(key) == mineMap.value(key)))
            continue;
        if (inMine)
            result.insert(key, mineMap.value(key));
        else
            result.remove(key);
    }
    return result == rowMap ? row : ZStyleMap::toText(result);
}
