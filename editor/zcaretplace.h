#ifndef ZCARETPLACE_H
#define ZCARETPLACE_H

#include "tolvareditor_global.h"

#include <QString>
#include <QVariantMap>

// Where a caret stood in the text of a note, told by its offset and the words
// on either side of it, so that it can be put back by the same words once
// the note is loaded again with other edits in it (another editor wrote it):
// text added or taken away elsewhere does not move it off its words.
class TOLVAREDITOR_EXPORT ZCaretPlace
{
public:
    // Characters kept on each side.
    static const int ContextLength = 24;

    ZCaretPlace() = default;
    ZCaretPlace(const QString& text, int offset);

    bool isValid() const { return m_offset >= 0; }
    int offset() const { return m_offset; }
    // Whether the words on both sides of offset in text are the ones the
    // caret stood between.
    bool matchesAt(const QString& text, int offset) const;
    // Where the caret goes in text: between the same words, else after the
    // words before it, else before the words after it (each time at the
    // place nearest to where it stood); else where it stood, at most at the
    // end of the text.
    int offsetIn(const QString& text) const;

    QVariantMap toVariant() const;
    static ZCaretPlace fromVariant(const QVariant& value);

private:
    // The place of needle in text nearest to near (plus shift); -1 when
    // there is none.
    static int nearest(const QString& text, const QString& needle, int near, int shift);

    int m_offset = -1;
    QString m_before;
    QString m_after;
};

#endif
