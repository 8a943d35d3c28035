// Opening and closing stores from the main window, the example store and
// files handed over by a second instance.
#include "../notelist/framefixture.h"
#include "storesfixture.h"

#include "zcatalogview.h"
#include "zdircloudstorage.h"
#include "zdateitem.h"
#include "zdateview.h"
#include "znotelistview.h"
#include "znotetablemodel.h"
#include "zobjectpool.h"
#include "ztagview.h"
#include "ztreeview.h"
#include "zlogcapture.h"
#include "zmenutablistmodel.h"
#include "znotestorecstorage.h"
#include "znotecelleditor.h"
#include "znotetemplate.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztagitem.h"
#include "zzipengine.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QScriptEngine>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QStatusBar>

using namespace StoresFixture;

class TestZStoreLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadSamePathTwice();
    void loadDropsEmptyRows();
    void loadMissingPath();
    void loadDbFailure();
    void loadNotAStoreSaysWhy();

    void closeRemovesTheStoresTabs();
    void closeRefusedChangesNothing();
    void scriptRequestsTakeEffectInOrder_data();
    void scriptRequestsTakeEffectInOrder();
    void closeRemovesArchiveOfNoteDestroyedInTab();
    void storeClosedByScriptKeepsEdit_data();
    void storeClosedByScriptKeepsEdit();
    void storeClosedByScriptLeavesTheViews_data();
    void storeClosedByScriptLeavesTheViews();
    void versionSwitchLeavesTheTagTree();

    void exampleStore_data();
    void exampleStore();
    void exampleArchiveCannotLeaveItsFolder();
    void exampleRootIdNotWritten();
    void settingsNotWritable_data();
    void settingsNotWritable();

    void openNoteFile_data();
    void openNoteFile();
    void openTemplateFromElsewhere();

    void thumbnails();

private:
    QString folder(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    ZTabMetaData* addTab(const QString& name, const QVariant& value, QWidget* page);
    QStringList centerTabNames() const;

    QTemporaryDir m_dir;
    Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
};

void TestZStoreLoading::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
    m_win = new Window;
    // The start-up has nothing to open and no example archive to unpack.
    QVERIFY(showAfterStartUp(m_win));
    QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
}

void TestZStoreLoading::cleanupTestCase()
{
    CatalogFixture::closeAllStores();
    delete m_win;
    delete m_dialogs;
}

void TestZStoreLoading::init()
{
    QFile::remove(ZAppSettings::settingsFilePath());
    m_dialogs->dialogRuns = 0;
    m_dialogs->warnings = 0;
    m_dialogs->answer = nullptr;
}

void TestZStoreLoading::cleanup()
{
    CatalogFixture::closeAllStores();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ZTabMetaData* TestZStoreLoading::addTab(const QString& name, const QVariant& value, QWidget* page)
{
    auto* meta = new ZTabMetaData;
    meta->setName(name);
    meta->setMetaData(value);
    meta->setWidget(page);
    m_win->gui->addTab2Center(meta);
    return meta;
}

QStringList TestZStoreLoading::centerTabNames() const
{
    QStringList names;
    for (ZTabMetaData* meta : m_win->gui->centerTabs())
        names << meta->getName();
    return names;
}

void TestZStoreLoading::loadSamePathTwice()
{
    const QString file = makeStoreFile(folder("twice"));
    QSignalSpy loaded(m_win->gui.data(), &ZNoteMainGui::storeLoaded);
    ZNoteStore* first = m_win->gui->loadNoteStore(file);
    ZNoteStore* second = m_win->gui->loadNoteStore(file);
    QVERIFY(first);
    QCOMPARE(second, first);
    QCOMPARE(loaded.count(), 2);
    QCOMPARE(storeRows(), QStringList{file});
    QCOMPARE(openStoreFiles(), QStringList{file});
}

void TestZStoreLoading::loadDropsEmptyRows()
{
    const QString other = folder("listed/index.zns");
    writeStoreRows({QString(), other, QString()});
    const QString file = makeStoreFile(folder("rows"));
    QVERIFY(m_win->gui->loadNoteStore(file));
    QCOMPARE(storeRows(), (QStringList{other, file}));
}

void TestZStoreLoading::loadMissingPath()
{
    writeStoreRows({folder("kept/index.zns")});
    const QByteArray before = readAll(ZAppSettings::settingsFilePath());
    QSignalSpy loaded(m_win->gui.data(), &ZNoteMainGui::storeLoaded);
    QVERIFY(!m_win->gui->loadNoteStore(folder("nothing/index.zns")));
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(readAll(ZAppSettings::settingsFilePath()), before);
}

// A database that is no note store opens but does not load: it goes again
// and leaves no trace but a message.
void TestZStoreLoading::loadDbFailure()
{
    const QString file = folder("broken/index.zns");
    QDir().mkpath(folder("broken"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE setting (key TEXT, value TEXT)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));

    writeStoreRows({folder("kept/index.zns")});
    QSignalSpy loaded(m_win->gui.data(), &ZNoteMainGui::storeLoaded);
    QVERIFY(!m_win->gui->loadNoteStore(file));
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(storeRows(), QStringList{folder("kept/index.zns")});
    QVERIFY(openStoreFiles().isEmpty());
    QVERIFY(m_win->host->statusBar()->currentMessage().contains(QStringLiteral("could not be opened")));
}

// A file kept the old way (a single store file) that is no store's database:
// nothing is moved, and the user reads why, as one sentence.
void TestZStoreLoading::loadNotAStoreSaysWhy()
{
    const QString file = folder("old/Notes.zns");
    QDir().mkpath(folder("old"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE other (key TEXT)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));

    QVERIFY(!m_win->gui->loadNoteStore(file));
    QVERIFY(QFile::exists(file));
    QVERIFY(!QFile::exists(folder("old/Notes")));
    const QString said = m_win->host->statusBar()->currentMessage();
    QVERIFY2(said.contains(QStringLiteral("was not opened: it is not a note store")), qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral("Nothing was moved or renamed.")), qPrintable(said));
    QCOMPARE(m_dialogs->warnings, 1);
}

