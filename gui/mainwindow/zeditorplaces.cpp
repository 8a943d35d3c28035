#include "zeditorplaces.h"

#include "tolvareditorabs.h"
#include "tolvartableview.h"
#include "zitemroles.h"
#include "zlog.h"
#include "znote.h"
#include "znotecelldelegate.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotemaingui.h"
#include "znotestore.h"
#include "znotetablemodel.h"
#include "zstoreeditors.h"
#include "ztabwidget.h"

#include <QApplication>
#include <QTabBar>

namespace {

bool holdsKeys(const QWidget* widget)
{
    QWidget* focus = QApplication::focusWidget();
    return widget && focus && (widget == focus || widget->isAncestorOf(focus)) && widget->window()->isActiveWindow();
}

bool ofStore(const ZNoteCellEditor* frame, ZNoteStore* store)
{
    return frame && frame->getNote() && frame->getNote()->getStore() == store;
}

} // namespace

void ZEditorPlaces::take(ZNoteStore* store, ZNoteMainGui* gui)
{
    if (!store || !gui)
        return;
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
        places << place;
    }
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
        place.caret = window->frame()->getEditor()->caretState();
        places << place;
    }
    m_places[store] += places;
}

void ZEditorPlaces::forget(ZNoteStore* store)
{
    m_places.remove(store);
}

void ZEditorPlaces::reopen(ZNoteStore* store, ZNoteMainGui* gui)
{
    const QList<Place> places = m_places.take(store);
    if (places.isEmpty() || !gui || !store->isDatabaseOpen())
        return;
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
    QPointer<QWidget> keys;
    QWidget* front = tabs->currentWidget();
    for (const Place& place : places) {
        QWidget* shown = stillShown(place);
        // Opened again only while the note still exists, out of the trash.
        ZNote* note = shown ? nullptr : store->loadNote(place.uid);
        if (note && (note->getNoteflag() & 1))
            note = nullptr;
        ZNoteCellEditor* frame = nullptr;
        if (!note) {
            // Shown still, or gone.
        } else if (place.where == Place::Cell) {
            const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, place.uid);
            const QModelIndex cell = found.isEmpty() ? QModelIndex() : list->proxyModel()->mapFromSource(found.first());
            if (cell.isValid()) {
                list->tableView()->setCurrentIndex(cell);
                list->cellDelegate()->onOpenEditor(cell);
                frame = list->cellDelegate()->currentFrame();
                shown = frame;
            }
        } else if (place.where == Place::Tab) {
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
            if (!place.hadKeys)
                window->setAttribute(Qt::WA_ShowWithoutActivating);
            window->show();
            shown = window;
            frame = window->frame();
        }
        if (frame && frame->getNote() == note) {
            frame->getEditor()->restoreCaret(place.caret);
            ZLOG_INFO() << "note open again where it was:" << place.uid;
        }
        if (!shown)
            continue;
        if (place.where == Place::Tab && place.current)
            front = shown;
        if (place.hadKeys)
            keys = shown;
    }
    if (front)
        tabs->setCurrentWidget(front);
    // The keyboard goes back where it was: to the editor that had it, or to
    // what had it while the notes opened.
    if (keys) {
        QWidget* window = keys->window();
        QApplication::setActiveWindow(window);
        window->raise();
        window->activateWindow();
        auto* frame = qobject_cast<ZNoteCellEditor*>(keys);
        if (auto* noteWindow = qobject_cast<ZNoteEditor*>(keys))
            frame = noteWindow->frame();
        if (frame)
            frame->setFocus();
    } else {
        if (active)
            QApplication::setActiveWindow(active);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
}
