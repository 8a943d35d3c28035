#ifndef ZNOTEFIELDS_H
#define ZNOTEFIELDS_H

#include "tolvarnotecore_global.h"

#include <QString>

// The fields of a note's row that its saves write and its object caches:
// the title, the style map (as the row's text), the preview digest and, for
// a note kept in its row, the body.
//
// A save is field-wise: a field counts as changed on one side when that
// side's value differs from the base, the value both sides last agreed on.
struct TOLVARNOTECORE_EXPORT ZNoteFields
{
    QString title;
    QString style;
    QString digest;
    QString content;

    // Mine where mine changed against base, else the row's.
    static QString merged(const QString& base, const QString& mine, const QString& row);
    // The style maps the same way, key by key: a key mine set, changed or
    // dropped takes mine's value, every other key keeps the row's. The row's
    // own text when that is what comes out.
    static QString mergedStyle(const QString& base, const QString& mine, const QString& row);
};

#endif