void TestZStoreLoading::closeRemovesTheStoresTabs()
{
    ZNoteStore* a = m_win->gui->loadNoteStore(makeStoreFile(folder("closeA")));
    ZNoteStore* b = m_win->gui->loadNoteStore(makeStoreFile(folder("closeB")));
    QVERIFY(a && b);
    ZNoteCategory* category = CatalogFixture::addCategory(a, a->getRootCategory(), QStringLiteral("cat"));
    ZNote* noteA = CatalogFixture::addNote(a, category, QStringLiteral("a"));
    ZNote* noteB = CatalogFixture::addNote(b, b->getRootCategory(), QStringLiteral("b"));
    QVERIFY(category && noteA && noteB);
    const QString archiveA = a->noteArchivePath(noteA->getUid());

    // The note of A is open in a tab, with an edit not yet saved.
    auto* frame = new ZNoteCellEditor(ZNOTE_EDITOR_HTML);
    addTab(QStringLiteral("note A"), QVariant::fromValue(noteA), frame);
    m_win->gui->centerTabWidget()->setCurrentWidget(frame);
    frame->setNote(noteA);
    typeInto(*frame, QStringLiteral("unsaved words"));
    QVERIFY(frame->getEditor()->isDirty());
    addTab(QStringLiteral("category A"), QVariant::fromValue(category), new QLabel);
    addTab(QStringLiteral("tag A"), QVariant::fromValue(a->getRootTag()), new QLabel);
    addTab(QStringLiteral("store A"), QVariant::fromValue(a), new QLabel);
    addTab(QStringLiteral("note B"), QVariant::fromValue(noteB), new QLabel);
    QPointer<QWidget> page(frame);

    QSignalSpy closed(m_win->gui.data(), &ZNoteMainGui::storeClosed);
    m_win->gui->closeNoteStore(a);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).value<ZNoteStore*>(), a);

    const QStringList remaining{QStringLiteral("Note ListView"), QStringLiteral("note B")};
    QCOMPARE(centerTabNames(), remaining);
    QCOMPARE(m_win->gui->centerTabWidget()->count(), 2);
    auto* switchModel = m_win->gui->findChild<ZMenuTabListModel*>();
    QVERIFY(switchModel);
    QStringList listed;
    for (int row = 0; row < switchModel->rowCount(); ++row)
        listed << switchModel->index(row, 0).data().toString();
    QCOMPARE(listed, remaining);
    QTRY_VERIFY(!page);

    QByteArray body;
    kavlo::Archive archive(archiveA, kavlo::Archive::ZIP);
    QVERIFY(archive.extract(QStringLiteral("index.htm"), &body));
    QVERIFY(body.contains("unsaved words"));
    QCOMPARE(openStoreFiles(), QStringList{b->getStoreFileFullName()});
    m_win->gui->closeNoteStore(b);
    QCOMPARE(centerTabNames(), QStringList{QStringLiteral("Note ListView")});
}

void TestZStoreLoading::closeRefusedChangesNothing()
{
    // A store the session does not hold cannot be closed through it.
    FrameFixture outside;
    QVERIFY(outside.ok);
    ZNote* note = outside.note(1, QStringLiteral("n"), QStringLiteral("<p>x</p>"), nullptr);
    addTab(QStringLiteral("outside"), QVariant::fromValue(note), new QLabel);
    QSignalSpy closed(m_win->gui.data(), &ZNoteMainGui::storeClosed);
    m_win->gui->closeNoteStore(outside.store);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(centerTabNames(), (QStringList{QStringLiteral("Note ListView"), QStringLiteral("outside")}));
    m_win->gui->centerTabWidget()->closeTab(1);
    QTRY_COMPARE(m_win->gui->centerTabWidget()->count(), 1);
}

// A script closes and loads a store: the close waits for the script's end,
// yet the requests take effect in the order the script made them, so the
// last of them decides whether the store is open when the script ended.
void TestZStoreLoading::scriptRequestsTakeEffectInOrder_data()
{
    QTest::addColumn<QString>("requests");
    QTest::addColumn<bool>("openAfter");
    QTest::newRow("closed, loaded again") << "close load" << true;
    QTest::newRow("closed twice, loaded again") << "close close load" << true;
    QTest::newRow("loaded, closed") << "load close" << false;
    QTest::newRow("closed, loaded, closed again") << "close load close" << false;
}

void TestZStoreLoading::scriptRequestsTakeEffectInOrder()
{
    QFETCH(QString, requests);
    QFETCH(bool, openAfter);
    const QString file = makeStoreFile(folder(QStringLiteral("ordered%1").arg(QTest::currentDataTag()).remove(' ')));
    ZNoteStore* store = m_win->gui->loadNoteStore(file);
    QVERIFY(store);
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    QScriptValue global = engine->globalObject();
    global.setProperty(QStringLiteral("tolvarnotegui"), engine->newQObject(m_win->gui.data()));
    global.setProperty(QStringLiteral("requestedStore"), engine->newQObject(store));
    global.setProperty(QStringLiteral("requestedFile"), file);
    global.setProperty(QStringLiteral("loadedStore"), QString());
    QString script;
    for (const QString& request : requests.split(QLatin1Char(' '))) {
        script += request == QLatin1String("close")
                      ? QStringLiteral("tolvarnotegui.closeNoteStore(requestedStore);")
                      : QStringLiteral("loadedStore = tolvarnotegui.loadNoteStore(requestedFile).getStoreFileFullName();");
    }
    QCOMPARE(m_win->gui->runScript(script), 0);
    const QString loaded = global.property(QStringLiteral("loadedStore")).toString();
    for (const char* name : {"tolvarnotegui", "requestedStore", "requestedFile", "loadedStore"})
        global.setProperty(QLatin1String(name), QScriptValue());
    // The load answered with the store the script goes on with.
    QCOMPARE(loaded, file);

    // What waited for the script's end has run.
    bool afterwards = false;
    QTimer::singleShot(0, [&afterwards]() { afterwards = true; });
    QTRY_VERIFY(afterwards);
    QCOMPARE(openStoreFiles().contains(file), openAfter);
    QCOMPARE(store->isLoaded(), openAfter);
    QCOMPARE(storeRows().contains(file), openAfter);
}

