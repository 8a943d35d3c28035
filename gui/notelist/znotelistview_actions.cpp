// ZNoteListView: the note actions, the menus of things and templates, the
// grid's context menu and the menus of empty cells.
#include "znotelistview.h"

#include "tolvartableview.h"
#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zlog.h"
#include "zmenumanager.h"
#include "zmenuview.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "znotegui.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetablemodel.h"
#include "znotetag.h"
#include "znotetemplate.h"
#include "znotetemplelistmodel.h"
#include "znotehistory.h"
#include "zthingmenuviewmodel.h"
#include "zstat.h"
#include "zusagepromotion.h"
#include "zwritefailure.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

void ZNoteListView::initNoteActions()
{
    const auto make = [this](const QString& text, const QString& icon, const char* name, const char* slot) {
        QAction* action = new QAction(text, this);
        if (!icon.isEmpty())
            action->setIcon(QIcon::fromTheme(icon));
        if (name)
            action->setObjectName(QLatin1String(name));
        connect(action, SIGNAL(triggered()), this, slot);
        return action;
    };
    m_actNewNote = make(tr("New Note"), QString(), "actNewNote", SLOT(onNewNoteAction()));
    // Ctrl+N is the main window's own "New Note", which does the same; two
    // actions on one key would cancel each other out.
    m_actNewExtNote = make(tr("New Note"), QStringLiteral("richnotes"), "actNewExtNote", SLOT(onNewExtNoteAction()));
    m_actNewTextNote = make(tr("New Text Note"), QStringLiteral("textnotes"), "actNewTextNote",
                            SLOT(onNewTextNoteAction()));
    m_actNewTextNote->setShortcut(QKeySequence(QStringLiteral("Alt+N")));
    m_actOpenNoteWin = make(tr("Open In Window"), QString(), "actOpenNoteWin", SLOT(onOpenNoteWinAction()));
    m_actOpenNoteWin->setShortcuts({QKeySequence(QStringLiteral("Alt+Enter")), QKeySequence(QStringLiteral("Alt+Return"))});
    m_actMakeNoteTop = make(tr("Make Note Top"), QStringLiteral("maketop"), "actMakeNoteTop",
                            SLOT(onMakeNoteTopAction()));
    m_actMakeNoteTopNormal = make(tr("Remove Top"), QString(), "actMakeNoteTopNormal",
                                  SLOT(onMakeNoteTopNormalAction()));
    m_actDeleteNote = make(tr("Delete Note"), QStringLiteral("editor-delete"), "actDeleteNote",
                           SLOT(onDeleteNoteAction()));
    m_actDeleteNote->setShortcut(QKeySequence(QKeySequence::Delete));
    m_actPreNote = make(tr("Pre Note"), QString(), nullptr, SLOT(onPreNoteAction()));
    m_actNextNote = make(tr("Next Note"), QString(), nullptr, SLOT(onNextNoteAction()));
    m_actPreRow = make(tr("Pre Row"), QString(), nullptr, SLOT(onPreRowAction()));
    m_actNextRow = make(tr("Next Row"), QString(), nullptr, SLOT(onNextRowAction()));
    m_actRestoreNote = make(tr("Restore Note"), QString(), nullptr, SLOT(onRestoreNoteAction()));
    m_actDestoryNote = make(tr("Destory Note"), QString(), nullptr, SLOT(onDestoryNoteAction()));
    m_actDestoryAllNote = make(tr("Destory All Note"), QString(), nullptr, SLOT(onDestoryAllNoteAction()));
    m_actNoteHistory = make(tr("Note History"), QStringLiteral("history"), nullptr, SLOT(onNoteHistoryAction()));
    m_actLockNode = make(tr("Unlock Node"), QStringLiteral("lock"), nullptr, SLOT(onLockNodeAction()));
    m_actAddToFavorite = make(tr("Add Favorite"), QStringLiteral("favorite"), "actAddToFavorite",
                              SLOT(onAddToFavoriteAction()));
    m_actAddToFavorite->setShortcut(QKeySequence(QStringLiteral("Alt+F")));
    m_actRemoveFavorite = make(tr("Remove from this Catagory"), QStringLiteral("removelink"), "actRemoveFavorite",
                               SLOT(onRemoveFavoriteAction()));
    m_actSelectNote = make(tr("Select Note"), QStringLiteral("select"), "actSelectNote", SLOT(onSelectNoteAction()));
    m_actSelectAllNote = make(tr("Select All Note"), QString(), "actSelectAllNote", SLOT(onSelectAllNoteAction()));
    m_noteActionList.append(m_actNewExtNote);

    // The search scopes; the search box offers four of them.
    const auto scope = [&make](const QString& text, const char* name, const char* slot, bool checked) {
        QAction* action = make(text, QString(), name, slot);
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    m_actSearchCurrent = scope(tr("Current Category"), "actSearchCurrent", SLOT(onSearchCurrentAction()), true);
    m_actSearchAll = scope(tr("EveryThing"), "actSearchAll", SLOT(onSearchAllAction()), true);
    m_actSearchNoteOnly = scope(tr("Note Content"), "actSearchNoteOnly", SLOT(onSearchNoteOnlyAction()), false);
    m_actSearchTitleOnly = scope(tr("Category Only"), "actSearchTitleOnly", SLOT(onSearchTitleAction()), false);
    m_actSearchCommentOnly = scope(tr("Tag Only"), "actSearchCommentOnly", SLOT(onSearchCommentOnlyAction()), false);
    m_actSearchAttachOnly = scope(tr("Meta Only"), "actSearchAttachOnly", SLOT(onSearchAttachOnlyAction()), false);
    m_scopeMenu = new QMenu(this);
    m_scopeMenu->setObjectName(QStringLiteral("searchScopeMenu"));
    m_scopeMenu->addAction(m_actSearchAll);
    m_scopeMenu->addSeparator();
    m_scopeMenu->addActions({m_actSearchNoteOnly, m_actSearchTitleOnly, m_actSearchCommentOnly});
}

void ZNoteListView::initNoteMenus()
{
    m_shortcutModel = new ZThingMenuViewModel(this);
    m_shortcutMenu = new ZMenuView(tr("Add ShortCut To"), this);
    m_shortcutMenu->setModel(m_shortcutModel, false);
    connect(m_shortcutMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteListView::onVirtualCatalogMenuTriggered);

    m_catalogModel = new ZThingMenuViewModel(this);
    m_catalogMenu = new ZMenuView(tr("Choose category"), this);
    m_catalogMenu->setIcon(QIcon::fromTheme(QStringLiteral("category")));
    m_catalogMenu->setModel(m_catalogModel, false);
    m_catalogMenu->setSeparators({3, 8});
    connect(m_catalogMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteListView::onCatalogMenuTriggered);

    m_tagModel = new ZThingMenuViewModel(this);
    m_tagMenu = new ZMenuView(tr("Add Tag"), this);
    m_tagMenu->setIcon(QIcon::fromTheme(QStringLiteral("tags")));
    m_tagMenu->setModel(m_tagModel, false);
    connect(m_tagMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteListView::onTagMenuTriggered);

    m_templeModel = new ZNoteTempleListModel(this);
    m_templeMenu = new ZMenuView(tr("New Note From Templates"), this);
    m_templeMenu->setObjectName(QStringLiteral("menuNoteTemplate"));
    m_templeMenu->setModel(m_templeModel, false);
    connect(m_templeMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteListView::onTempleMenuTriggered);
}

void ZNoteListView::registerMainMenus()
{
    ZMenuManager* menus = ZMenuManager::getInstance();
    for (TolvarNote_Menu_t id : {Menu_File, Menu_Create}) {
        menus->addChildMenu(id, m_actNewExtNote);
        menus->addChildMenu(id, m_templeMenu);
    }
    menus->addChildMenu(Menu_Organize, m_actAddToFavorite);
    menus->addChildMenu(Menu_Network, m_actNoteHistory);
}

// --- New notes ----------------------------------------------------------------

void ZNoteListView::onNewNoteAction()
{
    newNoteAction(ZNOTE_TYPE_ZNF);
}

void ZNoteListView::onNewExtNoteAction()
{
    newNoteAction(ZNOTE_TYPE_ZNF);
}

void ZNoteListView::onNewTextNoteAction()
{
    newNoteAction(ZNOTE_TYPE_TEXT);
}

void ZNoteListView::onTempleMenuTriggered(const QModelIndex& index)
{
    if (ZNoteTemplate* temple = zExactPointer<ZNoteTemplate>(m_templeModel->data(index, ZItemRole)))
        newNoteAction(ZNOTE_TYPE_ZNF, temple);
}

QMenu* ZNoteListView::createEmptyCellMenu(bool trash)
{
    QMenu* menu = new QMenu(this);
    menu->addAction(trash ? m_actDestoryAllNote : m_actNewExtNote);
    return menu;
}

static void runMenuAtCursor(QMenu* menu)
{
    ZDialogProvider::instance()->execMenu(menu, QCursor::pos());
    menu->deleteLater();
}

void ZNoteListView::onNoteListMouseReleased(QMouseEvent* event)
{
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    if (!event || event->button() != Qt::LeftButton || !category)
        return;
    const int flags = category->getFlag();
    if (flags == 0 && category->getNoteNum() <= 0) {
        newNoteAction(ZNOTE_TYPE_ZNF);
        return;
    }
    if (getCurrNote() || flags == ZCATEGORY_VIRTUAL || flags == ZCATEGORY_LOCKED)
        return;
    runMenuAtCursor(createEmptyCellMenu(flags == ZCATEGORY_TRASH));
}

void ZNoteListView::onNewNoteReq(const QPoint& pos)
{
    Q_UNUSED(pos);
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    if (!category || (category->getFlag() & ZCATEGORY_VIRTUAL))
        return;
    if (category->getNoteNum() < 1) {
        onNewExtNoteAction();
        return;
    }
    runMenuAtCursor(createEmptyCellMenu(category->getFlag() & ZCATEGORY_TRASH));
}

// --- The context menu -------------------------------------------------------------

void ZNoteListView::fillThingMenu(ZMenuView* menu, ZThingMenuViewModel* model, QList<ZThing*> things,
                                  ZNoteStore* store, int statType)
{
    const int promoted = statType < 0 ? 0 : zPromoteByUsage(things, store, statType);
    model->setList(things);
    menu->setModel(model, false);
    if (statType >= 0)
        menu->setSeparators({promoted});
}

QMenu* ZNoteListView::createNoteContextMenu()
{
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    if (!category)
        return nullptr;
    const int flags = category->getFlag();
    ZNote* note = getCurrNote();
    QMenu* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("noteContextMenu"));

    if (flags == ZCATEGORY_LOCKED) {
        menu->addAction(m_actLockNode);
    } else if (flags == ZCATEGORY_TRASH) {
        menu->addAction(m_actRestoreNote);
        menu->addSeparator();
        menu->addAction(m_actDestoryNote);
        menu->addAction(m_actDestoryAllNote);
    } else if (flags != ZCATEGORY_VIRTUAL) {
        menu->addAction(m_actNewExtNote);
        menu->addMenu(m_templeMenu);
        menu->addSeparator();
    }

    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (note && flags != ZCATEGORY_TRASH) {
        menu->addAction(m_actOpenNote);
        menu->addAction(m_actOpenNoteWin);
        menu->addSeparator();
        menu->addAction(note->getSeq() != 0 ? m_actMakeNoteTop : m_actMakeNoteTopNormal);
        menu->addAction(m_actSelectNote);
        menu->addAction(m_actSelectAllNote);
        if (flags == 0)
            menu->addAction(m_actAddToFavorite);
        else if (flags & ZCATEGORY_VIRTUAL)
            menu->addAction(m_actRemoveFavorite);
        menu->addAction(m_actNoteHistory);
        const QList<ZNoteCategory*> virtuals = store ? store->fetchCategoryByType(ZCATEGORY_VIRTUAL)
                                                     : QList<ZNoteCategory*>();
        if (!virtuals.isEmpty()) {
            fillThingMenu(m_shortcutMenu, m_shortcutModel, QList<ZThing*>(virtuals.begin(), virtuals.end()), store, -1);
            menu->addMenu(m_shortcutMenu);
        }
        menu->addSeparator();
        menu->addAction(m_actDeleteNote);
    }
    if (note && store) {
        menu->addSeparator();
        const QList<ZNoteCategory*> categories = store->fetchCategoryByType(0);
        fillThingMenu(m_catalogMenu, m_catalogModel, QList<ZThing*>(categories.begin(), categories.end()), store,
                      ZSTAT_CATEGORY);
        menu->addMenu(m_catalogMenu);
        const QList<ZNoteTag*> tags = store->fetchTagList();
        fillThingMenu(m_tagMenu, m_tagModel, QList<ZThing*>(tags.begin(), tags.end()), store, ZSTAT_TAG);
        menu->addMenu(m_tagMenu);
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void ZNoteListView::showNoteContextMenu(const QPoint& pos)
{
    QMenu* menu = createNoteContextMenu();
    if (!menu)
        return;
    ZDialogProvider::instance()->execMenu(menu, m_table->viewport()->mapToGlobal(pos));
    menu->deleteLater();
}

// --- Note actions -------------------------------------------------------------------

void ZNoteListView::onOpenNoteWinAction()
{
    ZNote* note = getCurrNote();
    if (!note || !note->getStore())
        return;
    ZNoteEditor::openInWindow(note);
    ZNoteSession::getInstance()->setCurrNote(note);
}

void ZNoteListView::showPinnedFirst()
{
    QList<ZNote*> copy = m_model->noteList();
    QList<ZNote*> ordered;
    for (ZNote* n : qAsConst(copy)) {
        if (n && n->getSeq() == 0)
            ordered.prepend(n);
    }
    for (ZNote* n : qAsConst(copy)) {
        if (!n || n->getSeq() != 0)
            ordered.append(n);
    }
    setModelData(ordered, false);
}

void ZNoteListView::onMakeNoteTopAction()
{
    ZNote* note = getCurrNote();
    if (!note || !note->getStore())
        return;
    if (!note->getStore()->moveNote2Top(note))
        ZWriteFailure::tell(this, tr("Make Top"), tr("\"%1\" could not be put on top.").arg(note->getName()));
    showPinnedFirst();
}

void ZNoteListView::onMakeNoteTopNormalAction()
{
    ZNote* note = getCurrNote();
    if (!note || !note->getStore())
        return;
    if (!note->getStore()->moveNoteTop2Normal(note))
        ZWriteFailure::tell(this, tr("Make Normal"), tr("\"%1\" could not be taken off the top.").arg(note->getName()));
    showPinnedFirst();
}

void ZNoteListView::onDeleteNoteAction()
{
    ZNote* note = getCurrNote();
    if (note && note->getStore() && !note->getStore()->deleteNote(note))
        ZWriteFailure::tell(this, tr("Delete"), tr("\"%1\" could not be deleted.").arg(note->getName()));
}

void ZNoteListView::onRestoreNoteAction()
{
    ZNote* note = getCurrNote();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store)
        return;
    const QString uid = note->getUid();
    if (store->restoreNote(uid))
        onNoteDeleted(store, uid);
    else
        ZWriteFailure::tell(this, tr("Restore"), tr("\"%1\" could not be restored.").arg(note->getName()));
}

void ZNoteListView::onDestoryNoteAction()
{
    ZNote* note = getCurrNote();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store)
        return;
    const QString uid = note->getUid();
    const QString name = note->getName();
    if (store->destoryNote(uid))
        onNoteDeleted(store, uid);
    else
        ZWriteFailure::tell(this, tr("Delete"), tr("\"%1\" could not be deleted.").arg(name));
}

