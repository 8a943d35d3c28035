// Opening and closing stores, the example store and files opened from outside.
#include "znotemaingui.h"

#include "zscriptrunner.h"
#include "zscriptstopper.h"
#include "zstoreeditors.h"
#include "zswapattemptwatch.h"

#include "zobjectpool.h"

#include "zappsettings.h"
#include "zcatalogview.h"
#include "zconfigwizard.h"
#include "zdateview.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zexactvariant.h"
#include "zlog.h"
#include "znoteeditor.h"
#include "znotecategory.h"
#include "znotecelleditor.h"
#include "znoteguibroker.h"
#include "znotelistview.h"
#include "znotesearchbox.h"
#include "znotesession.h"
#include "znotestorecstorage.h"
#include "zobjectpool.h"
#include "znotetemplate.h"
#include "zpathguard.h"
#include "zregularfile.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztagview.h"
#include "ztemplatedescriptor.h"
#include "zthumbnaildialog.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

const char kStoreArray[] = "NoteStores";
const char kStoreFileKey[] = "storefile";
// As many store files as the session ever reads from the list.
const int kMaxStoreFiles = 100;

// The store whose thing a centre tab shows; null for any other tab.
ZNoteStore* storeOfTab(const ZTabMetaData* meta)
{
    const QVariant value = meta->getMetaData();
    if (ZNote* note = zExactPointer<ZNote>(value))
        return note->getStore();
    if (ZNoteCategory* category = zExactPointer<ZNoteCategory>(value))
        return category->getStore();
    if (ZNoteTag* tag = zExactPointer<ZNoteTag>(value))
        return tag->getStore();
    return zExactPointer<ZNoteStore>(value);
}

// Every copy of the example archive carries the same root id; unpacked, the
// store gets one of its own, so that it cannot hide another copy or be
// hidden by one.
bool giveFreshRootId(const QString& storeFile)
{
    ZNoteStore store;
    if (!store.initDb(storeFile))
        return false;
    // The rows the new id moves are the unpacked store's own starting
    // state: nothing of it is a change to send.
    const bool renewed = store.adoptRootId(ZUid::create());
    store.closeDb();
    return renewed;
}

} // namespace

bool ZNoteMainGui::loadDefaultNoteStore()
{
    ZNoteSession* session = ZNoteSession::getInstance();
    session->loadConfig();
    const QList<ZNoteStore*> stores = session->storeList;
    for (ZNoteStore* store : stores) {
        if (!store)
            continue;
        if (store->loadDb()) {
            // The check of the note archives, as a store opened later gets
            // it with its cloud settings.
            store->queueStoreCheck();
            emit storeLoaded(store);
        }
    }
    return true;
}

void ZNoteMainGui::connectStoreSignals(ZNoteStore* store)
{
    connect(store, &ZNoteStore::categoryAdded, this, &ZNoteMainGui::oncategoryChanged, Qt::UniqueConnection);
    connect(store, &ZNoteStore::categoryChanged, this, &ZNoteMainGui::oncategoryChanged, Qt::UniqueConnection);
    connect(store, &ZNoteStore::categoryDeleted, this, &ZNoteMainGui::onCatalogDeleteed, Qt::UniqueConnection);
    connect(store, &ZNoteStore::categoriesReloaded, this, &ZNoteMainGui::onStoreCategoriesReloaded,
            Qt::UniqueConnection);
    connect(store, &ZNoteStore::tagAdded, m_tagView, &ZTagView::onTagChanged, Qt::UniqueConnection);
}

void ZNoteMainGui::onStoreDbClosing(ZNoteStore* store)
{
    // Unloading lets go of the store's rows itself, before the session
    // closes it.
    if (!store || !ZNoteSession::getInstance()->storeList.contains(store))
        return;
    // What its editors hold goes into the database while it is still open;
    // an edit that cannot be written stays in its editor, which says so.
    saveEditorsOf(store);
    // Its notes leave the pool and the grid while they still know their store.
    if (m_objectPool)
        m_objectPool->removeStoreNotes(store);
    m_noteListView->onStoreClosed(store);
    if (m_summaryCategory && m_summaryCategory->getStore() == store) {
        m_summaryCategory = nullptr;
        showCategorySummary();
    }
}