// A note open in a tab is moved to the trash and destroyed from there; the
// tab still holds it when its store is closed. The archive, which waited for
// the tab, goes with the store: no text of the destroyed note is left in
// the store's folder, then or after the store is opened again.
void TestZStoreLoading::closeRemovesArchiveOfNoteDestroyedInTab()
{
    const QString file = makeStoreFile(folder("destroyedInTab"));
    ZNoteStore* store = m_win->gui->loadNoteStore(file);
    QVERIFY(store);
    ZNote* note = CatalogFixture::addNote(store, store->getRootCategory(), QStringLiteral("doomed"));
    ZNote* other = CatalogFixture::addNote(store, store->getRootCategory(), QStringLiteral("kept"));
    QVERIFY(note && other);
    for (ZNote* n : {note, other}) {
        n->setContent(QStringLiteral("<p>text of %1</p>").arg(n->getName()));
        QVERIFY(n->saveNote(true));
        QVERIFY(store->addNoteArchiveEntry(n->getUid(), QStringLiteral("pic.png"), QByteArray("\x89PNG", 4)));
    }
    const QString uid = note->getUid();
    const QString archive = store->noteArchivePath(uid);
    const QString otherUid = other->getUid();
    const QString otherArchive = store->noteArchivePath(otherUid);

    auto* frame = new ZNoteCellEditor(ZNOTE_EDITOR_HTML);
    addTab(QStringLiteral("doomed"), QVariant::fromValue(note), frame);
    frame->setNote(note);
    QPointer<QWidget> page(frame);
    QVERIFY(store->deleteNote(uid));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(store->destoryNote(uid));
    QVERIFY(QFile::exists(archive));

    m_win->gui->closeNoteStore(store);
    QVERIFY(!openStoreFiles().contains(file));
    QTRY_VERIFY(!page);
    QVERIFY(!QFile::exists(archive));

    ZNoteStore* again = m_win->gui->loadNoteStore(file);
    QVERIFY(again);
    QVERIFY(!again->hasNoteRow(uid));
    QVERIFY(!QFile::exists(archive));
    QVERIFY(again->hasNoteRow(otherUid));
    QVERIFY(QFile::exists(otherArchive));
}

// A script closes the database of a store whose note is open in a tab with
// an edit not yet written. No save can write the edit any more: each fails
// and says so, the edit stays in its editor, marked unsaved, and nothing
// reaches the note's archive. Saved at once (the note object still there)
// and after the closed store's note objects went, by the frame's save (the
// minute's save, a tab or window letting go) and by Ctrl+S.
void TestZStoreLoading::storeClosedByScriptKeepsEdit_data()
{
    QTest::addColumn<bool>("objectsGone");
    QTest::addColumn<bool>("ctrlS");
    QTest::newRow("at once, frame's save") << false << false;
    QTest::newRow("at once, Ctrl+S") << false << true;
    QTest::newRow("later, frame's save") << true << false;
    QTest::newRow("later, Ctrl+S") << true << true;
}

void TestZStoreLoading::storeClosedByScriptKeepsEdit()
{
    QFETCH(bool, objectsGone);
    QFETCH(bool, ctrlS);
    const QString themeBefore = QIcon::themeName();
    installTabIconTheme(folder(QStringLiteral("icons")));
    static int stores = 0;
    const QString name = QStringLiteral("closedByScript%1").arg(++stores);
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(folder(name)));
    QVERIFY(store);
    ZNote* note = CatalogFixture::addNote(store, store->getRootCategory(), QStringLiteral("kept"));
    QVERIFY(note);
    note->setContent(QStringLiteral("<p>stored words</p>"));
    QVERIFY(note->saveNote(true));
    const QString archive = store->noteArchivePath(note->getUid());
    const QByteArray stored = readAll(archive);
    QByteArray body;
    QVERIFY(kavlo::Archive(archive, kavlo::Archive::ZIP).extract(QStringLiteral("index.htm"), &body));
    QVERIFY(body.contains("stored words"));

    m_win->gui->openCenterTab(note, QString());
    auto* frame = qobject_cast<ZNoteCellEditor*>(m_win->gui->centerTabWidget()->currentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->getNote(), note);
    ZTabMetaData* meta = ZTabMetaData::fromWidget(frame);
    QVERIFY(meta);

    QCOMPARE(m_win->gui->runScript(QStringLiteral("tolvarnotestore['%1'].closeDb();").arg(name)), 0);
    QVERIFY(!store->isLoaded());
    if (objectsGone)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The user goes to another tab and back to the note's.
    m_win->gui->centerTabWidget()->setCurrentIndex(0);
    m_win->gui->centerTabWidget()->setCurrentWidget(frame);
    // Then types into the note and saves.
    typeInto(*frame, QStringLiteral("unsaved words"));
    QVERIFY(frame->hasUnsavedEdits());
    QCOMPARE(meta->getIcon().name(), QStringLiteral("page_dirty"));
    QCOMPARE(meta->getName(), QStringLiteral("kept"));

    const bool saved = ctrlS ? frame->getEditor()->fileSave() : frame->saveData();
    QVERIFY(!saved);
    QVERIFY(frame->getEditor()->isDirty());
    QVERIFY(frame->hasUnsavedEdits());
    QVERIFY(frame->getEditor()->htmlString().contains(QStringLiteral("unsaved words")));
    QCOMPARE(m_dialogs->warnings, 1);
    QVERIFY2(m_dialogs->lastWarning.startsWith(QStringLiteral("Could not save note \"kept\": its note store was closed")),
             qPrintable(m_dialogs->lastWarning));
    QCOMPARE(frame->lastError(), m_dialogs->lastWarning);
    QCOMPARE(readAll(archive), stored);

    // Closing its tab asks before the edit goes; kept, the tab stays.
    const int index = m_win->gui->centerTabWidget()->indexOf(frame);
    QVERIFY(!frame->letGo());
    QVERIFY(frame->hasUnsavedEdits());
    QCOMPARE(m_win->gui->centerTabWidget()->indexOf(frame), index);
    // The window unloads the store: the tab holding the edit stays.
    m_win->gui->closeNoteStore(store);
    QVERIFY(!openStoreFiles().contains(store->getStoreFileFullName()));
    QCOMPARE(m_win->gui->centerTabWidget()->indexOf(frame), index);
    QVERIFY(frame->hasUnsavedEdits());

    frame->discardEdits();
    m_win->gui->centerTabWidget()->closeTab(index);
    QTRY_COMPARE(m_win->gui->centerTabWidget()->count(), 1);
    QIcon::setThemeName(themeBefore);
}

