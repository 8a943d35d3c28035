// ZNoteListActions: the note actions of the note list, the menus of things
// and templates, the grid's context menu and the menus of empty cells, and
// the note operations behind them.
#include "znotelistactions.h"

#include "tolvareditorabs.h"
#include "tolvartableview.h"
#include "zappsettings.h"
#include "zcurrentnote.h"
#include "zdialogprovider.h"
#include "zexactvariant.h"
#include "zglobalshortcut.h"
#include "zglobalshortcutbackend.h"
#include "zguiclock.h"
#include "zitemroles.h"
#include "zlog.h"
#include "zmenumanager.h"
#include "zmenuview.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecelldelegate.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "znotegui.h"
#include "znewnoteplace.h"
#include "znewnotetyping.h"
#include "znotehistory.h"
#include "znotelistview.h"
#include "znotesession.h"
#include "znotestore.h"
#include "znotetag.h"
#include "znotetemplate.h"
#include "znotetemplelistmodel.h"
#include "zstat.h"
#include "zthingmenuviewmodel.h"
#include "zusagepromotion.h"
#include "zutils.h"
#include "ztabtitle.h"
#include "zwritefailure.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

ZNoteListActions::ZNoteListActions(ZNoteListView* view)
    : QObject(view)
    , m_view(view)
{
    // The actions are the view's children; most run here, the cell moves in
    // the view.
    const auto make = [this](const QString& text, const QString& icon, const char* name, const char* slot,
                             QObject* receiver = nullptr) {
        QAction* action = new QAction(text, m_view);
        if (!icon.isEmpty())
            action->setIcon(QIcon::fromTheme(icon));
        if (name)
            action->setObjectName(QLatin1String(name));
        connect(action, SIGNAL(triggered()), receiver ? receiver : this, slot);
        return action;
    };
    // Opening the current note in a tab: keypad Enter and the main Return
    // key both count as Enter.
    m_actOpenNote = new QAction(tr("Open In Tab"), m_view);
    m_actOpenNote->setObjectName(QStringLiteral("actOpenNote"));
    m_actOpenNote->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Enter")),
                                 QKeySequence(QStringLiteral("Ctrl+Return"))});
    connect(m_actOpenNote, &QAction::triggered, this, &ZNoteListActions::onOpenNoteAction);

    m_actNewNote = make(tr("New Note"), QString(), "actNewNote", SLOT(onNewNoteAction()));
    m_actNewExtNote = make(tr("New Note"), QStringLiteral("richnotes"), "actNewExtNote", SLOT(onNewExtNoteAction()));
    // Ctrl+N is also the window's own "New Note"; two shortcuts on one key
    // would cancel each other out. The grid takes the key before the
    // window's shortcuts (see the view's initTable) and triggers this action
    // itself, so the action is added to no widget: its shortcut is shown in
    // the menus.
    m_actNewExtNote->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    m_actNewExtNote->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_actNewTextNote = make(tr("New Text Note"), QStringLiteral("textnotes"), "actNewTextNote",
                            SLOT(onNewTextNoteAction()));
    // A plain-text note from anywhere in the program: the main window and
    // the note windows take the key for this action (a modal dialog still
    // keeps its keys).
    m_actNewTextNote->setShortcut(QKeySequence(QStringLiteral("Alt+N")));
    m_actNewTextNote->setShortcutContext(Qt::ApplicationShortcut);
    m_actOpenNoteWin = make(tr("Open In Window"), QString(), "actOpenNoteWin", SLOT(onOpenNoteWinAction()));
    m_actOpenNoteWin->setShortcuts({QKeySequence(QStringLiteral("Alt+Enter")), QKeySequence(QStringLiteral("Alt+Return"))});
    m_actMakeNoteTop = make(tr("Make Note Top"), QStringLiteral("maketop"), "actMakeNoteTop",
                            SLOT(onMakeNoteTopAction()));
    m_actMakeNoteTopNormal = make(tr("Remove Top"), QString(), "actMakeNoteTopNormal",
                                  SLOT(onMakeNoteTopNormalAction()));
    m_actDeleteNote = make(tr("Delete Note"), QStringLiteral("editor-delete"), "actDeleteNote",
                           SLOT(onDeleteNoteAction()));
    m_actDeleteNote->setShortcut(QKeySequence(QKeySequence::Delete));
    m_actPreNote = make(tr("Pre Note"), QString(), nullptr, SLOT(onPreNoteAction()), m_view);
    m_actNextNote = make(tr("Next Note"), QString(), nullptr, SLOT(onNextNoteAction()), m_view);
    m_actPreRow = make(tr("Pre Row"), QString(), nullptr, SLOT(onPreRowAction()), m_view);
    m_actNextRow = make(tr("Next Row"), QString(), nullptr, SLOT(onNextRowAction()), m_view);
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
}