void ZNoteMainGui::onStoreDbClosed(ZNoteStore* store)
{
    if (!store || !ZNoteSession::getInstance()->storeList.contains(store))
        return;
    // The trees are read again without the store, whose tag items are
    // already on their way out.
    m_catalogView->onRefreshAction();
    m_tagView->onRefreshAction();
    m_dateView->onStoresChanged();
}

void ZNoteMainGui::onStoreDbSwapped(ZNoteStore* store)
{
    if (!store || !ZNoteSession::getInstance()->storeList.contains(store))
        return;
    // The store stays in the trees; the tag tree lets go of the tag nodes
    // of the database it had.
    m_tagView->onRefreshAction();
    // Once the rows that came with the database are in (what comes with it
    // is replayed first).
    QPointer<ZNoteStore> swapped(store);
    auto reopenSoon = [this, swapped]() {
        QTimer::singleShot(0, this, [this, swapped]() {
            if (swapped && ZNoteSession::getInstance()->storeList.contains(swapped.data()))
                reopenEditorsOf(swapped.data());
        });
    };
    // A full version or a snapshot holds the notes as they were when it was
    // made: the notes open again only once the road that put it in place
    // has put back over it what came after (the patches, the changes kept
    // here). Before, a note made since is not there yet, and a note edited
    // since shows its older text.
    ZNoteStoreCStorage* cloud = store->cloudStorage();
    if (cloud && cloud->isSettlingSwap()) {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(cloud, &ZNoteStoreCStorage::swapSettled, this, [once, reopenSoon]() {
            disconnect(*once);
            reopenSoon();
        });
        return;
    }
    reopenSoon();
}

void ZNoteMainGui::reopenEditorsOf(ZNoteStore* store)
{
    if (m_listReshowPending)
        reshowCurrentCategory();
    m_editorPlaces.reopen(store, this);
}

void ZNoteMainGui::watchSwapAttempt(ZNoteStore* store)
{
    if (!m_swapAttempts) {
        m_swapAttempts = new ZSwapAttemptWatch(this);
        // Swapped, the notes opened again already; failed or refused, the
        // store kept its database, and they open again on it; closed
        // meanwhile, it took them along.
        connect(m_swapAttempts, &ZSwapAttemptWatch::attemptOver, this, [this](ZNoteStore* over) {
            if (ZNoteSession::getInstance()->storeList.contains(over))
                reopenEditorsOf(over);
            else
                m_editorPlaces.forget(over);
        });
    }
    m_swapAttempts->watch(store);
}

void ZNoteMainGui::onStoreCategoriesReloaded(ZNoteStore* store)
{
    // The store's rows were read anew (another copy's changes came in, or
    // its database was swapped): the tag tree reads its tags again. The
    // editors open on its notes go on with its rows as they are now.
    m_tagView->onRefreshAction();
    // The store's name may have come with its rows (the cloud's full
    // version), and with it how the status box tells the stores apart.
    showCategorySummary();
    // The list showed the store's category, or nothing since the store was
    // readied for the change (the round may readied it before or after).
    if ((m_summaryCategory && m_summaryCategory->getStore() == store) || m_noteListView->modelData().isEmpty())
        scheduleListReshow();
    // The views holding the store's notes take its notes of now.
    scheduleRowsFollow(store);
}

void ZNoteMainGui::scheduleRowsFollow(ZNoteStore* store)
{
    if (!m_rowsFollowing.contains(store))
        m_rowsFollowing.append(store);
    if (m_rowsFollowPending)
        return;
    m_rowsFollowPending = true;
    QTimer::singleShot(0, this, &ZNoteMainGui::followStoreRows);
}

void ZNoteMainGui::followStoreRows()
{
    m_rowsFollowPending = false;
    const QList<QPointer<ZNoteStore>> stores = m_rowsFollowing;
    m_rowsFollowing.clear();
    for (const QPointer<ZNoteStore>& store : stores) {
        if (!store || !ZNoteSession::getInstance()->storeList.contains(store.data()) || !store->isDatabaseOpen())
            continue;
        // By uid, where they are: the pool keeps its notes (a note no
        // longer stored leaves it), the search box its results, and a list
        // of no category of the store (a tag's, a day's, the pool's) its
        // notes, its filter, scroll and current cell, behind the page in
        // front; a note of it no longer stored or now in the trash leaves.
        // A category's list is read again from the category.
        if (m_objectPool)
            m_objectPool->followStoreRows(store);
        m_noteListView->searchBox()->followStoreRows(store);
        if (!m_listReshowPending)
            m_noteListView->followStoreRows(store);
    }
}