namespace {

// Every row of the view's model, walked down as painting and keys walk it:
// each row asks its parent back and gives its data.
QModelIndexList allRows(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QModelIndexList rows;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.parent() != parent)
            return rows << QModelIndex();
        index.data(Qt::DisplayRole);
        index.data(Qt::DecorationRole);
        rows << index << allRows(model, index);
    }
    return rows;
}

// The rows naming the store, in the model and as the view lays them out
// (row by row, as painting and the arrow keys go): by the uid of its
// categories, tags and notes, or (in the date tree) by the store itself. A
// row whose parent does not lead back to it counts too.
int rowsOf(const QTreeView* tree, ZNoteStore* store, const QStringList& uids)
{
    QModelIndexList rows = allRows(tree->model());
    for (QModelIndex index = tree->model()->index(0, 0); index.isValid(); index = tree->indexBelow(index))
        rows << index;
    int found = 0;
    for (const QModelIndex& index : qAsConst(rows)) {
        const ZDateItem* date = zExactPointer<ZDateItem>(index.data(ZItemRole));
        if (!index.isValid() || uids.contains(index.data(ZUidRole).toString()) || (date && date->store() == store))
            ++found;
    }
    return found;
}

// A tag of the store, under parent when given.
ZNoteTag* addTag(ZNoteStore* owner, const QString& tagName, ZNoteTag* parent)
{
    auto* tag = new ZNoteTag;
    tag->setStore(owner);
    tag->setName(tagName);
    if (!owner->insertTag(tag))
        return nullptr;
    if (parent && !owner->addSubTag(parent->getUid(), tag->getUid(), 0))
        return nullptr;
    return tag;
}

// The nodes of the tag tree as it stands, and whether every row the tag
// tree lays out is one of them (only the pointers are compared).
void collectTagNodes(ZTagItem* node, QSet<const void*>* nodes)
{
    for (ZTagItem* child : node->getChildList()) {
        nodes->insert(child);
        collectTagNodes(child, nodes);
    }
}

bool showsOnlyLiveTagNodes(const QTreeView* tree)
{
    QSet<const void*> live;
    collectTagNodes(ZNoteStore::getSuperTag(), &live);
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(tree->model());
    if (!proxy)
        return false;
    for (QModelIndex index = proxy->index(0, 0); index.isValid(); index = tree->indexBelow(index)) {
        if (!live.contains(proxy->mapToSource(index).internalPointer()))
            return false;
    }
    return true;
}

} // namespace

void TestZStoreLoading::storeClosedByScriptLeavesTheViews_data()
{
    QTest::addColumn<QString>("shown");
    // The left tab showing when the script runs; the others are looked at
    // after it.
    QTest::newRow("tag tree shown") << QStringLiteral("Tag");
    QTest::newRow("category tree shown") << QStringLiteral("Category");
    QTest::newRow("date tree shown") << QStringLiteral("Date");
}

