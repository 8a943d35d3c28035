/*
 * Remembers a caret as an offset plus the text around it, and finds that spot again in changed
 * text. offsetIn() tries the old offset first, then searches through nearest() with less and less
 * context, and falls back to the old offset cut to the text's length. The variant form carries the
 * same three values, so a place can be stored and rebuilt.
 */
#include "zcaretplace.h"

#include <QtGlobal>

ZCaretPlace::ZCaretPlace(const QString& text, int offset)
{
    // The offset is clamped, so a place built here is valid even from a negative offset; near
    // either end of the text the kept context is shorter.
    m_offset = qBound(0, offset, int(text.size()));
    const int start = qMax(0, m_offset - ContextLength);
    m_before = text.mid(start, m_offset - start);
    m_after = text.mid(m_offset, ContextLength);
}

bool ZCaretPlace::matchesAt(const QString& text, int offset) const
{
    if (!isValid() || offset < 0 || offset > text.size())
        return false;
    // The size check comes first so that the left slice never starts below zero.
    return offset >= m_before.size() && text.midRef(offset - m_before.size(), m_before.size()) == m_before
           && text.midRef(offset, m_after.size()) == m_after;
}

int ZCaretPlace::nearest(const QString& text, const QString& needle, int near, int shift)
{
    int best = -1;
    // Searching on from at + 1 also finds overlapping matches.
    for (int at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        const int place = at + shift;
        if (best < 0 || qAbs(place - near) < qAbs(best - near))
            best = place;
        // Matches come in rising order, so once one lies past near, later ones are farther off.
        // With near 10 and places 4, 13 and 30, 13 wins (3 against 6) and 30 is not looked at.
        if (place > near)
            break;
    }
    return best;
}

int ZCaretPlace::offsetIn(const QString& text) const
{
    if (!isValid())
        return -1;
    if (matchesAt(text, m_offset))
        return m_offset;
    // Empty words say nothing about where the caret stood (a caret at the
    // start or the end of the text keeps to it by the other side).
    if (!m_before.isEmpty() || !m_after.isEmpty()) {
        // The match starts at m_before, so its length is added to reach the caret between the two
        // halves.
        int place = nearest(text, m_before + m_after, m_offset, m_before.size());
        if (place < 0 && !m_before.isEmpty())
            place = nearest(text, m_before, m_offset, m_before.size());
        if (place < 0 && !m_after.isEmpty())
            place = nearest(text, m_after, m_offset, 0);
        if (place >= 0)
            return place;
    }
    return qMin(m_offset, int(text.size()));
}

QVariantMap ZCaretPlace::toVariant() const
{
    return {{QStringLiteral("offset"), m_offset},
            {QStringLiteral("before"), m_before},
            {QStringLiteral("after"), m_after}};
}

ZCaretPlace ZCaretPlace::fromVariant(const QVariant& value)
{
    const QVariantMap map = value.toMap();
    ZCaretPlace place;
    // Without an offset the default -1 stays, which makes the place invalid and offsetIn() return
    // -1.
    if (!map.contains(QStringLiteral("offset")))
        return place;
    place.m_offset = map.value(QStringLiteral("offset")).toInt();
    place.m_before = map.value(QStringLiteral("before")).toString();
    place.m_after = map.value(QStringLiteral("after")).toString();
    return place;
}
