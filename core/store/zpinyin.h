#ifndef ZPINYIN_H
#define ZPINYIN_H

#include "tolvarnotecore_global.h"

#include <QString>

// Pinyin initials of the CJK characters U+4E00..U+9FA5: the sort and search
// key (nameabbr) of categories and tags.

// The initial of the character whose UTF-8 bytes start str, as a one-letter
// zero-terminated text; null for a null str or a character outside the table.
TOLVARNOTECORE_EXPORT const char* get_pinyin(const char* str);

// text with every character of the range replaced by its initial; other
// characters stay in place. A text without such characters comes back as is.
TOLVARNOTECORE_EXPORT QString getPinyin(const QString& text);

#endif