void ZNoteListActions::initMenus()
{
    m_shortcutModel = new ZThingMenuViewModel(m_view);
    m_shortcutMenu = new ZMenuView(tr("Add ShortCut To"), m_view);
    m_shortcutMenu->setModel(m_shortcutModel, false);
    connect(m_shortcutMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteListActions::onVirtualCatalogMenuTriggered);

    m_catalogModel = new ZThingMenuViewModel(m_view);
    m_catalogMenu = new ZMenuView(tr("Choose category"), m_view);
    m_catalogMenu->setIcon(QIcon::fromTheme(QStringLiteral("category")));
    m_catalogMenu->setModel(m_catalogModel, false);
    m_catalogMenu->setSeparators({3, 8});
    connect(m_catalogMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteListActions::onCatalogMenuTriggered);

    m_tagModel = new ZThingMenuViewModel(m_view);
    m_tagMenu = new ZMenuView(tr("Add Tag"), m_view);
    m_tagMenu->setIcon(QIcon::fromTheme(QStringLiteral("tags")));
    m_tagMenu->setModel(m_tagModel, false);
    connect(m_tagMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteListActions::onTagMenuTriggered);

    m_templeModel = new ZNoteTempleListModel(m_view);
    m_templeMenu = new ZMenuView(tr("New Note From Templates"), m_view);
    m_templeMenu->setObjectName(QStringLiteral("menuNoteTemplate"));
    m_templeMenu->setModel(m_templeModel, false);
    connect(m_templeMenu, QOverload<const QModelIndex&>::of(&ZMenuView::triggered), this,
            &ZNoteListActions::onTempleMenuTriggered);
}

QList<QAction*> ZNoteListActions::gridActions() const
{
    return {m_actOpenNote, m_actOpenNoteWin, m_actDeleteNote, m_actAddToFavorite};
}

ZNoteCategory* ZNoteListActions::currentCategory() const
{
    return m_view->noteGui() ? m_view->noteGui()->getCurrCategory() : nullptr;
}

void ZNoteListActions::registerMainMenus()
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

// A new note in the current category, next to the current note; the store's
// noteAdded brings it into the grid with its editor open.
void ZNoteListActions::newNoteAction(ZNoteType_t type, ZNoteTemplate* temple)
{
    ZNewNoteTyping::Command typing;
    ZNoteCategory* category = ZNewNotePlace::check(currentCategory());
    if (!category)
        return;
    // Chosen in a menu that had the keyboard (the empty area's, by Return
    // or its key): until the window has it back, what is typed next would
    // reach no window. The desktop keeps it for the note.
    ZGlobalShortcut::backend()->holdKeysForOurWindow();
    ZNoteStore* store = category->getStore();
    m_view->noteGui()->switchCenterTab(nullptr);
    ZNote* neighbour = m_view->getCurrNote();

    ZNote* note = new ZNote;
    note->setContentType(uint(type));
    note->setStore(store);
    note->setName(QString());
    note->setCategoryId(category->getUid());
    QString style;
    if (ZAppSettings::getQuickValue(QStringLiteral("notelist.randomStyle")).toBool()) {
        const QStringList colours = ZUtils::listAllColor();
        if (!colours.isEmpty())
            style = QStringLiteral("background-color :")
                    + colours.at(int(ZGuiClock::nowMs() % colours.size()));
    } else {
        style = ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString();
    }
    note->setStyle(QStringLiteral("znote_preview_style"), style);
    m_view->openWhenAdded(note);
    if (!store->insertNote(note, category, neighbour, true)) {
        delete note;
        ZNewNotePlace::tellNotAdded(category, m_view);
        return;
    }
    typing.made(note);
    if (temple)
        note->fromTemplate(temple);
    ZNoteTag* tag = m_view->noteGui()->getCurrTag();
    if (tag && !store->tagNote(note, tag))
        ZWriteFailure::tell(m_view, tr("New Note"), tr("The new note could not be tagged \"%1\".").arg(tag->getName()));
    if (ZNoteSession* session = ZNoteSession::getInstance())
        session->setCurrNote(note);
}

