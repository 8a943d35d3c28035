#ifndef ZSTYLEMAP_H
#define ZSTYLEMAP_H

#include "tolvarnotecore_global.h"

#include <QString>
#include <QVariantMap>

class ZNoteStore;

// The display style of a note, category or tag is a map of style keys to
// values, kept in the entity's "style" column as one JSON object. These are
// the operations the entities share on their maps.
class TOLVARNOTECORE_EXPORT ZStyleMap
{
public:
    // Empty text for an empty map, else the map as one JSON object.
    static QString toText(const QVariantMap& style);
    // Empty text keeps the map; otherwise the parsed object replaces it, and
    // text that is not a JSON object leaves an empty map.
    static void fromText(QVariantMap& style, const QString& text);
    // The map's value of key as text; a key missing from the map falls back
    // to the store's setting of the same name (empty text without a store).
    static QString value(const QVariantMap& style, const QString& key, ZNoteStore* store);
};

#endif