void ZNoteListView::onDestoryAllNoteAction()
{
    ZNote* note = getCurrNote();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store)
        return;
    if (!store->emptyTrash()) {
        ZWriteFailure::tell(this, tr("Empty Trash"), tr("Some notes could not be deleted; they stay in the trash."));
        // The list shows what the trash still holds.
        if (m_gui)
            emit categoryReloadRequested();
        return;
    }
    QList<ZNote*> none;
    m_model->setNoteList(none, false);
    resetTable();
}

void ZNoteListView::onNoteHistoryAction()
{
    ZNote* note = getCurrNote();
    if (!note)
        return;
    auto* dialog = new ZNoteHistory(nullptr);
    dialog->setNote(note);
    ZDialogProvider::instance()->execDialog(dialog);
    dialog->deleteLater();
}

void ZNoteListView::onLockNodeAction()
{
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    if (!category)
        return;
    const int flags = category->getFlag();
    category->setFlag(flags & ZCATEGORY_LOCKED ? flags & ~ZCATEGORY_LOCKED : flags | ZCATEGORY_LOCKED);
    if (!category->save()) {
        category->setFlag(flags);
        ZWriteFailure::tell(this, flags & ZCATEGORY_LOCKED ? tr("Unlock") : tr("Lock"),
                            flags & ZCATEGORY_LOCKED ? tr("\"%1\" could not be unlocked.").arg(category->getName())
                                                     : tr("\"%1\" could not be locked.").arg(category->getName()));
        return;
    }
    if (flags & ZCATEGORY_LOCKED)
        category->fetchSubCategorys();
    else
        category->clearChild();
    if (m_gui)
        emit catalogNodeRefreshRequested();
}