void ZNoteListActions::onNewNoteAction()
{
    newNoteAction(ZNOTE_TYPE_ZNF);
}

void ZNoteListActions::onNewExtNoteAction()
{
    newNoteAction(ZNOTE_TYPE_ZNF);
}

void ZNoteListActions::onNewTextNoteAction()
{
    newNoteAction(ZNOTE_TYPE_TEXT);
}

void ZNoteListActions::onTempleMenuTriggered(const QModelIndex& index)
{
    ZNoteTemplate* temple = zExactPointer<ZNoteTemplate>(m_templeModel->data(index, ZItemRole));
    if (!temple)
        return;
    // The note is made once the menu is done with the chosen entry: the
    // template's script lets events through, and the menu's entries go
    // with them. What is typed meanwhile waits for the note.
    const QPointer<ZNoteTemplate> chosen(temple);
    ZNewNoteTyping::makeLater(m_view, [this, chosen]() {
        if (chosen)
            newNoteAction(ZNOTE_TYPE_ZNF, chosen);
    });
}

namespace {

// While a menu is open it has the keyboard, and no window shortcut reaches
// past it: the key an entry shows (Ctrl+N on "New Note") chooses that entry
// here, as Return on it does.
class EntryKeys : public QObject
{
public:
    explicit EntryKeys(QMenu* menu)
        : QObject(menu)
        , m_menu(menu)
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->key() | int(key->modifiers() & ~Qt::KeypadModifier));
        for (QAction* entry : m_menu->actions()) {
            if (!entry->isEnabled() || !entry->isVisible() || !entry->shortcuts().contains(pressed))
                continue;
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                m_menu->setActiveAction(entry);
                QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(m_menu, &choose);
            }
            return true;
        }
        return false;
    }

private:
    QMenu* m_menu;
};

} // namespace

QMenu* ZNoteListActions::createEmptyCellMenu(bool trash)
{
    QMenu* menu = new QMenu(m_view);
    menu->addAction(trash ? m_actDestoryAllNote : m_actNewExtNote);
    new EntryKeys(menu);
    return menu;
}

static void runMenuAtCursor(QMenu* menu)
{
    ZDialogProvider::instance()->execMenu(menu, QCursor::pos());
    menu->deleteLater();
}

void ZNoteListActions::onNoteListMouseReleased(QMouseEvent* event)
{
    // One click does one thing: a press that made a note ends it.
    const bool pressMadeNote = m_pressMadeNote;
    m_pressMadeNote = false;
    ZNoteCategory* category = currentCategory();
    if (!event || event->button() != Qt::LeftButton || !category || pressMadeNote)
        return;
    const int flags = category->getFlag();
    if (flags == 0 && category->getNoteNum() <= 0) {
        newNoteAction(ZNOTE_TYPE_ZNF);
        return;
    }
    if (m_view->getCurrNote() || flags == ZCATEGORY_VIRTUAL || flags == ZCATEGORY_LOCKED)
        return;
    runMenuAtCursor(createEmptyCellMenu(flags == ZCATEGORY_TRASH));
}

void ZNoteListActions::onNewNoteReq(const QPoint& pos)
{
    Q_UNUSED(pos);
    ZNoteCategory* category = currentCategory();
    if (!category || (category->getFlag() & ZCATEGORY_VIRTUAL))
        return;
    if (category->getNoteNum() < 1) {
        onNewExtNoteAction();
        return;
    }
    runMenuAtCursor(createEmptyCellMenu(category->getFlag() & ZCATEGORY_TRASH));
}

