// Browsing the selection of the navigation views and the centre tabs.
#include "znotemaingui.h"

#include "zappsettings.h"
#include "zcatalogview.h"
#include "zcurrentnote.h"
#include "zexactvariant.h"
#include "zglobalshortcut.h"
#include "zglobalshortcutbackend.h"
#include "zlabelstatus.h"
#include "zlog.h"
#include "zmenutablistmodel.h"
#include "znewnoteplace.h"
#include "znewnotetyping.h"
#include "zitemroles.h"
#include "znotecelldelegate.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "znotelistactions.h"
#include "znotelistview.h"
#include "znotesession.h"
#include "ztabbar.h"
#include "ztabmetadata.h"
#include "ztabtitle.h"
#include "ztabwidget.h"

#include <QApplication>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTimer>

namespace {

const char kTabProperty[] = "ZTabMetaData";
const int kWidthDelayMs = 300;
std::function<void(int)> gRemeasureWatch;

// The descriptor a centre page carries, or null.
ZTabMetaData* tabOf(const QWidget* page)
{
    return page ? ZTabMetaData::fromWidget(page) : nullptr;
}

// The object a tab descriptor holds, whichever of the thing types (or a
// store) it is.
const QObject* thingOfTab(const ZTabMetaData* meta)
{
    if (!meta)
        return nullptr;
    const QVariant value = meta->getMetaData();
    if (ZNote* note = zExactPointer<ZNote>(value))
        return note;
    if (ZNoteCategory* category = zExactPointer<ZNoteCategory>(value))
        return category;
    if (ZNoteTag* tag = zExactPointer<ZNoteTag>(value))
        return tag;
    if (ZNoteStore* store = zExactPointer<ZNoteStore>(value))
        return store;
    return zExactPointer<ZThing>(value);
}

// The status text of a browsed category; its format is made once.
QString categoryStatus(const QString& storeName, const QString& categoryName, int notes, uint children)
{
    static const QString format = ZNoteMainGui::tr("NoteStore:") + QStringLiteral("<i>%1</i>&nbsp;&nbsp;&nbsp;&nbsp;")
        + ZNoteMainGui::tr("Category:") + QStringLiteral("<i>%2</i>&nbsp;&nbsp;") + ZNoteMainGui::tr("Notes:")
        + QStringLiteral("%3&nbsp;&nbsp;") + ZNoteMainGui::tr("Childs:") + QStringLiteral("%4");
    // One multi-argument pass: a "%2" inside a name stays text.
    return format.arg(storeName.toHtmlEscaped(), categoryName.toHtmlEscaped(), QString::number(notes),
                      QString::number(children));
}

} // namespace

// --- Browsing ---------------------------------------------------------------

bool ZNoteMainGui::showNoteList(QList<ZNote*>& notes, bool lock)
{
    // Following what the program changed: the list is filled again where
    // it is, its scroll and search kept; the grid's editor stays open on
    // its note with what it holds, and the keyboard where it is.
    if (m_listsFollowing) {
        m_noteListView->showAgain(notes, lock);
        return true;
    }
    // The shared frames of the list are about to show other notes.
    if (!m_noteListView->letGoEditors()) {
        onToNoteListView();
        return false;
    }
    m_noteListView->setModelData(notes, lock);
    if (!m_listsFollowing)
        onToNoteListView();
    return true;
}

void ZNoteMainGui::scheduleNoteViewWidth()
{
    m_firstBrowse = false;
    m_centerWidth = m_centerTab->width();
    remeasureAfter(kWidthDelayMs);
}

void ZNoteMainGui::onCatalogSelected(ZNoteCategory* category)
{
    if (!category) {
        const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
        if (stores.isEmpty() || !stores.first()) {
            QList<ZNote*> none;
            if (!showNoteList(none, false))
                keepBrowsedCategory();
            return;
        }
        category = stores.first()->getRootCategory();
        if (!category)
            return;
    }
    // A list of no category the user browsed (a tag's notes, a day's, the
    // pool's) stays as it is behind what the program changed; the tree
    // coming back in front shows its category.
    if (m_listsFollowing && m_browsedOtherList)
        return;

    QList<ZNote*> notes = category->fetchNoteList();
    if (!showNoteList(notes, category->getFlag() != 0)) {
        keepBrowsedCategory();
        return;
    }
    scheduleNoteViewWidth();
    // Following a command given elsewhere, the note in front stays the
    // selected thing (the side panel goes on showing it).
    if (!m_listsFollowing)
        notifyZThingSelected(QLatin1String(category->metaObject()->className()), category->getUid());

    m_browsedOtherList = false;
    m_noteListView->setListCategory(category);
    m_summaryCategory = category;
    m_summaryNotes = notes.size();
    showCategorySummary();
}

