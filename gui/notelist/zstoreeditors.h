#ifndef ZSTOREEDITORS_H
#define ZSTOREEDITORS_H

#include "tolvarnotegui_global.h"

#include <QList>
#include <QString>

class QWidget;
class ZNoteCellEditor;
class ZNoteStore;

// The note editors open on a store's notes, and the step every command takes
// before it replaces the store's database under them (a forced download, a
// switch to a snapshot or back), sends the store whole (a forced upload) or
// closes it: what the editors hold is written, or the user is asked about
// it, so that no typed text goes with the store unseen.
class TOLVARNOTEGUI_EXPORT ZStoreEditors
{
public:
    // Every editor frame showing a note of the store (of any store when
    // null), or, given a uid, only those showing that note: centre tabs,
    // the note list's shared frames and note windows alike.
    static QList<ZNoteCellEditor*> showing(ZNoteStore* store, const QString& uid = QString());

    // Each editor of the store (of every store when null, with the editors
    // whose store closed under them) writes what it holds; edits that cannot
    // be written are kept or discarded as the user answers. False when the
    // user keeps editing: the command must not go on, and every editor stays
    // as it is, its edits in it.
    static bool writeOrAsk(ZNoteStore* store, QWidget* parent);

    // writeOrAsk, then the store's editors close and the window's views let
    // go of its notes, so that nothing writes the notes of the database
    // that goes over the one that comes in. False, and nothing closed, when
    // the user keeps editing.
    static bool release(ZNoteStore* store, QWidget* parent);
};

#endif
