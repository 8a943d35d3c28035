#ifndef ZHTMLENTITIES_H
#define ZHTMLENTITIES_H

#include "tolvarnotecore_global.h"

#include <QString>

// The named character entities of HTML 4 (&nbsp;, &eacute;, &mdash; ...).
// XML knows only five of them, so HTML-flavoured markup read as XML needs
// the others turned into characters first.
class TOLVARNOTECORE_EXPORT ZHtmlEntities
{
public:
    // text with every named HTML entity replaced by its character; the five
    // entities of XML (amp, lt, gt, quot, apos) and unknown names stay.
    static QString decodeNamed(const QString& text);
    // The character of a named entity; null when the name is unknown.
    static QChar character(const QString& name);
};

#endif
