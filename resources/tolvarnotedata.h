#ifndef TOLVARNOTEDATA_H
#define TOLVARNOTEDATA_H

#include <QtGlobal>

#if defined(TOLVARNOTEDATA_LIBRARY)
#define TOLVARNOTEDATA_EXPORT Q_DECL_EXPORT
#else
#define TOLVARNOTEDATA_EXPORT Q_DECL_IMPORT
#endif

// The built-in resource tree (":/schema.sql", ":/tolvarnote.png", ...).
// The tree is registered when the library is loaded and unregistered when it
// is unloaded; the class exists so that hosts have something to link to.
class TOLVARNOTEDATA_EXPORT TolvarNoteData
{
public:
    TolvarNoteData();

    // Registers the tree again (a no-op while it is registered); returns true.
    static bool init();
};

#endif
