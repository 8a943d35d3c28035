#include "zeditorplaces.h"

#include "tolvareditorabs.h"
#include "tolvartableview.h"
#include "zclosingwindowkeys.h"
#include "zcurrentnote.h"
#include "zitemroles.h"
#include "zkeyboardreturn.h"
#include "zlog.h"
#include "znote.h"
#include "znotecelldelegate.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotemaingui.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "znotetablemodel.h"
#include "zstoreeditors.h"
#include "ztipswidget.h"
#include "ztabwidget.h"
#include "zuid.h"
#include "zusermovewatch.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>

namespace {

// A dialog of the program has the keyboard.
bool dialogHasKeys()
{
    return QApplication::activeModalWidget() || qobject_cast<QDialog*>(QApplication::activeWindow());
}

bool ofStore(const ZNoteCellEditor* frame, ZNoteStore* store)
{
    return frame && frame->getNote() && frame->getNote()->getStore() == store;
}

// What the frame holds of its note, for a place.
template <typename Place>
void noteHeld(ZNoteCellEditor* frame, Place* place)
{
    ZNote* note = frame->getNote();
    place->title = note->getName();
    place->contentType = note->getContentType();
    place->categoryId = note->getCategoryId();
    TolvarEditorAbs* editor = frame->getEditor();
    place->body = (note->getContentType() & ZNOTE_TYPE_TEXT) ? editor->htmlDigestString() : editor->htmlString();
}

} // namespace

ZEditorPlaces::ZEditorPlaces()
    : m_focusWatch(new QObject)
{
    QObject::connect(qApp, &QApplication::focusChanged, m_focusWatch.get(), [this](QWidget*, QWidget* now) {
        QWidget* window = now ? now->window() : nullptr;
        if (window && window->windowType() == Qt::Window && !qobject_cast<QDialog*>(window))
            m_lastTyped = window;
    });
}

ZEditorPlaces::~ZEditorPlaces() = default;

bool ZEditorPlaces::holdsKeys(const QWidget* widget) const
{
    if (!widget)
        return false;
    QWidget* window = widget->window();
    QWidget* focus = window->focusWidget();
    if (!focus || (widget != focus && !widget->isAncestorOf(focus)))
        return false;
    // A tip up meanwhile takes no keys from the window the user types in;
    // a dialog opened from it (the snapshots) has them until it closes.
    QWidget* active = QApplication::activeWindow();
    return active == window || qobject_cast<ZTipsWidget*>(active) || (dialogHasKeys() && m_lastTyped == window);
}

void ZEditorPlaces::take(ZNoteStore* store, ZNoteMainGui* gui, Closing closing)
{
    if (!store || !gui)
        return;
    if (!m_places.contains(store))
        m_dialogsBefore.insert(store, ZKeyboardReturn::dialogsShown());
    QList<Place> places;
    ZNoteListView* list = gui->noteListView();
    ZNoteCellDelegate* delegate = list ? list->cellDelegate() : nullptr;
    ZNoteCellEditor* cell = delegate ? delegate->currentFrame() : nullptr;
    if (delegate && ofStore(cell, store) && delegate->editedNote() == cell->getNote()) {
        Place place;
        place.where = Place::Cell;
        place.uid = cell->getNote()->getUid();
        place.hadKeys = holdsKeys(cell);
        place.caret = cell->getEditor()->caretState();
        noteHeld(cell, &place);
        places << place;
    }
    ZTabWidget* tabs = gui->centerTabWidget();
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        auto* frame = qobject_cast<ZNoteCellEditor*>(tabs->widget(i));
        if (!ofStore(frame, store))
            continue;
        Place place;
        place.where = Place::Tab;
        place.uid = frame->getNote()->getUid();
        place.index = i;
        place.current = tabs->currentIndex() == i;
        place.hadKeys = holdsKeys(frame);
        place.caret = frame->getEditor()->caretState();
        noteHeld(frame, &place);
        places << place;
    }
    // The note window that has the keyboard itself, not a dialog over it.
    QPointer<QWidget> keysWindow;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<ZNoteEditor*>(widget);
        if (!window || !window->isVisible() || !ofStore(window->frame(), store))
            continue;
        Place place;
        place.where = Place::Window;
        place.uid = window->frame()->getNote()->getUid();
        place.geometry = window->geometry();
        place.compat = window->frame()->isCompat();
        place.hadKeys = holdsKeys(window);
        if (place.hadKeys && !dialogHasKeys())
            keysWindow = window;
        place.caret = window->frame()->getEditor()->caretState();
        noteHeld(window->frame(), &place);
        places << place;
    }
    m_places[store] += places;
    if (closing != Close || m_typing.contains(store))
        return;
    for (const Place& place : qAsConst(places)) {
        if (!place.hadKeys)
            continue;
        // What is typed until the editor is open again is for it.
        KeyHold hold;
        hold.command = std::make_shared<ZNewNoteTyping::Command>();
        hold.command->reopens(place.uid);
        hold.uid = place.uid;
        // After the hold, which takes the keys it sees.
        hold.moves = std::make_shared<ZUserMoveWatch>();
        // A note window that goes would leave the keyboard to whatever the
        // desktop gives it to, another program maybe: where the desktop can
        // hold the keys, they wait for the note's window itself, whatever
        // window has the keyboard meanwhile; the main window in sight keeps
        // it until the note opens again (a dialog that has it keeps it).
        if (place.where == Place::Window && keysWindow)
            hold.closing = std::make_shared<ZClosingWindowKeys>(keysWindow);
        m_typing.insert(store, hold);
        QWidget* host = gui->hostWindow();
        if (place.where == Place::Window && host && host->isVisible() && !host->isMinimized() && !dialogHasKeys()) {
            QApplication::setActiveWindow(host);
            host->activateWindow();
        }
        break;
    }
}