void ZNoteMainGui::keepBrowsedCategory()
{
    // The tree marks the category whose notes the list still shows, and new
    // notes go there, not to the category the list did not change to.
    if (!m_summaryCategory)
        return;
    ZNoteSession::getInstance()->setCurrCategory(m_summaryCategory);
    if (m_catalogView)
        m_catalogView->markCatalog(m_summaryCategory);
}

void ZNoteMainGui::showCategorySummary()
{
    ZNoteCategory* category = m_summaryCategory.data();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!category || !store) {
        m_categorySummary.clear();
    } else {
        m_categorySummary = categoryStatus(ZNoteSession::getInstance()->shownStoreName(store), category->getName(),
                                           m_summaryNotes, category->getChildNum());
    }
    m_statusBox2->setText(m_categorySummary);
}

void ZNoteMainGui::forgetCategorySummary()
{
    // The list no longer shows the category the status box names.
    m_summaryCategory = nullptr;
    showCategorySummary();
}

void ZNoteMainGui::onTagBrowse(ZNoteTag* tag, int flag)
{
    if (!tag) {
        ZLOG_WARN() << "no ZNoteTag Selected";
        return;
    }
    ZNoteStore* store = tag->getStore();
    QList<ZNote*> notes = store ? store->fetchNoteOfTagList(tag, flag) : QList<ZNote*>();
    if (!showNoteList(notes, false))
        return;
    m_browsedOtherList = true;
    m_noteListView->setListCategory(nullptr);
    forgetCategorySummary();
    notifyZThingSelected(QLatin1String(tag->metaObject()->className()), tag->getUid());
}

void ZNoteMainGui::onTagBrowse(ZNoteTag* tag)
{
    onTagBrowse(tag, 0);
}

void ZNoteMainGui::onTagSelected(ZNoteTag* tag)
{
    onTagBrowse(tag, 0);
}

void ZNoteMainGui::onNoteListBrowse(QList<ZNote*> notes)
{
    if (!showNoteList(notes, false))
        return;
    m_browsedOtherList = true;
    m_noteListView->setListCategory(nullptr);
    forgetCategorySummary();
    scheduleNoteViewWidth();
}

void ZNoteMainGui::setRemeasureWatch(std::function<void(int)> watch)
{
    gRemeasureWatch = std::move(watch);
}

void ZNoteMainGui::remeasureAfter(int ms)
{
    if (gRemeasureWatch)
        gRemeasureWatch(ms);
    if (ms <= 0)
        freshNoteViewWidth();
    else
        QTimer::singleShot(ms, this, &ZNoteMainGui::freshNoteViewWidth);
}

void ZNoteMainGui::freshNoteViewWidth()
{
    m_centerWidth = m_centerTab->width();
    m_noteListView->freshNoteTableWidth(m_centerWidth);
}

void ZNoteMainGui::forceRefreshNoteView()
{
    m_centerWidth = m_centerTab->width();
    // Laid out once a little narrower, so that the true width is a change.
    m_noteListView->freshNoteTableWidth(m_centerWidth - 8);
    m_noteListView->freshNoteTableWidth(m_centerWidth);
}

void ZNoteMainGui::onCatalogRefresh()
{
    // Only ever asked for by the program (an import, the pool, a script, a
    // move in a tab): the user's own refresh goes through the tree.
    const QScopedValueRollback<bool> following(m_listsFollowing, true);
    m_catalogView->onRefreshAction();
}

void ZNoteMainGui::onListsFollow()
{
    onCatalogRefresh();
}

void ZNoteMainGui::onCatalogNodeRefresh()
{
    m_catalogView->onCatalogNodeRefresh();
}

void ZNoteMainGui::oncategoryChanged(ZNoteStore* store, ZNoteCategory* category)
{
    Q_UNUSED(store);
    if (!category)
        return;
    // A store announces categories one by one (an import, a sync): the
    // listeners hear of each changed category once, in one later pass.
    if (!m_changedCategories.contains(category))
        m_changedCategories.append(category);
    if (m_categoryNoticePending)
        return;
    m_categoryNoticePending = true;
    QTimer::singleShot(0, this, &ZNoteMainGui::announceChangedCategories);
}