void TestZStoreLoading::storeClosedByScriptLeavesTheViews()
{
    QFETCH(QString, shown);
    static int stores = 0;
    const QString name = QStringLiteral("leavesViews%1").arg(++stores);
    ZNoteStore* kept = m_win->gui->loadNoteStore(makeStoreFile(folder(name + QStringLiteral("Kept"))));
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(folder(name)));
    QVERIFY(kept && store);
    ZNoteCategory* category = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("cat"));
    QVERIFY(category);
    ZNote* note = CatalogFixture::addNote(store, category, QStringLiteral("gone"));
    QVERIFY(CatalogFixture::addNote(kept, kept->getRootCategory(), QStringLiteral("stays")));
    QVERIFY(note);
    ZNoteTag* top = addTag(store, QStringLiteral("top"), nullptr);
    ZNoteTag* sub = addTag(store, QStringLiteral("sub"), top);
    QVERIFY(top && sub && addTag(kept, QStringLiteral("keptTag"), nullptr));
    const QStringList storeUids{store->getRootCategory()->getUid(), category->getUid(), note->getUid(),
                                store->getRootTag()->getUid(), top->getUid(), sub->getUid()};

    ZCatalogView* catalog = m_win->gui->catalogView();
    ZTagView* tags = m_win->gui->tagView();
    ZDateView* dates = m_win->gui->dateView();
    catalog->onRefreshAction();
    catalog->treeView()->expandAll();
    tags->onRefreshAction();
    tags->treeView()->expandAll();
    dates->onRefreshAction();
    dates->treeView()->expandAll();
    QVERIFY(catalog->selectCatalog(category));
    QTRY_VERIFY(m_win->gui->noteListView()->noteModel()->noteList().contains(note));
    m_win->gui->objectPool()->add2PoolList({note});
    QCOMPARE(m_win->gui->objectPool()->getPoolList().size(), 1);
    const QList<QTreeView*> trees{catalog->treeView(), tags->treeView(), dates->treeView()};
    for (QTreeView* tree : trees)
        QVERIFY2(rowsOf(tree, store, storeUids) > 0, qPrintable(tree->model()->objectName()));
    const QMap<QString, QWidget*> leftTabs{{QStringLiteral("Category"), catalog},
                                           {QStringLiteral("Tag"), tags},
                                           {QStringLiteral("Date"), dates}};
    ZTabWidget* left = m_win->gui->leftTabWidget();
    auto showTab = [&](const QString& tab) {
        left->setCurrentWidget(leftTabs.value(tab));
        return left->currentWidget() == leftTabs.value(tab);
    };
    QVERIFY(showTab(shown));
    m_win->host->grab();

    QCOMPARE(m_win->gui->runScript(QStringLiteral("tolvarnotestore['%1'].closeDb();").arg(name)), 0);
    QVERIFY(!store->isLoaded());
    // The grid and the pool let go of its notes before they go.
    QVERIFY(!m_win->gui->noteListView()->noteModel()->noteList().contains(note));
    QCOMPARE(m_win->gui->objectPool()->getPoolList().size(), 0);
    // The objects let go of go, and the window is painted again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString& tab : leftTabs.keys()) {
        QVERIFY(showTab(tab));
        QVERIFY(!m_win->host->grab().isNull());
    }
    for (QTreeView* tree : trees)
        QCOMPARE(rowsOf(tree, store, storeUids), 0);
    // The other store's rows stay.
    const QStringList keptRoot{kept->getRootCategory()->getUid()};
    for (QTreeView* tree : trees)
        QVERIFY(rowsOf(tree, kept, keptRoot) > 0);
    // The store is still listed: closed by the script, not unloaded.
    QVERIFY(ZNoteSession::getInstance()->storeList.contains(store));
}

// A switch to a snapshot and back replaces the store's database under the
// window: the store stays in the trees throughout, and the tag tree never
// reaches the tag nodes the old database left behind.
void TestZStoreLoading::versionSwitchLeavesTheTagTree()
{
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(folder(QStringLiteral("switched"))));
    QVERIFY(store);
    ZNoteTag* top = addTag(store, QStringLiteral("top"), nullptr);
    ZNoteTag* sub = addTag(store, QStringLiteral("sub"), top);
    QVERIFY(top && sub);
    const QStringList tagUids{store->getRootTag()->getUid(), top->getUid(), sub->getUid()};

    QTemporaryDir cloudDir;
    ZDirCloudStorage cloud(cloudDir.path());
    ZNoteStoreCStorage* cs = store->cloudStorage();
    QVERIFY(cs);
    cs->storages = {&cloud};
    const auto unbind = qScopeGuard([cs] { cs->storages.clear(); });
    auto idle = [cs] { return cs->threads.isEmpty() && cs->transations.isEmpty(); };
    store->dumpHistory(0);
    QCOMPARE(cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(&cloud)), 0);
    QTRY_VERIFY(idle());
    QCOMPARE(cs->addSnapshot(), 0);
    const QString snapshot = cs->listSnapshot().value(0);
    QVERIFY(!snapshot.isEmpty());

    ZTagView* tags = m_win->gui->tagView();
    QTreeView* tree = tags->treeView();
    ZTabWidget* left = m_win->gui->leftTabWidget();
    left->setCurrentWidget(tags);
    tags->onRefreshAction();
    tree->expandAll();
    QCOMPARE(rowsOf(tree, store, tagUids), 6);
    QVERIFY(showsOnlyLiveTagNodes(tree));
    m_win->host->grab();

    // As the snapshot dialog runs them: the window is readied, the database
    // swapped, and the event loop has its turn before any follow-up (with no
    // archive to fetch there is none).
    const QList<std::function<int()>> swaps{[&] { return cs->switch2Snapshot(snapshot); },
                                            [&] { return cs->back2Current(); }};
    for (const std::function<int()>& swap : swaps) {
        m_win->gui->preChangeStore(store);
        tree->expandAll();
        QCOMPARE(swap(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(showsOnlyLiveTagNodes(tree));
        QVERIFY(rowsOf(tree, store, tagUids) > 0);
        QVERIFY(!m_win->host->grab().isNull());
        // Whatever the swap left running.
        QTRY_VERIFY(idle());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(store->isLoaded());
        QVERIFY(showsOnlyLiveTagNodes(tree));
        QVERIFY(rowsOf(tree, store, tagUids) > 0);
        QVERIFY(!m_win->host->grab().isNull());
    }

    // A swap refused (another program holds the database open) reloads the
    // database the store had: its tag nodes are made anew all the same.
    const QString other = QStringLiteral("switchedElsewhere");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(store->getStoreFileFullName());
        QVERIFY(db.open());
        QSqlQuery read(db);
        QVERIFY(read.exec(QStringLiteral("SELECT count(*) FROM tag")) && read.next());
        m_win->gui->preChangeStore(store);
        tree->expandAll();
        ZLogCapture log;
        QVERIFY(cs->switch2Snapshot(snapshot) != 0);
        QVERIFY2(log.contains(QStringLiteral("database in use, not replaced")), qPrintable(log.lines().join('\n')));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(store->isLoaded());
        QVERIFY(showsOnlyLiveTagNodes(tree));
        QVERIFY(rowsOf(tree, store, tagUids) > 0);
        QVERIFY(!m_win->host->grab().isNull());
        QTRY_VERIFY(idle());
    }
    QSqlDatabase::removeDatabase(other);
    QVERIFY(ZNoteSession::getInstance()->storeList.contains(store));
}

