#ifndef ZACTIVECONTENTFILTER_H
#define ZACTIVECONTENTFILTER_H

#include "tolvareditor_global.h"

#include <QByteArray>
#include <QString>

// Makes a note body safe to show before the web view ever sees it. Note
// bodies come from imports and other computers; the editor runs none of
// their code and fetches nothing for them but pictures and style sheets.
//
// The body is parsed as a browser parses it (HTML5, with SVG inside) and
// written out again holding only elements and attributes of an allow-list:
// text formatting, lists, tables, pictures, links, style sheets and plain
// SVG drawings. Scripts, frames, objects, forms' targets, event handlers,
// <base>, prefetch links and every URL of a scheme that runs code are left
// out; unknown elements give up their tags and keep their text. Elements
// nested deeper than a page needs lose their tags too. The walk over the
// parsed tree keeps its own stack, so no depth of input can exhaust the
// thread's stack.
class TOLVAREDITOR_EXPORT ZActiveContentFilter
{
public:
    // Deepest nesting of elements written out.
    static const int MaxDepth = 512;

    // html (UTF-8) as it may be shown, in UTF-8; removed (when given) counts
    // the elements and attributes left out.
    static QByteArray clean(const QByteArray& html, int* removed = nullptr);
    // Whether a URL's scheme runs code (javascript:, vbscript:), reading it
    // as browsers do: blanks and control characters inside it are ignored.
    static bool isScriptUrl(const QString& value);
};

#endif