void ZEditorPlaces::forget(ZNoteStore* store)
{
    m_places.remove(store);
    m_dialogsBefore.remove(store);
    // The store closed: the note the keys were held for went with it.
    endHold(store, nullptr, nullptr);
}

void ZEditorPlaces::forgetAll()
{
    QSet<ZNoteStore*> stores;
    for (auto it = m_places.cbegin(); it != m_places.cend(); ++it)
        stores.insert(it.key());
    for (auto it = m_typing.cbegin(); it != m_typing.cend(); ++it)
        stores.insert(it.key());
    for (ZNoteStore* store : qAsConst(stores))
        forget(store);
}

void ZEditorPlaces::endHold(ZNoteStore* store, ZNote* note, QWidget* editor, bool comesUp)
{
    const KeyHold hold = m_typing.take(store);
    if (!hold.command)
        return;
    if (note && editor && note->getUid() == hold.uid)
        ZNewNoteTyping::instance()->editorReady(note, editor, comesUp);
    else
        hold.command->notReopened(hold.uid);
    // The hold's command ends with the last copy of it, here.
}

ZNote* ZEditorPlaces::waitingNote(ZNoteStore* store, const Place& place)
{
    ZNoteStoreCStorage* cloud = store->cloudStorage();
    if (!cloud || !ZUid::isFileName(place.uid) || !cloud->putsBackLater(place.uid))
        return nullptr;
    // The store's child, as the notes it let go of: it lives until the
    // store goes, and no view takes it for one of the store's rows.
    auto* note = new ZNote;
    note->setParent(store);
    note->setStore(store);
    note->setUid(place.uid);
    note->setName(place.title);
    note->setContentType(place.contentType);
    note->setCategoryId(place.categoryId);
    // A body kept in its row; one kept in its archive is read from it.
    if (!(place.contentType & (ZNOTE_TYPE_ZNF | ZNOTE_TYPE_SINGLE)))
        note->setContent(place.body);
    // What it holds now is what the editor held: a title or colour given
    // to it meanwhile is the user's, for the note once it is back.
    note->markStored();
    ZCurrentNote::markStandIn(note);
    ZLOG_WARN() << "note waits for the changes kept here to be put back, opened on what its editor held:"
                << place.uid;
    return note;
}