// --- The context menu -------------------------------------------------------------

void ZNoteListActions::fillThingMenu(ZMenuView* menu, ZThingMenuViewModel* model, QList<ZThing*> things,
                                     ZNoteStore* store, int statType)
{
    const int promoted = statType < 0 ? 0 : zPromoteByUsage(things, store, statType);
    model->setList(things);
    menu->setModel(model, false);
    if (statType >= 0)
        menu->setSeparators({promoted});
}

QMenu* ZNoteListActions::createNoteContextMenu()
{
    ZNoteCategory* category = currentCategory();
    if (!category)
        return nullptr;
    const int flags = category->getFlag();
    ZNote* note = m_view->getCurrNote();
    QMenu* menu = new QMenu(m_view);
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

void ZNoteListActions::showNoteContextMenu(const QPoint& pos)
{
    QMenu* menu = createNoteContextMenu();
    if (!menu)
        return;
    ZDialogProvider::instance()->execMenu(menu, m_view->tableView()->viewport()->mapToGlobal(pos));
    menu->deleteLater();
}

// --- Note actions -------------------------------------------------------------------

namespace {

// The frame that has the keyboard now when it shows the note: the tab the
// note was just brought to.
ZNoteCellEditor* frameWithKeys(ZNote* note)
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<ZNoteCellEditor*>(widget))
            return frame->getNote() == note ? frame : nullptr;
    }
    return nullptr;
}

}

ZNote* ZNoteListActions::storedCurrNote() const
{
    ZNote* listed = m_view->getCurrNote();
    ZNote* stored = ZCurrentNote::of(listed);
    if (listed && !stored)
        ZCurrentNote::tellGone(m_view, listed);
    return stored;
}

// The note goes to a tab or a window of its own with what its grid editor
// holds (Ctrl+Return or Alt+Return typed in it): the editor writes it first,
// so that no two editors show different text of the note, and the caret
// goes along, so that typing goes on where it was. An edit that cannot be
// written keeps the note in the grid's editor alone.
void ZNoteListActions::onOpenNoteAction()
{
    ZNote* note = storedCurrNote();
    if (!m_view->noteGui() || !note || !m_view->cellDelegate()->saveFrames(note))
        return;
    const QVariant caret = m_view->cellDelegate()->caretOf(note);
    m_view->noteGui()->openCenterTab(note, QString());
    if (ZNoteCellEditor* shown = frameWithKeys(note))
        shown->getEditor()->restoreCaret(caret);
    if (ZNoteSession* session = ZNoteSession::getInstance())
        session->setCurrNote(note);
}

void ZNoteListActions::onOpenNoteWinAction()
{
    ZNote* note = storedCurrNote();
    if (!note || !note->getStore() || !m_view->cellDelegate()->saveFrames(note))
        return;
    // What is typed until the window system gives the new window the
    // keyboard is held for it, as for a new note's window: it would reach
    // the grid's editor of the note, left behind in the main window.
    ZNewNoteTyping::Command typing;
    typing.made(note);
    const QVariant caret = m_view->cellDelegate()->caretOf(note);
    if (ZNoteEditor* window = ZNoteEditor::openInWindow(note)) {
        window->frame()->getEditor()->restoreCaret(caret);
        ZNewNoteTyping::instance()->editorReady(note, window);
    }
    ZNoteSession::getInstance()->setCurrNote(note);
}

void ZNoteListActions::showPinnedFirst()
{
    QList<ZNote*> copy = m_view->modelData();
    QList<ZNote*> ordered;
    for (ZNote* n : qAsConst(copy)) {
        if (n && n->getSeq() == 0)
            ordered.prepend(n);
    }
    for (ZNote* n : qAsConst(copy)) {
        if (!n || n->getSeq() != 0)
            ordered.append(n);
    }
    m_view->setModelData(ordered, false);
}

void ZNoteListActions::onMakeNoteTopAction()
{
    ZNote* note = m_view->getCurrNote();
    if (!note || !note->getStore())
        return;
    if (!note->getStore()->moveNote2Top(note))
        ZWriteFailure::tell(m_view, tr("Make Top"), tr("\"%1\" could not be put on top.").arg(ZTabTitle::forNote(note)));
    showPinnedFirst();
}

