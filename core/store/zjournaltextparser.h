#ifndef ZJOURNALTEXTPARSER_H
#define ZJOURNALTEXTPARSER_H

#include "tolvarnotecore_global.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// Reads one text of the change journal, as the store's triggers write it, in
// one of two forms:
//   values form      "(a,[b],c) values ('x',NULL,12)" (optionally led by blanks)
//   assignment form  "a='x',b=NULL,c=1.5"
// Values are the literals of SQLite's quote(): NULL, integers, reals, text in
// single quotes with inner quotes doubled, and X'..' blobs. Anything else
// fails the whole text. A journal text comes from a patch, outside input: it
// is only ever read this way, never executed.
class TOLVARNOTECORE_EXPORT ZJournalTextParser
{
public:
    // Columns and values of one journal text.
    struct Values
    {
        QStringList columns;
        QVariantList values;

        // The position of column (in any case); -1 when it is not there.
        int indexOf(const QString& column) const;
    };

    explicit ZJournalTextParser(const QString& text) : m_text(text) {}

    bool parseValuesForm(Values& out);
    bool parseAssignmentForm(Values& out);

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    void skipSpaces();
    bool take(QChar c);
    // "(item, item, ...)" at the current position; parseItem reads one item.
    template <typename ParseItem>
    bool parseList(ParseItem parseItem);
    static bool isNameChar(QChar c);
    bool takeWord(QLatin1String word);
    // A plain name or a name in square brackets.
    bool parseName(QString& name);
    bool parseLiteral(QVariant& value);
    bool parseText(QVariant& value);
    bool parseBlob(QVariant& value);
    bool parseNumber(QVariant& value);

    const QString m_text;
    int m_pos = 0;
};

#endif
