/*
 * Turns CJK characters into pinyin initials: getPinyin walks a text and asks get_pinyin about each
 * character in range, which does a binary search by UTF-8 bytes in a fixed table.
 */
#include "zpinyin.h"

#include <cstring>

namespace {

const ushort kFirst = 0x4E00;
const ushort kLast = 0x9FA5;

// Entry i: UTF-8 bytes of U+4E00 + i, the initial letter, a zero byte.
const char kPinyinTable[][5] = {
#include "zpinyintable.inc"
};

const int kEntries = int(sizeof(kPinyinTable) / sizeof(kPinyinTable[0]));
static_assert(sizeof(kPinyinTable) / sizeof(kPinyinTable[0]) == kLast - kFirst + 1,
              "one entry per character of the range");

bool inRange(QChar c)
{
    return c.unicode() >= kFirst && c.unicode() <= kLast;
}

} // namespace

const char* get_pinyin(const char* str)
{
    if (!str)
        return nullptr;
    int low = 0;
    int high = kEntries - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        // Characters of the range take three UTF-8 bytes each, and byte order matches code point
        // order, so a table in code point order can be halved.
        const int cmp = std::strncmp(str, kPinyinTable[mid], 3);
        // Skips the three character bytes; the result points into the static table and must not be
        // freed.
        if (cmp == 0)
            return kPinyinTable[mid] + 3;
        if (cmp < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

QString getPinyin(const QString& text)
{
    if (text.isEmpty())
        return QString();
    bool any = false;
    for (const QChar c : text) {
        if (inRange(c)) {
            any = true;
            break;
        }
    }
    if (!any)
        return text;

    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!inRange(c)) {
            result.append(c);
            continue;
        }
        // The temporary bytes outlive the call, and letter points into the table, not into them.
        const char* letter = get_pinyin(QString(c).toUtf8().constData());
        if (letter)
            result.append(QLatin1String(letter));
    }
    return result;
}
