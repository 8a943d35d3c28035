#ifndef ZACTIVECONTENTFILTER_H
#define ZACTIVECONTENTFILTER_H

#include "tolvareditor_global.h"

class QWebFrame;

// Takes active content out of a document that was loaded with scripting off:
// script, object, embed, iframe, frame and applet elements, every on...
// attribute and every attribute whose value is a javascript: URL. Note bodies
// come from imports and other computers; the editor runs none of their code.
class TOLVAREDITOR_EXPORT ZActiveContentFilter
{
public:
    // Returns how many elements and attributes were removed.
    static int clean(QWebFrame* frame);
    static bool isScriptUrl(const QString& value);
};

#endif