void ZEditorPlaces::reopen(ZNoteStore* store, ZNoteMainGui* gui)
{
    const QList<Place> places = m_places.take(store);
    const QList<QPointer<QWidget>> dialogsBefore = m_dialogsBefore.take(store);
    if (places.isEmpty() || !gui || !store->isDatabaseOpen()) {
        endHold(store, nullptr, nullptr);
        return;
    }
    ZTabWidget* tabs = gui->centerTabWidget();
    ZNoteListView* list = gui->noteListView();
    // The editor that shows the note in that place still (one holding edits
    // nothing could write stayed open; a tab behind the list stays a tab);
    // a closed window's editor may not be gone yet.
    auto stillShown = [&](const Place& place) -> QWidget* {
        for (ZNoteCellEditor* frame : ZStoreEditors::showing(store, place.uid)) {
            if (place.where == Place::Tab && tabs->indexOf(frame) >= 0)
                return frame;
            if (place.where == Place::Cell && frame == list->cellDelegate()->currentFrame()
                && list->cellDelegate()->editedNote() == frame->getNote())
                return frame;
            auto* window = qobject_cast<ZNoteEditor*>(frame->window());
            if (place.where == Place::Window && window && window->isVisible())
                return window;
        }
        return nullptr;
    };
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> active = QApplication::activeWindow();
    // The program closed the editor that had the keyboard: it has it back
    // wherever the window system put it meanwhile (another program, a
    // window the program put up by itself), unless the user went elsewhere.
    const KeyHold hold = m_typing.value(store);
    const ZKeyboardReturn::Keys byRight = hold.moves && !hold.moves->userMoved() ? ZKeyboardReturn::EditorsByRight
                                                                                 : ZKeyboardReturn::WhereItIs;
    // A window opened again takes the keyboard only where the editor gets
    // it back now: not from a dialog, nor from another program the user
    // went to.
    const bool keysAreOurs = (active || byRight == ZKeyboardReturn::EditorsByRight)
                             && !ZKeyboardReturn::dialogUp(dialogsBefore, byRight);
    QPointer<ZNoteCellEditor> keys;
    QWidget* front = tabs->currentWidget();
    QStringList waiting;
    for (const Place& place : places) {
        QWidget* shown = stillShown(place);
        // Opened again only while the note still exists, out of the trash.
        ZNote* note = shown ? nullptr : store->loadNote(place.uid);
        if (note && (note->getNoteflag() & 1))
            note = nullptr;
        // Not gone while the changes kept for it wait to be put back.
        ZNote* held = shown || note ? nullptr : waitingNote(store, place);
        if (held) {
            note = held;
            waiting << place.title;
        }
        // The grid lists no such note (a stand-in, or a note of a tag's or
        // a day's list, which the grid no longer shows): its editor opens in
        // a tab.
        QModelIndex cell;
        if (note && !held && place.where == Place::Cell) {
            const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, place.uid);
            if (!found.isEmpty())
                cell = list->proxyModel()->mapFromSource(found.first());
        }
        const Place::Where where = place.where == Place::Cell && !cell.isValid() ? Place::Tab : place.where;
        ZNoteCellEditor* frame = nullptr;
        if (!note) {
            // Shown still, or gone.
        } else if (where == Place::Cell) {
            list->tableView()->setCurrentIndex(cell);
            // The keyboard stays where it is (a dialog, another program)
            // until it is given back below.
            list->cellDelegate()->reopenEditor(cell);
            frame = list->cellDelegate()->currentFrame();
            shown = frame;
        } else if (where == Place::Tab) {
            if (gui->openCenterTab(note, QString()) >= 0) {
                shown = tabs->currentWidget();
                frame = qobject_cast<ZNoteCellEditor*>(shown);
                const int at = tabs->indexOf(shown);
                if (place.index >= 0 && place.index < tabs->count() && at != place.index)
                    tabs->tabBar()->moveTab(at, place.index);
            }
        } else {
            ZNoteEditor* window = ZNoteEditor::forNote(note);
            if (place.compat)
                window->setEnableCompat();
            window->setGeometry(place.geometry);
            if (!place.hadKeys || !keysAreOurs)
                window->setAttribute(Qt::WA_ShowWithoutActivating);
            window->show();
            // In front, where it was, with the keyboard or not: the window
            // system puts one shown without it under the window that has it.
            window->raise();
            shown = window;
            frame = window->frame();
        }
        if (frame && frame->getNote() == note) {
            frame->getEditor()->restoreCaret(place.caret);
            ZLOG_INFO() << "note open again where it was:" << place.uid;
        }
        if (!shown)
            continue;
        if (where == Place::Tab && (place.current || (place.where == Place::Cell && place.hadKeys)))
            front = shown;
        if (place.hadKeys) {
            auto* window = qobject_cast<ZNoteEditor*>(shown);
            keys = window ? window->frame() : qobject_cast<ZNoteCellEditor*>(shown);
        }
    }
    if (front)
        tabs->setCurrentWidget(front);
    if (!waiting.isEmpty()) {
        // The sync that failed says why; the editors say what they wait for.
        const QString text =
            QApplication::translate("ZEditorPlaces",
                                    "Not in the store until the next sync puts back the changes kept on this "
                                    "computer: %1. What you type in it stays in its editor and is saved into it "
                                    "once it is back.")
                .arg(waiting.join(QStringLiteral(", ")));
        if (QMainWindow* host = gui->hostWindow())
            host->statusBar()->showMessage(text, 30000);
    }
    // The keyboard goes back where it was: to the editor that had it, with
    // what was typed meanwhile, or to what had it while the notes opened.
    if (keys) {
        const bool comesUp = ZKeyboardReturn::giveTo(keys, dialogsBefore, byRight);
        endHold(store, keys->getNote(), keys, comesUp);
    } else {
        endHold(store, nullptr, nullptr);
        if (active)
            QApplication::setActiveWindow(active);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
}
