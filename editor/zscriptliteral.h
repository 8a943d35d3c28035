#ifndef ZSCRIPTLITERAL_H
#define ZSCRIPTLITERAL_H

#include "tolvareditor_global.h"

#include <QString>

// Text as a JavaScript string literal, so that a value put into page script
// is read as that text and nothing else.
class TOLVAREDITOR_EXPORT ZScriptLiteral
{
public:
    // The text in double quotes; quotes, backslashes, control characters,
    // line and paragraph separators and angle brackets escaped.
    static QString quote(const QString& text);
};

#endif
