/*
 * Colours HTML source with a state machine that runs over one text block per call. Each pass of
 * the outer loop handles the piece that the current state describes, usually moves the position
 * past it and colours it, then picks the next state. States that only decide what follows can
 * leave the position where it is. The state at the end of a block is stored with that block and
 * becomes the starting state of the next one, which is how a comment or a tag can span lines.
 */
#include "highlighter.h"

Highlighter::Highlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
    // The table is filled after the base class has been given the document. The base only
    // schedules its first highlighting for the event loop, so no block is coloured before the
    // table is complete.
    m_colors[DocType] = QColor(192, 192, 192);
    m_colors[Entity] = QColor(128, 128, 128);
    m_colors[Tag] = QColor(136, 18, 128);
    m_colors[Comment] = QColor(35, 110, 37);
    m_colors[AttributeName] = QColor(153, 69, 0);
    m_colors[AttributeValue] = QColor(36, 36, 170);
}

void Highlighter::highlightBlock(const QString& text)
{
    int state = previousBlockState();
    // The first block has no predecessor and gets -1, which is StateText. Other numbers outside 0
    // to 8 are treated as plain text too.
    if (state < StateDocType || state > StateAttributeValue)
        state = StateText;
    const int len = text.length();
    int pos = 0;

    while (pos < len) {
        switch (state) {
        case StateText:
        default: {
            while (pos < len) {
                const QChar ch = text.at(pos);
                // The position stays on the '<' so that the next state can colour it with the rest
                // of its construct. Near the end of a line mid() returns a shorter string, which
                // simply fails the comparison.
                if (ch == QLatin1Char('<')) {
                    if (text.mid(pos, 4) == QLatin1String("<!--"))
                        state = StateComment;
                    else if (text.mid(pos, 9).toUpper() == QLatin1String("<!DOCTYPE"))
                        state = StateDocType;
                    else
                        state = StateTagStart;
                    break;
                }
                if (ch == QLatin1Char('&')) {
                    const int start = pos;
                    const int semi = text.indexOf(QLatin1Char(';'), pos);
                    pos = semi < 0 ? len : semi + 1;
                    // The semicolon is coloured too: in "a &amp; b" start is 2, semi is 6, and
                    // five characters are formatted.
                    setFormat(start, pos - start, m_colors[Entity]);
                    continue;
                }
                ++pos;
            }
            break;
        }
        case StateDocType: {
            const int start = pos;
            const int end = text.indexOf(QLatin1Char('>'), pos);
            if (end < 0) {
                pos = len;
            } else {
                pos = end + 1;
                state = StateText;
            }
            setFormat(start, pos - start, m_colors[DocType]);
            break;
        }
        case StateComment: {
            const int start = pos;
            const int end = text.indexOf(QLatin1String("-->"), pos);
            if (end < 0) {
                pos = len;
            } else {
                // Steps over the three characters of the end mark. In "<!-- a --> b" the mark is
                // found at 7, so the position becomes 10 and characters 0 to 9 are coloured.
                pos = end + 3;
                state = StateText;
            }
            setFormat(start, pos - start, m_colors[Comment]);
            break;
        }
        case StateTagStart: {
            while (pos < len) {
                const QChar ch = text.at(pos);
                if (ch.isSpace()) {
                    ++pos;
                } else if (ch == QLatin1Char('>')) {
                    ++pos;
                    state = StateText;
                    break;
                } else {
                    // The '<' arrives here unconsumed, which is why the tag colour includes it.
                    state = StateTagName;
                    break;
                }
            }
            break;
        }
        case StateTagName: {
            const int start = pos;
            while (pos < len) {
                const QChar ch = text.at(pos);
                // White space is left for StateInsideTag, while '>' is consumed and coloured. A
                // slash does not end the name, so "</p>" is one run.
                if (ch.isSpace()) {
                    state = StateInsideTag;
                    break;
                }
                ++pos;
                if (ch == QLatin1Char('>')) {
                    state = StateText;
                    break;
                }
            }
            setFormat(start, pos - start, m_colors[Tag]);
            break;
        }
        case StateInsideTag: {
            while (pos < len) {
                const QChar ch = text.at(pos);
                if (ch.isSpace() || ch == QLatin1Char('/')) {
                    ++pos;
                } else if (ch == QLatin1Char('>')) {
                    ++pos;
                    state = StateText;
                    break;
                } else {
                    state = StateAttributeName;
                    break;
                }
            }
            break;
        }
        case StateAttributeName: {
            const int start = pos;
            while (pos < len) {
                const QChar ch = text.at(pos);
                ++pos;
                // The equals sign belongs to the name's run. In <a href="x"> the name covers 3 to
                // 7, the opening quote at 8 stays uncoloured, and the value covers 9 and 10 with
                // its closing quote.
                if (ch == QLatin1Char('=')) {
                    state = StateAttributeValue;
                    break;
                }
                if (ch == QLatin1Char('>') || ch == QLatin1Char('/')) {
                    state = StateInsideTag;
                    break;
                }
            }
            setFormat(start, pos - start, m_colors[AttributeName]);
            break;
        }
        case StateAttributeValue: {
            while (pos < len && text.at(pos).isSpace())
                ++pos;
            // Only spaces were left: the state is kept, so the value is looked for in the next
            // block.
            if (pos >= len)
                break;
            const QChar ch = text.at(pos);
            ++pos;
            if (ch == QLatin1Char('\'')) {
                state = StateSingleQuote;
            } else if (ch == QLatin1Char('"')) {
                state = StateDoubleQuote;
            } else {
                // An unquoted value: its first character stays uncoloured.
                const int start = pos;
                while (pos < len) {
                    const QChar c = text.at(pos);
                    if (c.isSpace() || c == QLatin1Char('>') || c == QLatin1Char('/'))
                        break;
                    ++pos;
                }
                setFormat(start, pos - start, m_colors[AttributeValue]);
                state = StateInsideTag;
            }
            break;
        }
        case StateSingleQuote:
        case StateDoubleQuote: {
            const QChar quote = state == StateSingleQuote ? QLatin1Char('\'') : QLatin1Char('"');
            const int start = pos;
            const int end = text.indexOf(quote, pos);
            pos = end < 0 ? len : end + 1;
            setFormat(start, pos - start, m_colors[AttributeValue]);
            state = StateInsideTag;
            break;
        }
        }
    }

    // Set for an empty block too, which passes the state on unchanged. When the stored value
    // differs from before, Qt highlights the next block again.
    setCurrentBlockState(state);
}