void ZNoteMainGui::announceChangedCategories()
{
    m_categoryNoticePending = false;
    const QList<QPointer<ZNoteCategory>> changed = m_changedCategories;
    m_changedCategories.clear();
    for (const QPointer<ZNoteCategory>& category : changed) {
        if (category && category == m_summaryCategory)
            showCategorySummary();
        if (category)
            notifyZThingSelected(QLatin1String(category->metaObject()->className()), category->getUid());
    }
}

void ZNoteMainGui::onCatalogDeleteed(ZNoteStore* store, const QString& uid)
{
    // The status bar does not go on naming a category that is gone.
    if (!m_summaryCategory || (m_summaryCategory->getStore() == store && m_summaryCategory->getUid() == uid)) {
        m_summaryCategory = nullptr;
        showCategorySummary();
    }
}

void ZNoteMainGui::onToNoteListView()
{
    m_centerTab->setCurrentWidget(m_noteListView);
}

// --- Centre tabs ------------------------------------------------------------

int ZNoteMainGui::openCenterTab(ZThing* thing, const QString& para)
{
    if (!thing)
        return -1;
    // A list, a search or a link may hand an object of the note the store
    // has read anew since: the tab is the store's note's of now.
    if (auto* handed = qobject_cast<ZNote*>(thing)) {
        ZNote* stored = ZCurrentNote::of(handed);
        if (!stored) {
            ZCurrentNote::tellGone(m_hostWindow, handed);
            return -1;
        }
        thing = stored;
    }

    for (int i = 0; i < m_centerTab->count(); ++i) {
        QWidget* page = m_centerTab->widget(i);
        const ZTabMetaData* meta = tabOf(page);
        if (!meta || zExactPointer<ZNote>(meta->getMetaData()) != thing)
            continue;
        m_centerTab->setCurrentIndex(i);
        page->setFocus(Qt::OtherFocusReason);
        const QString className = QLatin1String(page->metaObject()->className());
        ZLOG_WARN() << "widget Selected" << className;
        if (!para.isEmpty()) {
            if (auto* frame = qobject_cast<ZNoteCellEditor*>(page))
                frame->pasteText(para);
        }
        return i;
    }

    auto* note = qobject_cast<ZNote*>(thing);
    if (!note)
        return -1;

    auto* frame = new ZNoteCellEditor(ZNoteCellEditor::editorTypeFor(note), nullptr);
    frame->setMaxEnable(false);
    frame->setNote(note);
    frame->setParentTab(m_centerTab);
    connect(frame, &ZNoteCellEditor::editorChanged, this, &ZNoteMainGui::onCenterTabbarChanged);
    connect(frame, &ZNoteCellEditor::statusChanged, this, &ZNoteMainGui::showEditStatus);
    if (!para.isEmpty())
        frame->pasteText(para);

    auto* meta = new ZTabMetaData(this);
    meta->setType(ZTabMeta_ThingEditor);
    meta->setName(ZTabTitle::forNote(note->getName(), note->getDigest()));
    meta->setWidget(frame);
    meta->setMetaData(QVariant::fromValue<ZNote*>(note));
    meta->setIcon(QIcon::fromTheme(QStringLiteral("page"), QIcon()));
    addTab2Center(meta);
    return 0;
}

