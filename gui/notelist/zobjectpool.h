#ifndef ZOBJECTPOOL_H
#define ZOBJECTPOOL_H

#include "tolvarnotegui_global.h"

#include <QDockWidget>
#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QPointer>

class QAction;
class QGroupBox;
class QHBoxLayout;
class QScrollArea;
class QToolBar;
class QToolButton;
class ZMenuView;
class ZNote;
class ZNoteGui;
class ZNotePreview;
class ZNoteStore;
class ZNoteTag;
class ZThing;
class ZThingMenuViewModel;

// The object pool docked at the bottom of the main window: notes the user
// collected from anywhere, shown as a row of preview tiles, and the batch
// actions that apply to all of them at once (tag, de-tag, favourite, copy
// here, move, link, export, trash).
//
// Only notes are collected; anything else is ignored. Membership is a hash
// look-up, and tiles are made for the part of the row the user can scroll
// to, a block at a time, so that thousands of pooled notes do not make
// thousands of widgets at once.
//
// Definitions: the panel, collecting and tiles in zobjectpool.cpp; the
// batch actions in zobjectpool_actions.cpp.
class TOLVARNOTEGUI_EXPORT ZObjectPool : public QDockWidget
{
    Q_OBJECT
public:
    explicit ZObjectPool(QWidget* parent = nullptr);
    ~ZObjectPool() override;

    // The window's current category and note; actions that need them do
    // nothing until it is set. Browsing the pool and refreshing the tree
    // are asked for by the signals below.
    void setMainGui(ZNoteGui* gui) { m_mainGui = gui; }
    ZNoteGui* mainGui() const { return m_mainGui; }

    void add2PoolList(ZThing* thing);
    void add2PoolList(QList<ZNote*> list);
    // Forgets every note, hides the panel and deletes every tile.
    void clearPoolList();
    QList<ZThing*> getPoolList() const;
    // The notes of a closing store leave the pool.
    void removeStoreNotes(ZNoteStore* store);
    // The store read its rows anew (another copy's changes came in, its
    // database was swapped): the pooled notes of the store go on as it
    // holds them now, by uid, in their places, their tiles showing them as
    // they are now and staying selected; only a note no longer stored
    // leaves. The panel stays as it was.
    void followStoreRows(ZNoteStore* store);

    void initGui();
    // The category and tag menus of the current store.
    void updateMenuView();

    // The tool actions 1 to 15 of the tool bar, in order (tool buttons as
    // their default actions); the settings toggles.
    QList<QAction*> toolActions() const { return m_toolActions; }
    QAction* autoClearAction() const { return m_actAutoClear; }
    QAction* autoCloseAction() const { return m_actAutoClose; }
    ZMenuView* tagMenu() const { return m_tagMenu; }
    ZMenuView* deTagMenu() const { return m_deTagMenu; }
    ZMenuView* categoryMenu() const { return m_categoryMenu; }
    // The tiles made so far, in row order.
    QList<ZNotePreview*> tiles() const;
    ZNotePreview* tileOf(ZThing* thing) const;
    // How many tiles were ever made (for the benchmark).
    int tilesMade() const { return m_tilesMade; }
    // Tiles are made in blocks of this size as the row scrolls.
    static int tileBlock;

signals:
    // The centre note list should show these notes (a double click on the pool).
    void noteListBrowse(QList<ZNote*> notes);
    // The category tree should be read again (notes were copied or moved).
    void catalogRefreshRequested();

public slots:
    void onRemoveObject(ZThing* thing);
    void onObjectSelectChanged(ZThing* thing);
    void onTagListDoubleClicked(ZNoteTag* tag);
    void onRemoveFromPoolAction();
    void onClearPoolAction();
    void onHidePoolAction();
    void onSavePoolAction();
    void onAddFavoriteAction();
    void onPasteToCatalogAction();
    void onLinkToNoteAction();
    void onExportAction();
    void onRemoveAllAction();
    void onApplayCmdAction();
    void onApplayScriptAction();
    void onAutoClearAction();
    void onAutoCloseAction();
    void onCatalogMenuTriggered(const QModelIndex& index);
    void onTagMenuTriggered(const QModelIndex& index);
    void onDeTagMenuTriggered(const QModelIndex& index);
    void onTagSelected(ZNoteTag* tag);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The pooled notes still alive, in pool order.
    QList<ZNote*> notes() const;
    bool contains(ZNote* note) const;
    void appendNote(ZNote* note);
    // Makes the tiles of the pooled notes up to count (all when negative).
    void makeTiles(int count);
    void makeMoreTiles();
    ZNotePreview* makeTile(ZNote* note, bool styled);
    void dropTile(ZNote* note);
    // The tile's look from its note, as a tile made one by one gets it.
    static void styleTile(ZNotePreview* tile, ZNote* note);
    void removeNote(ZNote* note);
    // The tags the pooled notes carry, for the de-tag menu.
    void updateDeTagList();
    void setActionsEnabled(int from, int to, bool enabled);
    void afterAction();
    // Tells that a batch action ended where the user stopped a script of it.
    void tellStopped(const QString& title, const QString& text);
    void writeToggle(const char* key, bool value);

    // A pooled note: its object, and the store and uid it is by, which
    // outlive an object the store let go (its database was swapped).
    struct Entry {
        QPointer<ZNote> note;
        // The object as the tile map knows it, never read through.
        ZNote* key = nullptr;
        QPointer<ZNoteStore> store;
        QString uid;
    };
    void removeAt(int index);

    ZNoteGui* m_mainGui = nullptr;
    QList<Entry> m_list;
    QHash<ZNote*, QPointer<ZNote>> m_members;
    QHash<ZNote*, ZNotePreview*> m_tiles;
    // Tiles exist for the first m_shown notes of the pool list.
    int m_shown = 0;
    int m_tilesMade = 0;

    QToolBar* m_toolBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QGroupBox* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QList<QAction*> m_toolActions;
    QAction* m_actRemoveSelected = nullptr;
    QAction* m_actPaste = nullptr;
    QAction* m_actAutoClear = nullptr;
    QAction* m_actAutoClose = nullptr;
    ZMenuView* m_tagMenu = nullptr;
    ZMenuView* m_deTagMenu = nullptr;
    ZMenuView* m_categoryMenu = nullptr;
    ZThingMenuViewModel* m_tagModel = nullptr;
    ZThingMenuViewModel* m_deTagModel = nullptr;
    ZThingMenuViewModel* m_categoryModel = nullptr;
};

#endif