void ZNoteMainGui::scheduleListReshow()
{
    if (m_listReshowPending)
        return;
    m_listReshowPending = true;
    QTimer::singleShot(0, this, &ZNoteMainGui::reshowCurrentCategory);
}

void ZNoteMainGui::reshowCurrentCategory()
{
    m_listReshowPending = false;
    ZNoteCategory* category = getCurrCategory();
    ZNoteStore* store = category ? category->getStore() : nullptr;
    if (!store || !ZNoteSession::getInstance()->storeList.contains(store) || !store->isDatabaseOpen())
        return;
    // The editor open in the grid stays as it is, on its note, with what it
    // holds; nothing is written or asked about here.
    QList<ZNote*> notes = category->fetchNoteList();
    m_noteListView->showAgain(notes, category->getFlag() != 0);
    m_noteListView->setListCategory(category);
    m_summaryCategory = category;
    m_summaryNotes = notes.size();
    showCategorySummary();
}

void ZNoteMainGui::disconnectStoreSignals(ZNoteStore* store)
{
    disconnect(store, &ZNoteStore::categoryAdded, this, &ZNoteMainGui::oncategoryChanged);
    disconnect(store, &ZNoteStore::categoryChanged, this, &ZNoteMainGui::oncategoryChanged);
    disconnect(store, &ZNoteStore::categoryDeleted, this, &ZNoteMainGui::onCatalogDeleteed);
    disconnect(store, &ZNoteStore::categoriesReloaded, this, &ZNoteMainGui::onStoreCategoriesReloaded);
    disconnect(store, &ZNoteStore::tagAdded, m_tagView, &ZTagView::onTagChanged);
}

void ZNoteMainGui::recordStoreFile(const QString& file)
{
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    QStringList files;
    const int count = ZAppSettings::beginReadArray(settings, QLatin1String(kStoreArray), kMaxStoreFiles);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString entry = settings.value(QLatin1String(kStoreFileKey)).toString();
        if (!entry.isEmpty())
            files << entry;
    }
    settings.endArray();
    settings.remove(QLatin1String(kStoreArray));
    if (!files.contains(file))
        files << file;
    settings.beginWriteArray(QLatin1String(kStoreArray), files.size());
    for (int i = 0; i < files.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QLatin1String(kStoreFileKey), files.at(i));
    }
    settings.endArray();
}

ZNoteStore* ZNoteMainGui::loadNoteStore(const QString& fileName)
{
    ZNoteSession* session = ZNoteSession::getInstance();
    const QList<ZNoteStore*> openBefore = session->storeList;
    ZNoteStore* store = session->loadStore(fileName);
    if (!store)
        return nullptr;
    // Closed and loaded again while a script runs: the load comes after the
    // close, so the store stays open and the held close is dropped.
    m_closesAfterScript.removeAll(store);

    // A store opened before has loaded already; loading it again would fail.
    if (!store->isLoaded() && !store->loadDb()) {
        ZLOG_WARN() << "store not loaded:" << fileName;
        if (!openBefore.contains(store))
            session->closeStore(store);
        m_hostWindow->statusBar()->showMessage(
            tr("The note store %1 could not be opened: it is damaged or not a note store.")
                .arg(QDir::toNativeSeparators(fileName)),
            15000);
        return nullptr;
    }

    connectStoreSignals(store);
    m_tagView->onRefreshAction();
    store->loadCloudStorageSetting();
    // A store shown already is shown again (its full version came down):
    // the views list its notes anew, and its editors stay where they are.
    const bool shownBefore = openBefore.contains(store);
    if (shownBefore)
        m_editorPlaces.take(store, this);
    emit storeLoaded(store);
    if (shownBefore)
        m_editorPlaces.reopen(store, this);
    recordStoreFile(store->getStoreFileFullName());
    return store;
}

void ZNoteMainGui::saveEditorsOf(ZNoteStore* store)
{
    for (ZNoteCellEditor* frame : ZStoreEditors::showing(store))
        frame->saveData();
}