void ZNoteListView::onSelectNoteAction()
{
    ZNote* note = getCurrNote();
    if (note && m_gui)
        m_gui->add2PoolList(note);
}

void ZNoteListView::onSelectAllNoteAction()
{
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    if (category)
        m_gui->add2PoolList(category->fetchNoteList());
}

void ZNoteListView::onAddToFavoriteAction()
{
    ZNote* note = getCurrNote();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store)
        return;
    const QString id = store->getSetting(QStringLiteral("favorite_id"));
    ZNoteCategory* favourite = store->loadCategory(id, false);
    if (!favourite && store->initFavoriteCategory())
        favourite = store->loadCategory(id, false);
    if (!favourite || !store->insertRelation(favourite->getUid(), note->getUid(), 1)) {
        ZWriteFailure::tell(this, tr("Add To Favorite"),
                            tr("\"%1\" could not be added to the favourites.").arg(note->getName()));
        return;
    }
    store->updateCategoryNoteNum(favourite);
}

void ZNoteListView::onRemoveFavoriteAction()
{
    ZNote* note = getCurrNote();
    ZNoteCategory* category = m_gui ? m_gui->getCurrCategory() : nullptr;
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!note || !store || !(category->getFlag() & ZCATEGORY_VIRTUAL))
        return;
    const QString uid = note->getUid();
    if (!store->deleteRelation(category->getUid(), uid)) {
        ZWriteFailure::tell(this, tr("Remove"),
                            tr("\"%1\" could not be taken out of \"%2\".").arg(note->getName(), category->getName()));
        return;
    }
    store->updateCategoryNoteNum(category);
    onNoteDeleted(store, uid);
}