int ZNoteMainGui::switchCenterTab(ZThing* thing)
{
    if (!thing) {
        onToNoteListView();
        return 0;
    }
    // Tabs are found by their page: the user may have moved them.
    for (ZTabMetaData* meta : qAsConst(m_centerTabs)) {
        if (thingOfTab(meta) != static_cast<QObject*>(thing) || !meta->getWidget())
            continue;
        const int index = m_centerTab->indexOf(meta->getWidget());
        if (index < 0)
            continue;
        m_centerTab->setCurrentIndex(index);
        meta->getWidget()->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    return -1;
}

int ZNoteMainGui::switchCenterTab()
{
    return switchCenterTab(nullptr);
}

int ZNoteMainGui::closeCenterTab(ZThing* thing)
{
    if (!thing)
        return -1;
    for (ZTabMetaData* meta : qAsConst(m_centerTabs)) {
        if (thingOfTab(meta) != static_cast<QObject*>(thing))
            continue;
        QWidget* page = meta->getWidget();
        if (page) {
            // Nothing typed into the page is lost with it: a page whose
            // edits the user keeps stays.
            auto* frame = qobject_cast<ZNoteCellEditor*>(page);
            if (frame && !frame->letGo())
                return -1;
            const int index = m_centerTab->indexOf(page);
            if (index >= 0)
                m_centerTab->removeTab(index);
        }
        forgetCenterTab(meta);
        refreshTabSwitchList();
        return 0;
    }
    return -1;
}

void ZNoteMainGui::forgetCenterTab(ZTabMetaData* meta)
{
    m_centerTabs.removeAll(meta);
    if (QWidget* page = meta->getWidget())
        page->deleteLater();
    meta->deleteLater();
}

void ZNoteMainGui::onCenterTabChanged(int index)
{
    ZTabBar* bar = m_centerTab->getTabBar();
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabTextColor(i, QColor(i == index ? QStringLiteral("red") : QStringLiteral("black")));

    QWidget* page = m_centerTab->widget(index);
    // The edit status speaks of the page now in front (a closed tab's
    // editor has nothing more to say): its editor's last word, else the
    // browsed category. A failed write below still has the last word.
    auto* front = qobject_cast<ZNoteCellEditor*>(page);
    showEditStatus(front ? front->statusText() : QString());

    // Another page is in front: what was typed on the others is written.
    // A page whose edits cannot be written keeps them, its tab marked, and
    // tries again with its next save.
    for (ZTabMetaData* meta : qAsConst(m_centerTabs)) {
        if (meta->getType() == ZTabMeta_ThingEditor && meta->getWidget() != page) {
            if (auto* frame = qobject_cast<ZNoteCellEditor*>(meta->getWidget()))
                frame->saveData();
        }
    }

    if (!page)
        return;
    // A note's tab brought to the front by any road (a click on its tab,
    // Ctrl+Tab, Ctrl+1, the tab list, a tab closed before it) gives its
    // editor the keyboard, with a caret where the user left it.
    if (front)
        front->setFocus();
    const ZTabMetaData* meta = tabOf(page);
    ZNote* note = meta ? zExactPointer<ZNote>(meta->getMetaData()) : nullptr;
    // The note list back in front: the user is on its note again, the one
    // open in its cell, else its current card; the listeners (the property
    // panel) leave the note of the tab behind.
    if (!note && page == m_noteListView) {
        note = m_noteListView->cellDelegate()->editedNote();
        if (!note)
            note = m_noteListView->getCurrNote();
    }
    if (note)
        notifyZThingSelected(QLatin1String(note->metaObject()->className()), note->getUid());
}

void ZNoteMainGui::onCenterTabCloseRequested(int index)
{
    Q_UNUSED(index);
}

void ZNoteMainGui::onCenterTabClosed(QWidget* page)
{
    for (ZTabMetaData* meta : qAsConst(m_centerTabs)) {
        if (meta->getWidget() != page)
            continue;
        // The page let go before its tab closed (its close event: edits
        // written, or discarded by the user); the tab widget lets go of it
        // and nobody else keeps it.
        forgetCenterTab(meta);
        break;
    }
    refreshTabSwitchList();
}

void ZNoteMainGui::onCenterTabbarChanged(const QVariant& data, uint flag, const QString& text)
{
    ZNote* changed = zExactPointer<ZNote>(data);
    // A frame whose note went with a store closed under it (a script closed
    // it) still marks its tab while it holds the edit it could not write.
    auto* cutOff = changed ? nullptr : qobject_cast<ZNoteCellEditor*>(sender());
    if (!changed && !(cutOff && cutOff->hasUnsavedEdits()))
        return;
    const QString title = ZTabTitle::fromText(text);
    for (int i = 0; i < m_centerTab->count(); ++i) {
        ZTabMetaData* meta = tabOf(m_centerTab->widget(i));
        if (!meta || (changed ? zExactPointer<ZNote>(meta->getMetaData()) != changed : m_centerTab->widget(i) != cutOff))
            continue;
        meta->setName(title);
        if (flag == 0)
            meta->setIcon(QIcon::fromTheme(QStringLiteral("page"), QIcon()));
        else if (flag == 1)
            meta->setIcon(QIcon::fromTheme(QStringLiteral("page_dirty"), QIcon()));
        m_centerTab->setTabText(i, title);
        m_centerTab->setTabIcon(i, meta->getIcon());
    }
}

void ZNoteMainGui::onCenterTabListMenuTriggered(const QModelIndex& index)
{
    const QVariant value = m_tabSwitchModel->data(index, ZItemRole);
    const ZTabMetaData* meta = zExactPointer<ZTabMetaData>(value);
    if (meta && meta->getWidget())
        m_centerTab->setCurrentWidget(meta->getWidget());
}

// --- Detached note windows ----------------------------------------------------

void ZNoteMainGui::onOpenNote(ZNote* note)
{
    openNoteWindow(note, true);
}

void ZNoteMainGui::openNoteWindow(ZNote* note, bool takeKeyboard)
{
    if (!note || !note->getStore())
        return;
    ZNote* stored = ZCurrentNote::of(note);
    if (!stored) {
        ZCurrentNote::tellGone(m_hiddenToTray ? nullptr : m_hostWindow, note);
        return;
    }
    note = stored;

    ZNoteEditor* window = ZNoteEditor::forNote(note);
    window->setEnableCompat();

    if (m_hiddenToTray) {
        window->placeOver(nullptr);
        if (!takeKeyboard) {
            window->setAttribute(Qt::WA_ShowWithoutActivating);
            window->show();
            window->setAttribute(Qt::WA_ShowWithoutActivating, false);
            return;
        }
        window->show();
        QApplication::setActiveWindow(window);
        window->raise();
        window->activateWindow();
        return;
    }

    QMainWindow* host = m_hostWindow;
    if (host->isMinimized()) {
        host->show();
        host->setWindowState(Qt::WindowActive);
        host->showNormal();
        host->show();
        QApplication::setActiveWindow(host);
    } else {
        host->showNormal();
        host->show();
        QApplication::setActiveWindow(host);
        host->setWindowState(host->windowState() | Qt::WindowActive);
    }
    host->raise();
    window->placeOver(host);
    window->show();
    QApplication::setActiveWindow(window);
    window->raise();
    window->activateWindow();
}

void ZNoteMainGui::onNewNoteWin()
{
    newNoteWin(ZNOTE_TYPE_ZNF);
}

void ZNoteMainGui::onNewTextNoteKey()
{
    if (m_hiddenToTray) {
        newNoteWin(ZNOTE_TYPE_TEXT);
        return;
    }
    // Typed in another window (a note's own): the grid the note opens in
    // comes up in front.
    if (QApplication::activeWindow() != m_hostWindow)
        onBring2Top();
    m_noteListView->noteActions()->newTextNoteAction()->trigger();
}

void ZNoteMainGui::newNoteWin(ZNoteType_t type)
{
    ZNewNoteTyping::Command typing;
    ZNoteCategory* category = ZNewNotePlace::check(getCurrCategory());
    if (!category)
        return;
    // Asked for with nothing of ours in front (a hot key, the tray): what
    // is typed next is for the note's window, which does not have the
    // keyboard yet. A refused note holds nothing.
    ZGlobalShortcut::backend()->holdKeysForOurWindow();
    if (!m_hiddenToTray) {
        onBring2Top();
        onToNoteListView();
    }

    auto* note = new ZNote;
    note->setContentType(uint(type));
    note->setStore(category->getStore());
    note->setName(QString());
    note->setCategoryId(category->getUid());
    // In sight, the note list opens the new note for typing.
    if (!m_hiddenToTray)
        m_noteListView->openWhenAdded(note);
    if (!category->getStore()->insertNote(note, category, nullptr, true)) {
        delete note;
        ZNewNotePlace::tellNotAdded(category, this);
        return;
    }
    typing.made(note);
    if (m_hiddenToTray) {
        // Its category's script may have removed it as it was made: no
        // window comes up for it to take the keys typed for it, which go
        // back to where they were typed.
        ZNoteStore* store = note->getStore();
        if (!store || !store->hasNoteRow(note->getUid()) || store->isNoteRowTrashed(note->getUid()))
            return;
        // The user clicked into another program meanwhile: the window comes
        // up behind what they type there.
        if (typing.userWentElsewhere()) {
            openNoteWindow(note, false);
            return;
        }
        onOpenNote(note);
        // Its own window takes what is typed next.
        if (QWidget* window = QApplication::activeWindow())
            ZNewNoteTyping::instance()->editorReady(note, window);
    }
}