// The root id of the store the example archive unpacked packs.
static QString packedRootId(const QStringList& archives)
{
    QString used;
    for (const QString& archive : archives) {
        if (used.isEmpty() && !archive.startsWith(QLatin1String("bad:")))
            used = archive;
    }
    const QString work = ZAppSettings::appDirPath() + QStringLiteral("/work-") + used;
    QString id;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("packed"));
        db.setDatabaseName(work + QStringLiteral("/index.zns"));
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")) && q.next())
            id = q.value(0).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("packed"));
    return id;
}

// How many categories hang below neither the store's root nor another
// category, and how many rows its journal holds.
static QStringList exampleRows(const QString& file)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("example"));
        db.setDatabaseName(file);
        QSqlQuery q(db);
        if (db.open()
            && q.exec(QStringLiteral("SELECT count(*) FROM category WHERE parentUid NOT IN "
                                     "(SELECT value FROM setting WHERE key='root_id') "
                                     "AND parentUid NOT IN (SELECT uid FROM category)"))
            && q.next())
            rows << QStringLiteral("stray categories: %1").arg(q.value(0).toInt());
        if (q.exec(QStringLiteral("SELECT count(*) FROM history")) && q.next())
            rows << QStringLiteral("journal rows: %1").arg(q.value(0).toInt());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("example"));
    return rows;
}

void TestZStoreLoading::exampleStore_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("archives");  // under assets/
    QTest::addColumn<QString>("prepared");       // "store", "folder" or ""
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("warning");

    QTest::newRow("unpacked already") << "" << QStringList{} << "store" << true << "";
    QTest::newRow("language archive") << "de" << QStringList{"example.de.zip", "bad:example.zip"} << ""
                                      << true << "";
    QTest::newRow("generic archive") << "fr" << QStringList{"example.zip"} << "" << true << "";
    QTest::newRow("no archive") << "de" << QStringList{} << "" << false << "";
    QTest::newRow("failed unzip") << "" << QStringList{"bad:example.zip"} << "" << false
                                  << "unzip example store failed!";
    QTest::newRow("folder there") << "" << QStringList{"example.zip"} << "folder" << true
                                  << "example store exists already!";
    // The last start was killed after the unpack, before the store had a
    // root id of its own.
    QTest::newRow("unpack cut short") << "" << QStringList{"example.zip"} << "unpacking" << true << "";
    // A link stands where the unpack puts its mark: the mark takes its
    // place, and the user's file it leads to stays as it is.
    QTest::newRow("a link at the unpack's mark") << "" << QStringList{"example.zip"} << "linked mark" << true
                                                 << "a link in the store's place removed";
    // Installed, the example goes to the user's data folder; a file stands
    // where that folder should be made.
    QTest::newRow("data folder blocked") << "" << QStringList{"example.zip"} << "blocked" << false
                                         << "unzip example store failed!";
}