void ZNoteListView::onVirtualCatalogMenuTriggered(const QModelIndex& index)
{
    ZNote* note = getCurrNote();
    ZNoteCategory* category =
        qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(m_shortcutModel->data(index, ZItemRole)));
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!note || !store)
        return;
    if (!store->insertRelation(category->getUid(), note->getUid(), 1)) {
        ZWriteFailure::tell(this, tr("Link"),
                            tr("\"%1\" could not be linked into \"%2\".").arg(note->getName(), category->getName()));
        return;
    }
    store->updateCategoryNoteNum(category);
}

void ZNoteListView::onCatalogMenuTriggered(const QModelIndex& index)
{
    ZNote* note = getCurrNote();
    ZNoteCategory* chosen =
        qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(m_catalogModel->data(index, ZItemRole)));
    ZNoteStore* store = chosen ? chosen->getStore() : nullptr;
    if (!note || !store)
        return;
    ZNoteCategory* present = store->loadCategory(note->getCategoryId(), false);
    if ((note->getNoteflag() == 1 && !store->restoreNote(note->getUid()))
        || !present || !store->moveNote2Category(note, present, chosen)) {
        ZWriteFailure::tell(this, tr("Move"),
                            tr("\"%1\" could not be moved to \"%2\".").arg(note->getName(), chosen->getName()));
        return;
    }
    note->setCategoryId(chosen->getUid());
    // The list shows the browsed category again, now without the note (a
    // null here would show the first store's root while the tree still
    // marks the category: its notes would look gone).
    if (m_gui)
        emit categoryReloadRequested();
}

void ZNoteListView::onTagMenuTriggered(const QModelIndex& index)
{
    ZNote* note = getCurrNote();
    ZNoteTag* tag = qobject_cast<ZNoteTag*>(zExactPointer<ZThing>(m_tagModel->data(index, ZItemRole)));
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!tag || !store)
        return;
    if (!store->tagNote(note, tag)) {
        ZWriteFailure::tell(this, tr("Add Tag"),
                            tr("\"%1\" could not be tagged \"%2\".").arg(note->getName(), tag->getName()));
        return;
    }
    if (tag->getScript().isEmpty())
        return;
    // The tag's script may have changed the note: open frames show it anew.
    for (ZNoteCellEditor* frame : {m_htmlFrame.data(), m_textFrame.data()}) {
        if (frame && frame->isVisible())
            frame->reload();
    }
}
