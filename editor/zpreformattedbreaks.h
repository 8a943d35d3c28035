#ifndef ZPREFORMATTEDBREAKS_H
#define ZPREFORMATTEDBREAKS_H

#include "tolvareditor_global.h"

#include <QString>

// Keeps the first line break of preformatted text through a save. A parser
// drops one line break right after a <pre>, <textarea> or <listing> start
// tag, and the page writes the element's text out just as it holds it: a
// block that begins with an empty line would lose one line at every load
// and save. Markup that goes into a note passes here first and gets the
// break the parser will take away.
class TOLVAREDITOR_EXPORT ZPreformattedBreaks
{
public:
    // `html` with one more line break after the start tag of every such
    // element whose text begins with one; anything else unchanged.
    static QString protect(const QString& html);
};

#endif
