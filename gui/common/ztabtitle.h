#ifndef ZTABTITLE_H
#define ZTABTITLE_H

#include "tolvarnotegui_global.h"

#include <QString>

class ZNote;

// The title a note's centre tab shows.
class TOLVARNOTEGUI_EXPORT ZTabTitle
{
public:
    // The longest stretch of a digest a title is made from.
    static const int DigestLength = 30;
    // A title longer than this is cut at its last blank.
    static const int CutAfter = 18;

    // The title of a text: its first sentence or line, trimmed; a first part
    // shorter than two characters takes the second part with it; a text
    // without separator stays whole. Line breaks and tabs become blanks.
    static QString fromText(const QString& text);
    // The tab title of a note: its name when it has one, untouched;
    // otherwise the title of the first characters of its digest, cut at
    // its last blank when that lies beyond CutAfter.
    static QString forNote(const QString& name, const QString& digest);
    // The same for a note as it is stored: how messages about the note name
    // it. Empty for no note.
    static QString forNote(ZNote* note);
};

#endif
