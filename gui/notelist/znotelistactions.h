#ifndef ZNOTELISTACTIONS_H
#define ZNOTELISTACTIONS_H

#include "tolvarnotegui_global.h"
#include "znote.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPoint>

class QAction;
class QMenu;
class QMouseEvent;
class ZMenuView;
class ZNoteCategory;
class ZNoteListView;
class ZNoteStore;
class ZNoteTemplate;
class ZNoteTempleListModel;
class ZThing;
class ZThingMenuViewModel;

// What the user does with the notes of the note list: the note actions with
// their texts, icons and shortcuts, the menus of things and templates, the
// grid's context menu and the menu of empty cells, creating notes and the
// note operations behind the actions. Every action works on the view's
// current note and the window's current category.
//
// The note list view owns one. The actions and menus are the view's
// children, as the view's own would be; the view keeps the slot names of
// the note actions and hands them on to this object.
class TOLVARNOTEGUI_EXPORT ZNoteListActions : public QObject
{
    Q_OBJECT
public:
    // Makes the note actions (the menus follow with initMenus).
    explicit ZNoteListActions(ZNoteListView* view);

    // The menus of things and templates.
    void initMenus();
    // Gives the main menus the list's entries (File, Create, Organize,
    // Network).
    void registerMainMenus();

    // The "New Note" action of the note list, for menus elsewhere.
    QList<QAction*> getNoteActionList() const { return m_noteActionList; }
    // The actions whose keys belong to the grid: "Open In Tab", "Open In
    // Window", "Delete Note" and "Add Favorite".
    QList<QAction*> gridActions() const;
    // The "richnotes" "New Note"; its key is the grid's own.
    QAction* newExtNoteAction() const { return m_actNewExtNote; }
    // "New Text Note", whose key works application-wide once the main
    // window has added it.
    QAction* newTextNoteAction() const { return m_actNewTextNote; }
    // The grid's context menu for the current category and note, built
    // afresh (parent the view; the caller deletes it); null when the
    // category offers nothing.
    QMenu* createNoteContextMenu();
    // The one-entry menu of an empty cell: "Destory All Note" in the trash,
    // else "New Note" (parent the view; the caller deletes it).
    QMenu* createEmptyCellMenu(bool trash);
    // The press of the click under way made a note: its release does
    // nothing more.
    void setPressMadeNote(bool made) { m_pressMadeNote = made; }

    ZMenuView* catalogMenu() const { return m_catalogMenu; }
    ZMenuView* tagMenu() const { return m_tagMenu; }
    ZMenuView* shortcutMenu() const { return m_shortcutMenu; }
    ZMenuView* templeMenu() const { return m_templeMenu; }

public slots:
    void newNoteAction(ZNoteType_t type, ZNoteTemplate* temple = nullptr);
    void onNewNoteAction();
    void onNewExtNoteAction();
    void onNewTextNoteAction();
    void onNewNoteReq(const QPoint& pos);
    void onOpenNoteAction();
    void onOpenNoteWinAction();
    void onMakeNoteTopAction();
    void onMakeNoteTopNormalAction();
    void onDeleteNoteAction();
    void onRestoreNoteAction();
    void onDestoryNoteAction();
    void onDestoryAllNoteAction();
    void onNoteHistoryAction();
    void onLockNodeAction();
    void onSelectNoteAction();
    void onSelectAllNoteAction();
    void onAddToFavoriteAction();
    void onRemoveFavoriteAction();
    void onVirtualCatalogMenuTriggered(const QModelIndex& index);
    void onCatalogMenuTriggered(const QModelIndex& index);
    void onTagMenuTriggered(const QModelIndex& index);
    void onTempleMenuTriggered(const QModelIndex& index);
    void showNoteContextMenu(const QPoint& pos);
    void onNoteListMouseReleased(QMouseEvent* event);

private:
    // The store's object of now for the note of the grid's current cell,
    // which a tab or window opens on; null, the user told, when the note is
    // no longer stored.
    ZNote* storedCurrNote() const;
    // The window's current category; null without a window.
    ZNoteCategory* currentCategory() const;
    // A store's things in a menu, the most used (statistics list statType)
    // first with a separator after them.
    void fillThingMenu(ZMenuView* menu, ZThingMenuViewModel* model, QList<ZThing*> things, ZNoteStore* store,
                       int statType);
    // Pinned notes first in the shown list, then shown again.
    void showPinnedFirst();

    ZNoteListView* m_view = nullptr;
    bool m_pressMadeNote = false;

    QAction* m_actOpenNote = nullptr;
    QAction* m_actNewNote = nullptr;
    QAction* m_actNewExtNote = nullptr;
    QAction* m_actNewTextNote = nullptr;
    QAction* m_actOpenNoteWin = nullptr;
    QAction* m_actMakeNoteTop = nullptr;
    QAction* m_actMakeNoteTopNormal = nullptr;
    QAction* m_actDeleteNote = nullptr;
    QAction* m_actPreNote = nullptr;
    QAction* m_actNextNote = nullptr;
    QAction* m_actPreRow = nullptr;
    QAction* m_actNextRow = nullptr;
    QAction* m_actRestoreNote = nullptr;
    QAction* m_actDestoryNote = nullptr;
    QAction* m_actDestoryAllNote = nullptr;
    QAction* m_actNoteHistory = nullptr;
    QAction* m_actLockNode = nullptr;
    QAction* m_actAddToFavorite = nullptr;
    QAction* m_actRemoveFavorite = nullptr;
    QAction* m_actSelectNote = nullptr;
    QAction* m_actSelectAllNote = nullptr;
    QList<QAction*> m_noteActionList;

    ZMenuView* m_shortcutMenu = nullptr;
    ZMenuView* m_catalogMenu = nullptr;
    ZMenuView* m_tagMenu = nullptr;
    ZMenuView* m_templeMenu = nullptr;
    ZThingMenuViewModel* m_shortcutModel = nullptr;
    ZThingMenuViewModel* m_catalogModel = nullptr;
    ZThingMenuViewModel* m_tagModel = nullptr;
    ZNoteTempleListModel* m_templeModel = nullptr;
};

#endif