bool ZNoteMainGui::closeEditorsOf(ZNoteStore* store, EditsLeft left)
{
    // Nothing typed into a note of the store may be lost with it.
    if (left == AskUser) {
        if (!ZStoreEditors::writeOrAsk(store, m_hostWindow))
            return false;
    } else {
        saveEditorsOf(store);
    }
    // An editor still holding edits it could not write stays open with them.
    auto keeps = [left](QWidget* page) {
        auto* frame = qobject_cast<ZNoteCellEditor*>(page);
        return left == KeepUnsaved && frame && frame->hasUnsavedEdits();
    };
    QList<ZTabMetaData*> storeTabs;
    for (ZTabMetaData* meta : qAsConst(m_centerTabs)) {
        if (storeOfTab(meta) == store && !keeps(meta->getWidget()))
            storeTabs << meta;
    }
    for (ZTabMetaData* meta : qAsConst(storeTabs)) {
        QWidget* page = meta->getWidget();
        const int index = page ? m_centerTab->indexOf(page) : -1;
        if (index >= 0)
            m_centerTab->removeTab(index);
        forgetCenterTab(meta);
    }
    refreshTabSwitchList();

    // Detached windows of the store's notes close with it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<ZNoteEditor*>(widget);
        if (window && window->getNote() && window->getNote()->getStore() == store && !keeps(window->frame())) {
            window->hide();
            window->deleteLater();
        }
    }
    // (The pool keeps its notes: a store whose database is swapped has
    // them again by their uids; one that closes takes them from it.)
    return true;
}

void ZNoteMainGui::closeNoteStore(ZNoteStore* store)
{
    ZLOG_DEBUG() << "ZNoteMainGui::closeNoteStore ";
    ZNoteSession* session = ZNoteSession::getInstance();
    if (!store || !session->storeList.contains(store))
        return;
    // A running script may be using the store: it goes once the script has
    // ended (a script closing it runs on to its end).
    if (ZScriptRunner::instance()->isRunning()) {
        QPointer<ZNoteMainGui> self(this);
        QPointer<ZNoteStore> later(store);
        m_closesAfterScript.append(later);
        m_scriptStopper->afterScript([self, later]() {
            // Only while no later load took the close back.
            if (self && later && self->m_closesAfterScript.removeAll(later) > 0)
                self->closeNoteStore(later);
        });
        return;
    }

    // Closing releases the store's notes: which tabs and windows are the
    // store's is decided while the notes still know their store. Edits
    // that cannot be written keep the store open unless the user discards
    // them.
    if (!closeEditorsOf(store, AskUser))
        return;
    // Its notes leave the pool while they still know their store.
    if (m_objectPool)
        m_objectPool->removeStoreNotes(store);
    // The status box stops naming a store that is gone.
    if (m_summaryCategory && m_summaryCategory->getStore() == store) {
        m_summaryCategory = nullptr;
        showCategorySummary();
    }
    if (!session->closeStore(store))
        return;
    m_editorPlaces.forget(store);
    emit storeClosed(store);
    disconnectStoreSignals(store);

    m_catalogView->onRefreshAction();
    m_tagView->onRefreshAction();
    onCatalogSelected(nullptr);
}

void ZNoteMainGui::thumbnailNoteStore(ZNoteStore* store)
{
    if (!store)
        return;
    if (ZScriptRunner::instance()->isRunning()) {
        // A script asked for them: it goes on once they are made.
        auto* dialog = new ZThumbnailDialog(store, true, this);
        ZDialogProvider::instance()->execDialog(dialog);
        dialog->deleteLater();
    } else {
        // The road that put a snapshot in place asks for them while the
        // user may be typing: they are made beside the window, which keeps
        // the keyboard.
        ZThumbnailDialog::showUnasked(store, this, true);
    }
    // The views list the store's notes anew; its editors stay where they are.
    m_editorPlaces.take(store, this);
    m_catalogView->onRefreshAction();
    m_tagView->onRefreshAction();
    m_editorPlaces.reopen(store, this);
    QPointer<ZNoteStore> shown(store);
    QTimer::singleShot(200, this, [this, shown]() {
        const bool open = shown && ZNoteSession::getInstance()->storeList.contains(shown.data());
        if (open)
            m_editorPlaces.take(shown.data(), this);
        onCatalogRefresh();
        if (open)
            m_editorPlaces.reopen(shown.data(), this);
    });
}

