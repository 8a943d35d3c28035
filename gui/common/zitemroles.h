#ifndef ZITEMROLES_H
#define ZITEMROLES_H

// Item roles shared by the models of the main window, the note list and the
// navigation views. The values are fixed: the views and plug-ins exchange
// them as plain numbers.
enum ZItemRole_t {
    // The row's object as a pointer of its exact registered type (or, in the
    // colour list, the colour text).
    ZItemRole = 132,
    ZUidRole = 133,
    ZNameRole = 134,
    ZNoteNumRole = 138,
    ZDisplayStyleRole = 142
};

#endif
