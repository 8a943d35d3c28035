#ifndef ZEXACTVARIANT_H
#define ZEXACTVARIANT_H

#include "tolvarnotegui_global.h"

#include <QMetaType>
#include <QVariant>

// Qt converts a variant holding a pointer to one QObject class into a pointer
// to any of its bases, so a "ZNote*" value would read as a "ZThing*". Item
// roles, tab metadata and messages decide by the type they carry: a pointer
// is taken out only when the value's registered type is exactly T*.
template <class T>
T* zExactPointer(const QVariant& value)
{
    if (value.userType() != qMetaTypeId<T*>())
        return nullptr;
    return *static_cast<T* const*>(value.constData());
}

// Whether the value holds a pointer of exactly the type T* (null or not).
template <class T>
bool zHoldsExactPointer(const QVariant& value)
{
    return value.userType() == qMetaTypeId<T*>();
}

// Registers the pointer types the GUI carries in variants under their names
// ("ZNote*", "ZNoteCategory*", "ZNoteTag*", "ZTagItem*", "ZThing*",
// "ZNoteStore*", "ZNoteTemplate*", "ZCommandParam*", "ZTabMetaData*", "ZDateItem*"), so that they can also be found by
// name. Safe to call any number of times; the library calls it when loaded.
TOLVARNOTEGUI_EXPORT void zRegisterGuiMetaTypes();

#endif
