#ifndef ZSCRIPTLITERAL_H
#define ZSCRIPTLITERAL_H

#include "tolvareditor_global.h"

#include <QString>

// Text for the page's script engine: every value the editor hands to a page
// script (addresses, paths, colours, font names, HTML) goes in as one quoted
// string literal, so that no value can end the string or the script element
// it stands in and become script text itself.
class TOLVAREDITOR_EXPORT ZScriptLiteral
{
public:
    // `value` as a double-quoted JavaScript string literal.
    static QString quote(const QString& value);
};

#endif
