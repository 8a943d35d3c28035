/*
 * Reads a journal text from left to right with a single position, m_pos, which each step moves
 * past what it took. Both public methods reset the position and the output first, so one parser
 * can be asked for either form, and more than once. A column and its value end up at the same
 * index of the two lists. A failing step ends the whole parse and may leave the output partly
 * filled, so a caller must not use it after false.
 */
#include "zjournaltextparser.h"

#include <QRegularExpression>

#include <cctype>

int ZJournalTextParser::Values::indexOf(const QString& column) const
{
    // A column listed twice is found at its first place.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ZJournalTextParser::parseValuesForm(Values& out)
{
    m_pos = 0;
    out = Values();
    skipSpaces();
    const bool namesRead = parseList([&] {
        QString name;
        if (!parseName(name))
            return false;
        out.columns << name;
        return true;
    });
    if (!namesRead)
        return false;
    skipSpaces();
    if (!takeWord(QLatin1String("values")))
        return false;
    skipSpaces();
    const bool valuesRead = parseList([&] {
        QVariant value;
        if (!parseLiteral(value))
            return false;
        out.values << value;
        return true;
    });
    if (!valuesRead)
        return false;
    skipSpaces();
    // The lists were read independently, so their lengths are compared here: "(a,b) values (1)"
    // reads well up to this point and is refused. Text left after the closing bracket fails too.
    return atEnd() && out.columns.size() == out.values.size();
}

bool ZJournalTextParser::parseAssignmentForm(Values& out)
{
    m_pos = 0;
    out = Values();
    for (;;) {
        QString name;
        QVariant value;
        if (!parseName(name))
            return false;
        skipSpaces();
        if (!take(QLatin1Char('=')) || !parseLiteral(value))
            return false;
        out.columns << name;
        out.values << value;
        skipSpaces();
        // The text may end only after a full pair: an empty text fails in parseName(), and "a=1,"
        // fails there on the next round.
        if (atEnd())
            return true;
        if (!take(QLatin1Char(',')))
            return false;
    }
}

void ZJournalTextParser::skipSpaces()
{
    while (!atEnd() && m_text.at(m_pos).isSpace())
        ++m_pos;
}

bool ZJournalTextParser::take(QChar c)
{
    if (atEnd() || m_text.at(m_pos) != c)
        return false;
    ++m_pos;
    return true;
}

template <typename ParseItem>
bool ZJournalTextParser::parseList(ParseItem parseItem)
{
    if (!take(QLatin1Char('(')))
        return false;
    for (;;) {
        // An item must follow the bracket and each comma, so "()" and "(a,)" are refused.
        if (!parseItem())
            return false;
        skipSpaces();
        if (take(QLatin1Char(',')))
            continue;
        return take(QLatin1Char(')'));
    }
}

bool ZJournalTextParser::isNameChar(QChar c)
{
    // Plain ASCII ranges, because QChar::isLetter() would also let in letters of other scripts.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

bool ZJournalTextParser::takeWord(QLatin1String word)
{
    if (m_text.midRef(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    // The word must end here, so "valuesx" or "NULL1" is not taken. On failure the position has
    // not moved, and the caller can try something else.
    const int end = m_pos + word.size();
    if (end < m_text.size() && isNameChar(m_text.at(end)))
        return false;
    m_pos = end;
    return true;
}

bool ZJournalTextParser::parseName(QString& name)
{
    skipSpaces();
    const bool bracketed = take(QLatin1Char('['));
    const int start = m_pos;
    while (!atEnd() && isNameChar(m_text.at(m_pos)))
        ++m_pos;
    // The empty case is tested first, since at the end of the text at(start) would be out of
    // range.
    if (m_pos == start || m_text.at(start).isDigit())
        return false;
    name = m_text.mid(start, m_pos - start);
    return !bracketed || take(QLatin1Char(']'));
}

bool ZJournalTextParser::parseLiteral(QVariant& value)
{
    skipSpaces();
    if (atEnd())
        return false;
    const QChar c = m_text.at(m_pos);
    if (c == QLatin1Char('\''))
        return parseText(value);
    // An X without a quote right behind it is no blob; it falls through and fails as a number.
    if ((c == QLatin1Char('X') || c == QLatin1Char('x')) && m_pos + 1 < m_text.size()
        && m_text.at(m_pos + 1) == QLatin1Char('\''))
        return parseBlob(value);
    if (takeWord(QLatin1String("NULL"))) {
        value = QVariant();
        return true;
    }
    return parseNumber(value);
}

bool ZJournalTextParser::parseText(QVariant& value)
{
    ++m_pos; // opening quote
    QString text = QStringLiteral(""); // '' is empty text, not NULL
    for (;;) {
        if (atEnd())
            return false;
        const QChar ch = m_text.at(m_pos++);
        if (ch == QLatin1Char('\'')) {
            // A doubled quote stands for one inside the text: 'it''s' gives it's. A single one
            // closes the literal.
            if (!atEnd() && m_text.at(m_pos) == QLatin1Char('\'')) {
                text += ch;
                ++m_pos;
                continue;
            }
            break;
        }
        text += ch;
    }
    value = text;
    return true;
}

bool ZJournalTextParser::parseBlob(QVariant& value)
{
    m_pos += 2; // X'
    const int start = m_pos;
    while (!atEnd() && isxdigit(m_text.at(m_pos).toLatin1()) && m_text.at(m_pos).unicode() < 128)
        ++m_pos;
    if (!take(QLatin1Char('\'')))
        return false;
    // The position is already past the closing quote, hence the minus one: for X'0AFF' at the
    // start of a text, start is 2, m_pos is 7 and the length is 4.
    const QString hex = m_text.mid(start, m_pos - 1 - start);
    // fromHex() accepts an odd number of digits, so X'ABC' has to be refused here.
    if (hex.size() % 2 != 0)
        return false;
    QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    if (bytes.isNull())
        bytes = QByteArray(""); // X'' is an empty blob, not NULL
    value = bytes;
    return true;
}

bool ZJournalTextParser::parseNumber(QVariant& value)
{
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?([eE][+-]?[0-9]+)?"));
    // Anchored, so that the match begins exactly at m_pos instead of at some later number.
    const QRegularExpressionMatch match =
        number.match(m_text, m_pos, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    if (!match.hasMatch())
        return false;
    const int end = m_pos + match.capturedLength();
    // The expression takes what it can and stops: "12" of "12abc", "1.2" of "1.2.3". The character
    // behind the match shows that the whole is not a number.
    if (end < m_text.size() && (isNameChar(m_text.at(end)) || m_text.at(end) == QLatin1Char('.')))
        return false;
    bool ok = false;
    // Without fraction and exponent it is an integer: 12 becomes a 64-bit integer, 12.0 and 1e3
    // become doubles. An integer too big for 64 bits fails instead of turning into a rounded real.
    if (match.capturedLength(1) == 0 && match.capturedLength(2) == 0)
        value = match.captured(0).toLongLong(&ok);
    else
        value = match.captured(0).toDouble(&ok);
    if (!ok)
        return false;
    m_pos = end;
    return true;
}