void ZNoteMainGui::doLoadExampleStore()
{
    const QString folder = ZAppSettings::folderPath(ZAppSettings::ExampleStore);
    const QString storeFile = folder + QStringLiteral("/index.zns");
    // Stands while an unpack has not given the store its own root id: a
    // start that finds it (the last one was killed half way) unpacks again
    // rather than open the archive's rows as this copy's changes.
    const QString unpacking = folder + QStringLiteral("/logs/unpacking");
    const bool unfinished = QFile::exists(unpacking);
    if (!unfinished && QFile::exists(storeFile) && ZNoteGuiBroker::getInstance()->loadNoteStore(storeFile))
        return;

    const QString assets = ZAppSettings::folderPath(ZAppSettings::Assets);
    const QString language = ZAppSettings::getQuickValue(QStringLiteral("app.language")).toString();
    QString archive = assets + QStringLiteral("/example.") + language + QStringLiteral(".zip");
    if (language.isEmpty() || !QFile::exists(archive))
        archive = assets + QStringLiteral("/example.zip");
    if (!QFile::exists(archive))
        return;

    if (QDir(folder).exists() && !unfinished)
        ZLOG_WARN() << "example store exists already!";
    bool made = true;
    for (const char* sub : {"", "/attachments", "/cache", "/logs", "/notes", "/revisions", "/thumbnails"})
        made = QDir().mkpath(folder + QLatin1String(sub)) && made;
    if (made) {
        // The mark is the store's own file: a link at its name is replaced,
        // never written through.
        QFile mark(unpacking);
        made = ZRegularFile::makeWayForOwn(unpacking) && mark.open(QIODevice::WriteOnly) && mark.flush();
    }

    if (!made || !ZZipEngine::unCompressToDir(archive, folder + QLatin1Char('/')) || !QFile::exists(storeFile)) {
        ZLOG_WARN() << "unzip example store failed!" << folder;
        ZDialogProvider::instance()->warning(
            m_hostWindow, tr("Example Store"),
            tr("The example store could not be unpacked into %1: the folder cannot be written. "
               "TolvarNote goes on without it.")
                .arg(QDir::toNativeSeparators(folder)),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Without a root id of its own the store is not opened: the mark stays,
    // and the next start unpacks it again and finishes.
    if (!giveFreshRootId(storeFile)) {
        ZLOG_WARN() << "example store not given a root id of its own, unpacked again at the next start:"
                    << storeFile;
        ZDialogProvider::instance()->warning(
            m_hostWindow, tr("Example Store"),
            tr("The example store was unpacked into %1, but could not be made ready: its database cannot be "
               "written (the disk may be full). It is unpacked again at the next start; TolvarNote goes on "
               "without it.")
                .arg(QDir::toNativeSeparators(folder)),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    QFile::remove(unpacking);
    ZNoteStore* store = ZNoteGuiBroker::getInstance()->loadNoteStore(storeFile);
    m_catalogView->onRefreshAction();
    m_catalogView->loadTreeViewExpandState();
    m_tagView->onRefreshAction();
    // A first start shows what the example holds: its first own category.
    ZNoteCategory* root = store ? store->getRootCategory() : nullptr;
    const QString favorite = store ? store->getSetting(QStringLiteral("favorite_id")) : QString();
    for (uint i = 0; root && i < root->getChildNum(); ++i) {
        ZNoteCategory* child = root->getChild(i);
        if (child && child->getFlag() == 0 && child->getUid() != favorite) {
            m_catalogView->selectCatalog(child);
            break;
        }
    }
}

void ZNoteMainGui::onStoreRefused(const QString& file, ZNoteStore* twin)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    const QString openFolder = twin ? QDir::toNativeSeparators(twin->getStoreRootPath()) : QString();
    const QString text =
        tr("The note store in %1 was not opened: it is a copy of the note store in %2, which is open. "
           "Close that store first to open this one.")
            .arg(folder, openFolder);
    m_hostWindow->statusBar()->showMessage(text, 15000);
    ZDialogProvider::instance()->warning(m_hostWindow, tr("Load NoteStore"), text, QMessageBox::Ok,
                                         QMessageBox::Ok);
}

void ZNoteMainGui::onStoreInUse(const QString& file, const QString& holder)
{
    const QString text = tr("The note store in %1 was not opened: another program has it open, %2. "
                            "Close it there to open it here.")
                             .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()), holder);
    tellStoreNotOpened(text);
}

void ZNoteMainGui::onStoreNotOpened(const QString& file, const QString& reason)
{
    // A reason may end a sentence of its own: the text ends with one stop.
    QString why = reason;
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    tellStoreNotOpened(
        tr("The note store file %1 was not opened: %2.").arg(QDir::toNativeSeparators(file), why));
}

void ZNoteMainGui::tellStoreNotOpened(const QString& text)
{
    m_hostWindow->statusBar()->showMessage(text, 15000);
    if (m_loadingStartupStores) {
        m_storesInUse << text;
        return;
    }
    ZDialogProvider::instance()->warning(m_hostWindow, tr("Load NoteStore"), text, QMessageBox::Ok,
                                         QMessageBox::Ok);
}

bool ZNoteMainGui::tellStoresInUse()
{
    if (m_storesInUse.isEmpty())
        return false;
    const QString text = m_storesInUse.join(QStringLiteral("\n\n"));
    m_storesInUse.clear();
    ZDialogProvider::instance()->warning(m_hostWindow, tr("Load NoteStore"), text, QMessageBox::Ok,
                                         QMessageBox::Ok);
    return true;
}

void ZNoteMainGui::checkSettingsWritable()
{
    const QString file = ZAppSettings::settingsFilePath();
    if (ZAppSettings::canWrite(file))
        return;
    ZLOG_WARN() << "settings cannot be written:" << file;
    ZDialogProvider::instance()->warning(
        m_hostWindow, tr("Settings"),
        tr("The settings cannot be saved to %1: the file or its folder cannot be written. "
           "Changes to the settings last until TolvarNote closes.")
            .arg(QDir::toNativeSeparators(file)),
        QMessageBox::Ok, QMessageBox::Ok);
}

void ZNoteMainGui::checkSettingsThenLoadExample()
{
    checkSettingsWritable();
    // A store in use elsewhere is told of; nothing opens in its place.
    if (tellStoresInUse())
        return;
    doLoadExampleStore();
}

void ZNoteMainGui::checkSettingsThenStores()
{
    checkSettingsWritable();
    tellStoresInUse();
}

void ZNoteMainGui::openConfigWizard()
{
    ZConfigWizard wizard(nullptr);
    ZDialogTheme::apply(&wizard, false);
    connect(&wizard, &ZConfigWizard::setStyleStr, this, &ZNoteMainGui::onSetStyleSheet);

    if (ZDialogProvider::instance()->execDialog(&wizard) != 1)
        return;
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Settings/app.firstTimeRun"), false);
    ZAppSettings::setQuickValue(QStringLiteral("app.firstTimeRun"), false);
}

void ZNoteMainGui::onOpenNoteFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    ZNoteSession* session = ZNoteSession::getInstance();

    if (path.endsWith(QLatin1String(".znf"))) {
        ZNoteStore* store = session->defaultStore;
        if (!store)
            return;
        auto* note = new ZNote;
        note->setParent(this);
        note->setContentType(ZNOTE_TYPE_SINGLE);
        note->setStore(store);
        note->setName(QString());
        note->setUid(ZUid::create());
        note->filePath = path;
        onOpenNote(note);
        return;
    }

    if (path.endsWith(QLatin1String(".zns"))) {
        onBring2Top();
        loadNoteStore(path);
        return;
    }

    if (!path.endsWith(QLatin1String(".znt")))
        return;
    onBring2Top();
    ZNoteTemplate* temple = nullptr;
    for (ZNoteTemplate* known : ZNoteTemplate::GetTempleList()) {
        if (known->templePath.compare(path, Qt::CaseInsensitive) == 0) {
            temple = known;
            break;
        }
    }
    if (!temple) {
        temple = new ZNoteTemplate(nullptr);
        if (temple->loadFromfile(path)) {
            // A template from elsewhere runs its script only when the user
            // says so.
            const QStringList templates =
                ZTemplateDescriptor::roots(ZAppSettings::NoteTemplates, ZAppSettings::UserNoteTemplates);
            const bool known = std::any_of(templates.cbegin(), templates.cend(), [&path](const QString& folder) {
                return ZPathGuard::isBelow(path, folder);
            });
            if (!temple->script.isEmpty() && !known) {
                const QMessageBox::StandardButton answer = ZDialogProvider::instance()->warning(
                    m_hostWindow, tr("Note Template"),
                    tr("The template %1 comes with a script that runs when a note is made from it. "
                       "Run its script?")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
                if (answer != QMessageBox::Yes) {
                    delete temple;
                    return;
                }
            }
            ZNoteTemplate::AddTemple(temple);
        } else {
            // Passed on all the same; nobody keeps it afterwards.
            temple->deleteLater();
        }
    }
    m_catalogView->newNoteAction(ZNOTE_TYPE_ZNF, temple);
}
