#ifndef ZALPHANUMCOMPARER_H
#define ZALPHANUMCOMPARER_H

#include "tolvarnotewidget_global.h"

#include <QString>

// Natural order of texts that carry numbers: "note 2" before "note 10".
// Runs of digits compare by value, digits sort before every other
// character, other characters compare by code (no case folding).
class TOLVARNOTEWIDGET_EXPORT ZAlphanumComparer
{
public:
    // With `reverse` false: true when a sorts strictly before b.
    // With `reverse` true: true when a sorts strictly after b.
    static bool sort(const QString& a, const QString& b, bool reverse);
};

#endif
