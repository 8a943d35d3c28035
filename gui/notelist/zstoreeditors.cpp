/*
 * Finds note editors by walking the application's widgets, so no register of open editors has to
 * be kept. release() builds on writeOrAsk(), which builds on showing().
 */
#include "zstoreeditors.h"

#include "znote.h"
#include "znotecelleditor.h"
#include "znoteguibroker.h"
#include "znotestore.h"

#include <QApplication>

QList<ZNoteCellEditor*> ZStoreEditors::showing(ZNoteStore* store, const QString& uid)
{
    QList<ZNoteCellEditor*> frames;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* frame = qobject_cast<ZNoteCellEditor*>(widget);
        ZNote* note = frame ? frame->getNote() : nullptr;
        // A null store and an empty uid each match everything, so the two filters combine freely.
        if (note && (!store || note->getStore() == store) && (uid.isEmpty() || note->getUid() == uid))
            frames << frame;
    }
    return frames;
}

bool ZStoreEditors::writeOrAsk(ZNoteStore* store, QWidget* parent)
{
    QList<ZNoteCellEditor*> frames = showing(store);
    // Every store: an editor whose note went with its store's database
    // (closed under it) still holds what was typed there.
    for (QWidget* widget : store ? QWidgetList() : QApplication::allWidgets()) {
        auto* frame = qobject_cast<ZNoteCellEditor*>(widget);
        if (frame && !frame->getNote() && frame->hasUnsavedEdits())
            frames << frame;
    }
    // No frame is listed twice: showing() takes frames with a note, the loop above those without
    // one.
    return ZNoteCellEditor::letGo(frames, parent);
}

bool ZStoreEditors::release(ZNoteStore* store, QWidget* parent)
{
    if (!writeOrAsk(store, parent))
        return false;
    // This must come after the editors have written, as it makes the views let go of the notes.
    ZNoteGuiBroker::getInstance()->preChangeStore(store);
    return true;
}