void ZNoteListActions::onMakeNoteTopNormalAction()
{
    ZNote* note = m_view->getCurrNote();
    if (!note || !note->getStore())
        return;
    if (!note->getStore()->moveNoteTop2Normal(note))
        ZWriteFailure::tell(m_view, tr("Make Normal"), tr("\"%1\" could not be taken off the top.").arg(ZTabTitle::forNote(note)));
    showPinnedFirst();
}

void ZNoteListActions::onDeleteNoteAction()
{
    ZNote* note = m_view->getCurrNote();
    if (!note || !m_view->letGoEditors(note))
        return;
    if (note->getStore() && !note->getStore()->deleteNote(note))
        ZWriteFailure::tell(m_view, tr("Delete"), tr("\"%1\" could not be deleted.").arg(ZTabTitle::forNote(note)));
}

void ZNoteListActions::onRestoreNoteAction()
{
    ZNote* note = m_view->getCurrNote();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store)
        return;
    const QString uid = note->getUid();
    if (store->restoreNote(uid))
        m_view->onNoteDeleted(store, uid);
    else
        ZWriteFailure::tell(m_view, tr("Restore"), tr("\"%1\" could not be restored.").arg(ZTabTitle::forNote(note)));
}

void ZNoteListActions::onDestoryNoteAction()
{
    ZNote* note = m_view->getCurrNote();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store || !m_view->letGoEditors(note))
        return;
    const QString uid = note->getUid();
    const QString name = ZTabTitle::forNote(note);
    if (store->destoryNote(uid))
        m_view->onNoteDeleted(store, uid);
    else
        ZWriteFailure::tell(m_view, tr("Delete"), tr("\"%1\" could not be deleted.").arg(name));
}

void ZNoteListActions::onDestoryAllNoteAction()
{
    ZNote* note = m_view->getCurrNote();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store || !m_view->letGoEditors())
        return;
    if (!store->emptyTrash()) {
        ZWriteFailure::tell(m_view, tr("Empty Trash"), tr("Some notes could not be deleted; they stay in the trash."));
        // The list shows what the trash still holds.
        if (m_view->mainGui())
            emit m_view->categoryReloadRequested();
        return;
    }
    m_view->showEmptyList();
}

void ZNoteListActions::onNoteHistoryAction()
{
    ZNote* note = m_view->getCurrNote();
    if (!note)
        return;
    auto* dialog = new ZNoteHistory(nullptr);
    dialog->setNote(note);
    ZDialogProvider::instance()->execDialog(dialog);
    dialog->deleteLater();
}

void ZNoteListActions::onLockNodeAction()
{
    ZNoteCategory* category = currentCategory();
    if (!category)
        return;
    const int flags = category->getFlag();
    category->setFlag(flags & ZCATEGORY_LOCKED ? flags & ~ZCATEGORY_LOCKED : flags | ZCATEGORY_LOCKED);
    if (!category->save()) {
        category->setFlag(flags);
        ZWriteFailure::tell(m_view, flags & ZCATEGORY_LOCKED ? tr("Unlock") : tr("Lock"),
                            flags & ZCATEGORY_LOCKED ? tr("\"%1\" could not be unlocked.").arg(category->getName())
                                                     : tr("\"%1\" could not be locked.").arg(category->getName()));
        return;
    }
    if (flags & ZCATEGORY_LOCKED)
        category->fetchSubCategorys();
    else
        category->clearChild();
    if (m_view->mainGui())
        emit m_view->catalogNodeRefreshRequested();
}

void ZNoteListActions::onSelectNoteAction()
{
    ZNote* note = m_view->getCurrNote();
    if (note && m_view->noteGui())
        m_view->noteGui()->add2PoolList(note);
}

void ZNoteListActions::onSelectAllNoteAction()
{
    ZNoteCategory* category = currentCategory();
    if (category)
        m_view->noteGui()->add2PoolList(category->fetchNoteList());
}

