#ifndef HIGHLIGHTER_H
#define HIGHLIGHTER_H

#include "tolvareditor_global.h"

#include <QColor>
#include <QHash>
#include <QSyntaxHighlighter>

// Colours HTML source one block at a time: document type declarations,
// comments, tags, attribute names and values, and character entities. An
// unfinished construct carries into the next block through the block state.
class TOLVAREDITOR_EXPORT Highlighter : public QSyntaxHighlighter
{
public:
    enum Construct { DocType = 0, Entity = 1, Tag = 2, Comment = 3, AttributeName = 4, AttributeValue = 5 };
    enum State {
        StateText = -1,
        StateDocType = 0,
        StateComment = 1,
        StateTagStart = 2,
        StateTagName = 3,
        StateInsideTag = 4,
        StateAttributeName = 5,
        StateSingleQuote = 6,
        StateDoubleQuote = 7,
        StateAttributeValue = 8
    };

    explicit Highlighter(QTextDocument* document);

    QColor color(int construct) const { return m_colors.value(construct); }

protected:
    void highlightBlock(const QString& text) override;

private:
    QHash<int, QColor> m_colors;
};

#endif
