#ifndef ZNOTEEDITWRITER_H
#define ZNOTEEDITWRITER_H

#include "tolvarnotegui_global.h"

#include <QString>

class ZNote;

// Writes what an editor holds into its note. The note takes the new body,
// digest and font only for the write: when the write fails, they are put
// back as they were (the store's pooled body with its edited mark, the
// digest, the styles), so the note object, and everything that reads it,
// keeps the text last stored while the unwritten edit stays in its editor.
class TOLVARNOTEGUI_EXPORT ZNoteEditWriter
{
public:
    struct Edit {
        QString body;
        QString digest;
        // A plain text note stores the editor's font with its text.
        bool withFont = false;
        QString font;
    };

    // True once the note holds the edit and it is stored.
    static bool write(ZNote* note, const Edit& edit);
};

#endif