void ZNoteListActions::onAddToFavoriteAction()
{
    ZNote* note = m_view->getCurrNote();
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!store)
        return;
    const QString id = store->getSetting(QStringLiteral("favorite_id"));
    ZNoteCategory* favourite = store->loadCategory(id, false);
    if (!favourite && store->initFavoriteCategory())
        favourite = store->loadCategory(id, false);
    if (!favourite || !store->insertRelation(favourite->getUid(), note->getUid(), 1)) {
        ZWriteFailure::tell(m_view, tr("Add To Favorite"),
                            tr("\"%1\" could not be added to the favourites.").arg(ZTabTitle::forNote(note)));
        return;
    }
    store->updateCategoryNoteNum(favourite);
}

void ZNoteListActions::onRemoveFavoriteAction()
{
    ZNote* note = m_view->getCurrNote();
    ZNoteCategory* category = currentCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!note || !store || !(category->getFlag() & ZCATEGORY_VIRTUAL))
        return;
    const QString uid = note->getUid();
    if (!store->deleteRelation(category->getUid(), uid)) {
        ZWriteFailure::tell(m_view, tr("Remove"),
                            tr("\"%1\" could not be taken out of \"%2\".").arg(ZTabTitle::forNote(note), category->getName()));
        return;
    }
    store->updateCategoryNoteNum(category);
    m_view->onNoteDeleted(store, uid);
}

void ZNoteListActions::onVirtualCatalogMenuTriggered(const QModelIndex& index)
{
    ZNote* note = m_view->getCurrNote();
    ZNoteCategory* category =
        qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(m_shortcutModel->data(index, ZItemRole)));
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!note || !store)
        return;
    if (!store->insertRelation(category->getUid(), note->getUid(), 1)) {
        ZWriteFailure::tell(m_view, tr("Link"),
                            tr("\"%1\" could not be linked into \"%2\".").arg(ZTabTitle::forNote(note), category->getName()));
        return;
    }
    store->updateCategoryNoteNum(category);
}

void ZNoteListActions::onCatalogMenuTriggered(const QModelIndex& index)
{
    ZNote* note = m_view->getCurrNote();
    ZNoteCategory* chosen =
        qobject_cast<ZNoteCategory*>(zExactPointer<ZThing>(m_catalogModel->data(index, ZItemRole)));
    ZNoteStore* store = chosen ? chosen->getStore() : nullptr;
    if (!note || !store)
        return;
    // A trashed note leaves the trash in the same transaction as it moves:
    // a failure leaves it in the trash, where it was.
    if (!store->chooseNoteCategory(note, chosen)) {
        ZWriteFailure::tell(m_view, tr("Move"),
                            tr("\"%1\" could not be moved to \"%2\".").arg(ZTabTitle::forNote(note), chosen->getName()));
        return;
    }
    // The list shows the browsed category again, now without the note (a
    // null here would show the first store's root while the tree still
    // marks the category: its notes would look gone).
    if (m_view->mainGui())
        emit m_view->categoryReloadRequested();
}

void ZNoteListActions::onTagMenuTriggered(const QModelIndex& index)
{
    ZNote* note = m_view->getCurrNote();
    ZNoteTag* tag = qobject_cast<ZNoteTag*>(zExactPointer<ZThing>(m_tagModel->data(index, ZItemRole)));
    ZNoteStore* store = note ? note->getStore() : nullptr;
    if (!tag || !store)
        return;
    // A tag's script may change the note, which its open frame then shows
    // anew: what the frame holds is written first.
    if (!tag->getScript().isEmpty() && !m_view->letGoEditors(note))
        return;
    if (!store->tagNote(note, tag)) {
        ZWriteFailure::tell(m_view, tr("Add Tag"),
                            tr("\"%1\" could not be tagged \"%2\".").arg(ZTabTitle::forNote(note), tag->getName()));
        return;
    }
    if (tag->getScript().isEmpty())
        return;
    // The tag's script may have changed the note: its open frame shows it anew.
    for (ZNoteCellEditor* frame : {m_view->htmlFrame(), m_view->textFrame()}) {
        if (frame && frame->isVisible() && frame->getNote() == note)
            frame->reload();
    }
}
