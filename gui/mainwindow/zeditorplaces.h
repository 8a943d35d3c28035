#ifndef ZEDITORPLACES_H
#define ZEDITORPLACES_H

#include "tolvarnotegui_global.h"
#include "znewnotetyping.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>

#include <memory>

class QWidget;
class ZClosingWindowKeys;
class ZNote;
class ZNoteMainGui;
class ZNoteStore;
class ZUserMoveWatch;

// Where the notes of a store are open in the window: the grid's cell, the
// centre tabs, note windows of their own. Taken before the store's database
// is swapped for another file (a full version, a snapshot, the way back),
// which closes them, and before the views list the store's notes anew after
// it; then the notes that still exist there open where they were, each with
// its caret by the words it stood by, and the editor that had the keyboard
// has it again (not over a dialog or another program that has it), with
// the keys typed while it was closed. A note whose changes the store could
// not put back over its new database (they wait for the next round) is not
// gone: its editor opens on what it held, and saves once the note is back.
class TOLVARNOTEGUI_EXPORT ZEditorPlaces
{
public:
    ZEditorPlaces();
    ~ZEditorPlaces();
    // Whether the editors close after the places are taken: the keys typed
    // until the editor that had the keyboard opens again are held for it.
    enum Closing { StayOpen, Close };
    // Notes the places of the store's open editors, after those noted
    // before and not opened again yet.
    void take(ZNoteStore* store, ZNoteMainGui* gui, Closing closing = StayOpen);
    // Opens the notes of the places taken for the store where they were,
    // except where an editor still shows the note there (one holding edits
    // nothing could write stays open through the swap, a tab stays behind
    // the list); brings the tab that was in front and the keyboard back;
    // then forgets the places.
    void reopen(ZNoteStore* store, ZNoteMainGui* gui);
    void forget(ZNoteStore* store);
    // Every store's places (the window goes).
    void forgetAll();

private:
    struct Place
    {
        enum Where { Cell, Tab, Window };
        Where where = Cell;
        QString uid;
        // A tab's position, and whether it was the tab in front.
        int index = -1;
        bool current = false;
        // A window's place on the screen, and whether it had the reduced
        // controls of a window the main window opened.
        QRect geometry;
        bool compat = false;
        bool hadKeys = false;
        // Where the caret was in the text (TolvarEditorAbs::caretState).
        QVariant caret;
        // The note as the editor held it: a note whose changes could not go
        // back over the database put in place opens on it until they do.
        QString title;
        uint contentType = 0;
        QString categoryId;
        QString body;
    };
    // The note of the place, not in the store until the next round puts
    // back the changes kept for it: one of the store's own that the editor
    // takes the note from once it is back.
    static ZNote* waitingNote(ZNoteStore* store, const Place& place);
    QHash<ZNoteStore*, QList<Place>> m_places;
    // Dialogs up when the places were taken: one shown since takes the
    // keyboard.
    QHash<ZNoteStore*, QList<QPointer<QWidget>>> m_dialogsBefore;
    // The keys typed while the editor that had the keyboard is closed are
    // held for its note.
    struct KeyHold
    {
        std::shared_ptr<ZNewNoteTyping::Command> command;
        QString uid;
        // The program took the keyboard from the editor: it gives it back
        // unless the user went elsewhere meanwhile.
        std::shared_ptr<ZUserMoveWatch> moves;
        // A note window that had it: the desktop holds the keys once it goes.
        std::shared_ptr<ZClosingWindowKeys> closing;
    };
    // Ends the hold of the store's keys: they go to `editor` (once its
    // window has the keyboard, when it comesUp), or with none (the note did
    // not open again) reach no note.
    void endHold(ZNoteStore* store, ZNote* note, QWidget* editor, bool comesUp = false);
    QHash<ZNoteStore*, KeyHold> m_typing;
    // Whether the editor in `widget` has the keyboard: its window has it,
    // or had it last before a dialog that has it now (one it opened).
    bool holdsKeys(const QWidget* widget) const;
    // The last window of the program, not a dialog, that had the keyboard.
    std::unique_ptr<QObject> m_focusWatch;
    QPointer<QWidget> m_lastTyped;
};

#endif