void TestZStoreLoading::exampleStore()
{
    QFETCH(QString, language);
    QFETCH(QStringList, archives);
    QFETCH(QString, prepared);
    QFETCH(bool, opened);
    QFETCH(QString, warning);

    QTemporaryDir app;
    ZAppSettings::setAppDirPath(app.path());
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), language);
    QDir().mkpath(app.path() + QStringLiteral("/assets"));
    for (const QString& archive : archives) {
        const QString path = app.path() + QStringLiteral("/assets/") + archive.section(QLatin1Char(':'), -1);
        if (archive.startsWith(QLatin1String("bad:"))) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a zip");
        } else {
            QVERIFY(makeExampleZip(path, app.path() + QStringLiteral("/work-") + archive));
        }
    }
    if (prepared == QLatin1String("store"))
        QVERIFY(!makeStoreFile(app.path() + QStringLiteral("/example")).isEmpty());
    else if (prepared == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(app.path() + QStringLiteral("/example")));
    else if (prepared == QLatin1String("unpacking")) {
        const QString example = app.path() + QStringLiteral("/example");
        QVERIFY(QDir().mkpath(example + QStringLiteral("/logs")));
        QVERIFY(ZZipEngine::unCompressToDir(app.path() + QStringLiteral("/assets/example.zip"), example + QLatin1Char('/')));
        QFile mark(example + QStringLiteral("/logs/unpacking"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
    }
    const QString usersFile = app.path() + QStringLiteral("/users-file.txt");
    const QByteArray userBytes("the user's own file\n");
    if (prepared == QLatin1String("linked mark")) {
        QFile user(usersFile);
        QVERIFY(user.open(QIODevice::WriteOnly));
        QCOMPARE(user.write(userBytes), qint64(userBytes.size()));
        user.close();
        QVERIFY(QDir().mkpath(app.path() + QStringLiteral("/example/logs")));
        QVERIFY(QFile::link(usersFile, app.path() + QStringLiteral("/example/logs/unpacking")));
    }
    const QString blocker = app.path() + QStringLiteral("/not-a-folder");
    if (prepared == QLatin1String("blocked")) {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
        ZAppSettings::setAppDirPath(app.path(), false);
    }

    ZLogCapture log;
    m_win->gui->doLoadExampleStore();
    qunsetenv("XDG_DATA_HOME");
    const QString storeFile = app.path() + QStringLiteral("/example/index.zns");
    QCOMPARE(openStoreFiles(), opened ? QStringList{storeFile} : QStringList{});
    if (opened && prepared != QLatin1String("store")) {
        for (const char* sub : {"attachments", "cache", "logs", "notes", "revisions", "thumbnails"})
            QVERIFY2(QDir(app.path() + QStringLiteral("/example/") + QLatin1String(sub)).exists(), sub);
        QCOMPARE(storeRows(), QStringList{storeFile});
        // Unpacked, the store has a root id of its own, its categories
        // below it, and nothing to send: the rows its new id moved are its
        // starting state, no change of this copy's.
        ZNoteStore* store = ZNoteSession::getInstance()->storeList.first();
        QVERIFY(store->getSetting(QStringLiteral("root_id")) != packedRootId(archives));
        QCOMPARE(exampleRows(storeFile), (QStringList{"stray categories: 0", "journal rows: 0"}));
        QVERIFY(!QFile::exists(app.path() + QStringLiteral("/example/logs/unpacking")));
    }
    if (prepared == QLatin1String("linked mark")) {
        QFile user(usersFile);
        QVERIFY(user.open(QIODevice::ReadOnly));
        QCOMPARE(user.readAll(), userBytes);
    }
    if (warning.isEmpty())
        QCOMPARE(log.count(ZLogging::WarnLevel), 0);
    else
        QVERIFY2(log.has(ZLogging::WarnLevel, warning), qPrintable(log.text()));
    // A store that could not be unpacked is said to the user, with where.
    QCOMPARE(m_dialogs->warnings, opened || archives.isEmpty() ? 0 : 1);
    if (m_dialogs->warnings) {
        const QString where = prepared == QLatin1String("blocked") ? blocker : app.path();
        QVERIFY2(m_dialogs->lastWarning.contains(where), qPrintable(m_dialogs->lastWarning));
    }

    CatalogFixture::closeAllStores();
    ZAppSettings::setQuickValue(QStringLiteral("app.language"), QString());
    ZAppSettings::setAppDirPath(m_dir.path());
}

// An entry that would land beside the example folder is not written.
void TestZStoreLoading::exampleArchiveCannotLeaveItsFolder()
{
    QTemporaryDir app;
    ZAppSettings::setAppDirPath(app.path());
    const QString zip = app.path() + QStringLiteral("/assets/example.zip");
    QVERIFY(makeExampleZip(zip, app.path() + QStringLiteral("/work")));
    {
        kavlo::Archive archive(zip, kavlo::Archive::ZIP);
        QVERIFY(archive.add(QStringLiteral("../escaped.txt"), QByteArray("out")));
        QVERIFY(archive.add(QStringLiteral("notes/../../escaped2.txt"), QByteArray("out")));
        QVERIFY(archive.close());
    }
    m_win->gui->doLoadExampleStore();
    QCOMPARE(openStoreFiles(), QStringList{app.path() + QStringLiteral("/example/index.zns")});
    QVERIFY(!QFile::exists(app.path() + QStringLiteral("/escaped.txt")));
    QVERIFY(!QFile::exists(app.path() + QStringLiteral("/escaped2.txt")));
    CatalogFixture::closeAllStores();
    ZAppSettings::setAppDirPath(m_dir.path());
}

// A first start on a nearly full disk: the example unpacks, but its own
// root id cannot be written. It is not opened with the archive's id and
// rows; the unpack mark stays and the user is told. The next start, with
// room again, finishes the unpack.
void TestZStoreLoading::exampleRootIdNotWritten()
{
    QTemporaryDir app;
    ZAppSettings::setAppDirPath(app.path());
    const QString zip = app.path() + QStringLiteral("/assets/example.zip");
    const QString work = app.path() + QStringLiteral("/work-full");
    QVERIFY(!makeStoreFile(work).isEmpty());
    {
        // Every write of the root id fails as on a full disk.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("full"));
        db.setDatabaseName(work + QStringLiteral("/index.zns"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char* when : {"UPDATE", "INSERT"}) {
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER full_%1 BEFORE %1 ON setting WHEN NEW.key = 'root_id' "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                               .arg(QLatin1String(when))));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("full"));
    QVERIFY(packFolder(work, zip));
    const QString example = app.path() + QStringLiteral("/example");
    const QString storeFile = example + QStringLiteral("/index.zns");

    m_win->gui->doLoadExampleStore();
    QCOMPARE(openStoreFiles(), QStringList{});
    QCOMPARE(storeRows(), QStringList{});
    QVERIFY(QFile::exists(example + QStringLiteral("/logs/unpacking")));
    QCOMPARE(m_dialogs->warnings, 1);
    QVERIFY2(m_dialogs->lastWarning.contains(QDir::toNativeSeparators(example)), qPrintable(m_dialogs->lastWarning));

    // The next start.
    QVERIFY(QFile::remove(zip));
    QVERIFY(makeExampleZip(zip, app.path() + QStringLiteral("/work-room")));
    m_win->gui->doLoadExampleStore();
    QCOMPARE(openStoreFiles(), QStringList{storeFile});
    ZNoteStore* store = ZNoteSession::getInstance()->storeList.first();
    QVERIFY(store->getSetting(QStringLiteral("root_id")) != packedRootId({QStringLiteral("room")}));
    QCOMPARE(exampleRows(storeFile), (QStringList{"stray categories: 0", "journal rows: 0"}));
    QVERIFY(!QFile::exists(example + QStringLiteral("/logs/unpacking")));
    QCOMPARE(m_dialogs->warnings, 1);
    CatalogFixture::closeAllStores();
    ZAppSettings::setAppDirPath(m_dir.path());
}

void TestZStoreLoading::settingsNotWritable_data()
{
    QTest::addColumn<bool>("blocked");
    QTest::newRow("writable") << false;
    QTest::newRow("config folder blocked") << true;
}

// Settings that cannot be saved are said to the user, with where.
void TestZStoreLoading::settingsNotWritable()
{
    QFETCH(bool, blocked);
    QTemporaryDir app;
    const QString config = app.path() + (blocked ? QStringLiteral("/not-a-folder") : QStringLiteral("/config"));
    if (blocked) {
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    ZAppSettings::setAppDirPath(app.path(), false);
    m_win->gui->checkSettingsWritable();
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(ZAppSettings::settingsFilePath().startsWith(config + QLatin1Char('/')));
    QCOMPARE(m_dialogs->warnings, blocked ? 1 : 0);
    if (blocked)
        QVERIFY2(m_dialogs->lastWarning.contains(ZAppSettings::settingsFilePath()), qPrintable(m_dialogs->lastWarning));
    ZAppSettings::setAppDirPath(m_dir.path());
}

void TestZStoreLoading::openNoteFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("outcome");  // "note", "store" or ""

    QTest::newRow("missing") << "gone.znf" << false << "";
    QTest::newRow("single note") << "single.znf" << true << "note";
    QTest::newRow("upper case suffix") << "upper.ZNF" << true << "";
    QTest::newRow("store") << "other/index.zns" << true << "store";
    QTest::newRow("other suffix") << "notes.txt" << true << "";
}

void TestZStoreLoading::openNoteFile()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(QString, outcome);

    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    ZNoteStore* defaultStore = m_win->gui->loadNoteStore(makeStoreFile(folder(QStringLiteral("default-") + tag)));
    QVERIFY(defaultStore);
    const QString path = folder(QStringLiteral("files-") + tag + QLatin1Char('/')) + name;
    if (exists && name.endsWith(QLatin1String(".zns"))) {
        QVERIFY(!makeStoreFile(QFileInfo(path).path()).isEmpty());
    } else if (exists) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const QList<ZNote*> notesBefore = m_win->gui->findChildren<ZNote*>(QString(), Qt::FindDirectChildrenOnly);

    m_win->gui->onOpenNoteFile(path);

    QList<ZNote*> made = m_win->gui->findChildren<ZNote*>(QString(), Qt::FindDirectChildrenOnly);
    for (ZNote* before : notesBefore)
        made.removeAll(before);
    if (outcome == QLatin1String("note")) {
        QCOMPARE(made.size(), 1);
        ZNote* note = made.first();
        QCOMPARE(note->getContentType(), 8u);
        QCOMPARE(note->getStore(), defaultStore);
        QCOMPARE(note->filePath, path);
        QCOMPARE(note->getUid().size(), 34);
        QVERIFY(note->getName().isEmpty());
        QVERIFY(!defaultStore->loadNote(note->getUid()));
    } else {
        QVERIFY(made.isEmpty());
    }
    QCOMPARE(openStoreFiles().contains(path), outcome == QLatin1String("store"));
    QCOMPARE(openStoreFiles().size(), outcome == QLatin1String("store") ? 2 : 1);
}

// A listed template is used as it is; one from elsewhere with a script is
// used only once the user agrees.
void TestZStoreLoading::openTemplateFromElsewhere()
{
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(folder("templates-store")));
    QVERIFY(store);
    ZNoteCategory* category = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("t"));
    QVERIFY(category);
    m_win->gui->catalogView()->onRefreshAction();
    QVERIFY(m_win->gui->catalogView()->selectCatalog(category));

    const auto makeTemplate = [this](const QString& name, const QString& script) {
        const QString path = folder(QStringLiteral("tpl/") + name);
        QDir().mkpath(folder("tpl"));
        QByteArray json = QStringLiteral("{ \"templeName\" : \"%1\", \"templeIcon\" : \"icon.png\", "
                                         "\"script\" : \"%2\" }")
                              .arg(name, script)
                              .toUtf8();
        return ZZipEngine::appendContentToArchive(path, json, QStringLiteral("tolvarnote_template.json"))
               && ZZipEngine::appendContentToArchive(path, QByteArray("<p>from template</p>"),
                                                     QStringLiteral("index.htm"));
    };
    const auto notesIn = [store, category]() { return store->fetchNoteList(category).size(); };

    QVERIFY(makeTemplate(QStringLiteral("listed.znt"), QString()));
    auto* listed = new ZNoteTemplate;
    QVERIFY(listed->loadFromfile(folder("tpl/listed.znt")));
    ZNoteTemplate::AddTemple(listed);
    const int listSize = ZNoteTemplate::GetTempleList().size();
    m_win->gui->onOpenNoteFile(folder("tpl/listed.znt"));
    QCOMPARE(ZNoteTemplate::GetTempleList().size(), listSize);
    QCOMPARE(notesIn(), 1);
    QCOMPARE(m_dialogs->dialogRuns, 0);

    QVERIFY(makeTemplate(QStringLiteral("scripted.znt"), QStringLiteral("1+1")));
    m_dialogs->warningAnswer = QMessageBox::No;
    m_win->gui->onOpenNoteFile(folder("tpl/scripted.znt"));
    QCOMPARE(m_dialogs->warnings, 1);
    QCOMPARE(notesIn(), 1);
    QCOMPARE(ZNoteTemplate::GetTempleList().size(), listSize);

    m_dialogs->warningAnswer = QMessageBox::Yes;
    m_win->gui->onOpenNoteFile(folder("tpl/scripted.znt"));
    QCOMPARE(m_dialogs->warnings, 2);
    QCOMPARE(notesIn(), 2);
    QCOMPARE(ZNoteTemplate::GetTempleList().size(), listSize + 1);
}

void TestZStoreLoading::thumbnails()
{
    ZNoteStore* store = m_win->gui->loadNoteStore(makeStoreFile(folder("thumbs")));
    QVERIFY(store);
    QString shown;
    m_dialogs->answer = [&shown](QDialog* dialog) {
        shown = QString::fromLatin1(dialog->metaObject()->className());
        return int(QDialog::Accepted);
    };
    m_win->gui->thumbnailNoteStore(nullptr);
    QCOMPARE(m_dialogs->dialogRuns, 0);
    m_win->gui->thumbnailNoteStore(store);
    QCOMPARE(m_dialogs->dialogRuns, 1);
    QCOMPARE(shown, QStringLiteral("ZThumbnailDialog"));
}

QTEST_MAIN(TestZStoreLoading)
#include "tst_zstoreloading.moc"
