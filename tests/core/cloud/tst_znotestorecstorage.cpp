/*
 * Exercises the object that ties a note store to its cloud storages, from binding and load order
 * through transfers to the record of changed notes. Transfers run in two kinds of runner, plain
 * task threads and logged transactions, which the object lists while they are pending and which
 * advance in the event loop. A test therefore starts work, waits until both lists are empty, then
 * looks at the files in the storage folders, the recorded calls and the status signals. The
 * manager is shared by the whole process, so init and cleanup must leave it without entries from
 * the previous test.
 */
#include "../store/storefixture.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zcswebservice.h"
#include "zjsonparser.h"
#include "zdircloudstorage.h"
#include "zfakehttpserver.h"
#include "zfakepluginhost.h"
#include "zlogcapture.h"
#include "znotestorecstorage.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// A store named Work bound, through the process-wide manager, to directory
// storages whose accounts are filed by display name.
class tst_ZNoteStoreCStorage : public QObject
{
    Q_OBJECT

private:
    // Holds the store, the application settings and the storage folders of one test. It is
    // replaced in init and deleted last in cleanup.
    QTemporaryDir* m_dir = nullptr;
    ZNoteStore* m_store = nullptr;
    // Lives for the whole test class, so the route set in initTestCase serves each test and init
    // only has to point the settings at its address.
    ZFakeHttpServer m_server;
    ZFakePluginHost m_host;
    // Owns the storages made by the tests. The manager and the tested object hold plain pointers
    // to them, so they may be deleted only after those lists are emptied.
    QList<ZDirCloudStorage*> m_storages;

    ZcsManager* manager() { return ZcsManager::getInstance(); }
    QString root() { return m_store->getStoreRootPath(); }

    // Creates a storage with an account the manager can find by name. With just a name,
    // addStorage("A") gives folder cloud-A, provider A, uid A and token tok-A; passing token and
    // provider lets a test build a second storage for an existing account.
    ZDirCloudStorage* addStorage(const QString& name, const QString& token = QString(),
                                 const QString& provider = QString())
    {
        ZDirCloudStorage* storage = new ZDirCloudStorage(m_dir->filePath(QStringLiteral("cloud-") + name),
                                                         provider.isEmpty() ? name : provider);
        // The folders binding a store makes (initStoreCloudPath).
        for (const char* sub : {"/Work/notes", "/Work/attachments", "/Work/revisions", "/Work/snapshots"})
            QDir().mkpath(storage->rootDir() + QLatin1String(sub));
        storage->setDisplayName(name);
        storage->setUserUid(name);
        storage->setUserToken(token.isEmpty() ? QStringLiteral("tok-") + name : token);
        // The user record must point back to its storage, since the manager's account table holds
        // the record and not the storage itself.
        storage->user->storage = storage;
        manager()->accounts.insert(name, storage->user);
        // Registered here so that cleanup deletes it; a storage left out of this list would leak.
        m_storages << storage;
        return storage;
    }
    // Replaces the manager's whole list with one entry for /Work, the folder of the store made in
    // init. The names must match display names given to addStorage to be resolved.
    void setEntry(const QStringList& names, const QString& def)
    {
        QVariantMap map;
        map.insert(QStringLiteral("folder"), QStringLiteral("/Work"));
        map.insert(QStringLiteral("default"), def);
        map.insert(QStringLiteral("storagelist"), names);
        manager()->storeList = QVariantList() << map;
    }
    // Writes a file below the store root, creating parent folders as needed, and returns its
    // absolute path. The local QFile closes on return, so the bytes are on disk before the caller
    // hands the path on.
    QString writeFile(const QString& rel, const QByteArray& bytes = "data")
    {
        const QString path = root() + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    static QStringList names(const QList<ZCloudStorage*>& list)
    {
        QStringList out;
        for (ZCloudStorage* storage : list)
            out << storage->getDisplayName();
        return out;
    }
    // Builds a task by its numeric type: in these tests 0 uploads localPath into the folder
    // cloudPath, 1 downloads the file cloudPath into the folder localPath, and 3 deletes
    // cloudPath. A thread's task needs its storage set here; a transaction's task may leave it
    // null and is then run on the storages bound to the store.
    static ZCloudTask* task(int type, const QString& local, const QString& cloud, ZCloudStorage* storage = nullptr)
    {
        ZCloudTask* t = new ZCloudTask;
        t->type = type;
        t->localPath = local;
        t->cloudPath = cloud;
        t->storage = storage;
        return t;
    }
    // Both lists have to be empty, because a thread and a transaction can be pending at the same
    // time and either may end first.
    bool idle(ZNoteStoreCStorage* cs)
    {
        return cs->threads.isEmpty() && cs->transations.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.route("POST", QStringLiteral("/znote/put.php"), ZFakeHttpResponse::ok("ok", "text/plain"));
    }
    void init()
    {
        m_dir = new QTemporaryDir;
        // The application must be set up on the fresh folder before any setting is written, so
        // that the values below belong to this test.
        StoreFixture::initApp(*m_dir);
        ZAppSettings::setQuickValue(ZcsWebService::settingKey(), m_server.url().toString());
        ZAppSettings::setQuickValue(QStringLiteral("app.lastUser"), QStringLiteral("ann"));
        ZAppSettings::setQuickValue(QStringLiteral("app.lastUserPasswd"), QStringLiteral("pw"));
        manager()->setPluginHost(&m_host);
        manager()->setRequestTimeout(2000);
        // Emptied before the store is created, so no binding from an earlier test can be picked up
        // while it loads.
        manager()->storeList.clear();
        m_store = new ZNoteStore;
        const QString file = m_dir->filePath(QStringLiteral("Work/index.zns"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(StoreFixture::createStore(*m_store, file));
        QVERIFY(m_store->loadDb());
        QVERIFY(m_store->cloudStorage());
    }
    void cleanup()
    {
        m_store->closeDb();
        delete m_store;
        // Runners are released with deleteLater, so their pending deletions are delivered now,
        // while the storages they may refer to still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // These lists hold pointers tied to the storages and outlive the test, so they are cleared
        // before the storages are deleted.
        manager()->accounts.clear();
        manager()->storages.clear();
        manager()->storeList.clear();
        qDeleteAll(m_storages);
        m_storages.clear();
        delete m_dir;
    }

    void folderIsStoreName()
    {
        QCOMPARE(m_store->cloudStorage()->folder, QStringLiteral("/Work"));
    }

    // The default storage comes first and the others keep their listed order: A, B, C with default
    // B gives B, A, C. A name without an account is dropped, so A, X, C with default X gives A, C
    // and no reordering. Without an entry for the folder the result is empty.
    void loadSetting_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("def");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc = {"A", "B", "C"};
        QTest::newRow("default last") << abc << "C" << true << QStringList{"C", "A", "B"};
        QTest::newRow("default first") << abc << "A" << true << abc;
        QTest::newRow("default middle") << abc << "B" << true << QStringList{"B", "A", "C"};
        QTest::newRow("unknown names") << QStringList{"A", "X", "C"} << "X" << true << QStringList{"A", "C"};
        QTest::newRow("no entry") << abc << "A" << false << QStringList();
    }
    void loadSetting()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, def);
        QFETCH(bool, entry);
        QFETCH(QStringList, expected);
        for (const char* name : {"A", "B", "C"})
            addStorage(QLatin1String(name));
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        cs->storages << m_storages.first(); // replaced by every load
        // The row without an entry leaves the manager's list empty, and loading must still return
        // 0 and drop the storage put in above.
        if (entry)
            setEntry(list, def);
        QCOMPARE(cs->loadSetting(), 0);
        QCOMPARE(names(cs->storages), expected);
        // Loading also sets the time limits on the storages it binds, so they are checked here and
        // not in addStorage.
        for (ZCloudStorage* storage : qAsConst(cs->storages)) {
            QCOMPARE(static_cast<ZDirCloudStorage*>(storage)->minTimeOut(), 10);
            QCOMPARE(static_cast<ZDirCloudStorage*>(storage)->maxTimeOut(), 60);
        }
    }

    void binding()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        const QMap<QString, QVariant> empty = cs->updateStorageSetting();
        // QMap keeps its keys sorted, which fixes this order. With nothing bound the setting has
        // neither a default nor a storage list.
        QCOMPARE(empty.keys(), (QStringList{"folder", "uid"}));
        QCOMPARE(empty.value("folder").toString(), QStringLiteral("/Work"));
        QCOMPARE(empty.value("uid").toString(), m_store->getSetting(QStringLiteral("root_id")));

        ZDirCloudStorage* a = addStorage("A");
        ZDirCloudStorage* b = addStorage("B");
        ZDirCloudStorage* c = addStorage("C");
        // Differs from A in name, uid and folder but shares its provider and token, which is
        // enough to count as the same account.
        ZDirCloudStorage* twin = addStorage("Twin", QStringLiteral("tok-A"), QStringLiteral("A"));
        QVERIFY(cs->addCloudStorage(a));
        QVERIFY(!cs->addCloudStorage(a));
        QVERIFY(!cs->addCloudStorage(twin)); // A's account again: not bound
        QVERIFY(cs->addCloudStorage(b));
        QVERIFY(cs->addCloudStorage(c));
        QCOMPARE(names(cs->storages), (QStringList{"A", "B", "C"}));
        QVERIFY(cs->makeDefaultCloudStorage(b));
        // Making B the default moves it to the front and leaves A and C in their relative order.
        QCOMPARE(names(cs->storages), (QStringList{"B", "A", "C"}));
        // Read back from the manager to show that binding and reordering reach the saved entry and
        // not just the list in memory.
        const QVariantMap entry = manager()->getStoreSetting(QStringLiteral("Work")).toMap();
        QCOMPARE(entry.value("default").toString(), QStringLiteral("B"));
        QCOMPARE(entry.value("storagelist").toStringList(), (QStringList{"B", "A", "C"}));
        QVERIFY(cs->removeCloudStorage(a));
        // A storage that is no longer bound can be neither removed again nor made the default;
        // both calls report false and leave the entry at B, C.
        QVERIFY(!cs->removeCloudStorage(a));
        QVERIFY(!cs->makeDefaultCloudStorage(a));
        QCOMPARE(manager()->getStoreSetting(QStringLiteral("Work")).toMap().value("storagelist").toStringList(),
                 (QStringList{"B", "C"}));
    }

    // Storages never authorised have no credentials: one of each provider
    // is bound, a second of the same provider is not, and nothing of it
    // reaches the profile.
    void bindingNeverAuthorised()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        // Unlike addStorage, this sets no uid or token and files no account with the manager,
        // which is the state of a storage before its first login.
        const auto fresh = [this](const QString& provider) {
            auto* storage = new ZDirCloudStorage(m_dir->filePath(QStringLiteral("cloud-") + provider), provider);
            storage->setDisplayName(provider + QStringLiteral("()"));
            m_storages << storage;
            return storage;
        };
        ZDirCloudStorage* box = fresh(QStringLiteral("Box"));
        ZDirCloudStorage* dropbox = fresh(QStringLiteral("Dropbox"));
        // Same provider as the first one, and with no credentials on either side there is nothing
        // else to tell the two apart.
        ZDirCloudStorage* box2 = fresh(QStringLiteral("Box"));
        QVERIFY(cs->addCloudStorage(box));
        QVERIFY(cs->addCloudStorage(dropbox));
        QCOMPARE(cs->storages, (QList<ZCloudStorage*>{box, dropbox}));
        QVERIFY(manager()->storages.contains(dropbox));

        QVERIFY(!cs->addCloudStorage(box2));
        QCOMPARE(cs->storages, (QList<ZCloudStorage*>{box, dropbox}));
        QVERIFY(!manager()->storages.contains(box2));
        for (ZCloudStorageUser* record : manager()->accounts)
            QVERIFY(record->storage != box2);
        // The refusal comes before any request is sent to the storage.
        QVERIFY(box2->calls().isEmpty());
    }

    // An attachment transaction runs on every enabled storage, default
    // first; its log is written before the run and moved to logs/ after it.
    void transationOnEveryStorage_data()
    {
        QTest::addColumn<bool>("disableSecond");
        QTest::newRow("both enabled") << false;
        QTest::newRow("second disabled") << true;
    }
    void transationOnEveryStorage()
    {
        QFETCH(bool, disableSecond);
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        ZDirCloudStorage* a = addStorage("A");
        ZDirCloudStorage* b = addStorage("B");
        // The list is filled directly, without addCloudStorage, so the test controls the order and
        // causes no binding requests.
        cs->storages << b << a; // b is the default
        a->stat->disabled = disableSecond;
        QSignalSpy status(manager(), &ZcsManager::cloudStatus);
        const QString file = writeFile(QStringLiteral("attachments/a.png"));
        cs->addAttachFile(file);
        // Checked before the event loop runs, so the log must be written inside addAttachFile
        // itself. Work interrupted after this point can then be found again.
        QVERIFY(QFile::exists(root() + "/cache/attachments.log"));
        QFile log(root() + "/cache/attachments.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QVariantMap object = ZJsonParser::parse(QString::fromUtf8(log.readAll())).toMap();
        QCOMPARE(object.value("status").toString(), QStringLiteral("new"));
        // The log stores the path relative to the store root: <root>/attachments/a.png becomes
        // attachments/a.png.
        QCOMPARE(object.value("tasklist").toList().value(0).toMap().value("localPath").toString(),
                 QStringLiteral("attachments/a.png"));
        log.close();

        // The wait spins the event loop, which the runners need to make progress.
        QTRY_VERIFY(idle(cs));
        QVERIFY(QFile::exists(b->rootDir() + "/Work/attachments/a.png"));
        QCOMPARE(QFile::exists(a->rootDir() + "/Work/attachments/a.png"), !disableSecond);
        QVERIFY(!QFile::exists(root() + "/cache/attachments.log"));
        QVERIFY(QFile::exists(root() + "/logs/attachments.log"));
        // A disabled storage is skipped without counting as a failure, so both rows end with the
        // same status.
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));

        // The trailing slash must not change the result: the cloud path is still
        // /Work/attachments/a.png.
        cs->removeAttachFile(file + "/");
        QTRY_VERIFY(idle(cs));
        QVERIFY(!QFile::exists(b->rootDir() + "/Work/attachments/a.png"));
        QVERIFY(b->calls().contains("requestDelete /Work/attachments/a.png"));
    }

    // A store bound to no cloud storage has nothing to send an attachment
    // to: no transaction, no pending log and no sync status at all.
    void unboundStoreQueuesNoAttachment_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("added") << false;
        QTest::newRow("removed") << true;
    }
    void unboundStoreQueuesNoAttachment()
    {
        QFETCH(bool, remove);
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QVERIFY(cs->storages.isEmpty());
        QSignalSpy status(manager(), &ZcsManager::cloudStatus);
        const QString file = writeFile(QStringLiteral("attachments/a.png"));
        // Goes through the store's own methods, which return 0 although nothing is queued, so
        // having no binding is not an error to the caller.
        QCOMPARE(remove ? m_store->removeAttachFile(file) : m_store->addAttachFile(file), 0);
        QVERIFY(idle(cs));
        // Gives the event loop a moment, so that a status sent late would still be caught by the
        // next check.
        QTest::qWait(20);
        QVERIFY(status.isEmpty());
        QVERIFY(!QFile::exists(root() + "/cache/attachments.log"));
        QVERIFY(!QFile::exists(root() + "/logs/attachments.log"));
        // In the remove row too, the local file stays; the call deals with the cloud copy.
        QVERIFY(QFile::exists(file));
    }

    // No enabled storage, or a failed upload: the log stays pending in
    // cache/ with its file, the failure is shown with its reason, and the next
    // sync runs it.
    void failedTransationIsRerun_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("failing path") << false;
        QTest::newRow("none enabled") << true;
    }
    void failedTransationIsRerun()
    {
        QFETCH(bool, offline);
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        ZDirCloudStorage* a = addStorage("A");
        cs->storages << a;
        if (offline)
            a->stat->disabled = true;
        else
            a->addFailingPath(QStringLiteral("/Work/notes"));
        QSignalSpy status(manager(), &ZcsManager::cloudStatus);
        const QString patch = writeFile(QStringLiteral("cache/1.2.zip"));
        // No log names this file, so the clean-up after the run deletes it, while the patch is
        // kept because 2.log still needs it.
        const QString other = writeFile(QStringLiteral("cache/leftover.tmp"));
        ZcsTransation* t = new ZcsTransation(cs);
        // The title names the log: 2 gives cache/2.log while pending and logs/2.log once done.
        t->title = QStringLiteral("2");
        t->tasks << task(0, patch, QStringLiteral("/Work/notes"));
        cs->startTransation(t);
        QTRY_VERIFY(idle(cs));
        QVERIFY2(status.last().at(0).toString().startsWith(QLatin1String("Sync failed: ")),
                 qPrintable(status.last().at(0).toString()));
        QVERIFY(QFile::exists(root() + "/cache/2.log"));
        QVERIFY(QFile::exists(patch));
        QVERIFY(!QFile::exists(other));
        QVERIFY(!QFile::exists(root() + "/logs/2.log"));

        // Lifts both causes of failure, whichever row is running, so the rerun can succeed.
        a->stat->disabled = false;
        a->clearFailingPaths();
        QCOMPARE(cs->syncAll(), 0);
        // One transaction is rebuilt, from the single log left in cache/.
        QCOMPARE(cs->transations.size(), 1);
        QTRY_VERIFY(idle(cs));
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        QVERIFY(QFile::exists(a->rootDir() + "/Work/notes/1.2.zip"));
        QVERIFY(QFile::exists(root() + "/logs/2.log"));
        // After success the log has moved to logs/ and the uploaded patch is deleted, leaving no
        // file behind.
        QVERIFY(QDir(root() + "/cache").entryList(QDir::Files).isEmpty());
    }

    void loadFromLog_data()
    {
        // In the texts, @ stands for the store root. The tasks column counts loaded tasks: -1
        // means the log is refused, 0 that it is accepted but yields nothing, and 2 is one listed
        // task multiplied by the two bound storages.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("done");
        // The relative path is resolved against the store root, and a cloud path equal to the
        // store's own folder is accepted as an upload target.
        QTest::newRow("relative") << QByteArray(R"({"title":"7","status":"new","tasklist":[{"type":0,"fileSize":0,"localPath":"cache/x.zip","cloudPath":"/Work"}]})")
                                  << 2 << "@/cache/x.zip" << false;
        // An absolute path is accepted as long as it lies inside the store. This log has no title
        // and still loads, whereas a title that differs from the transaction's yields no tasks.
        QTest::newRow("absolute") << QByteArray(R"({"status":"new","tasklist":[{"type":1,"fileSize":5,"localPath":"@/notes/","cloudPath":"/Work/x"}]})")
                                  << 2 << "@/notes/" << false;
        // A log that names anything outside the store is refused whole.
        QTest::newRow("local path outside") << QByteArray(R"({"title":"7","status":"new","tasklist":[{"type":0,"fileSize":0,"localPath":"cache/x.zip","cloudPath":"/Work"},{"type":0,"fileSize":0,"localPath":"/abs/x","cloudPath":"/Work/notes"}]})")
                                            << -1 << "" << false;
        QTest::newRow("relative path climbing out") << QByteArray(R"({"title":"7","status":"new","tasklist":[{"type":1,"fileSize":0,"localPath":"../../planted/","cloudPath":"/Work/notes/a.znf"}]})")
                                                    << -1 << "" << false;
        QTest::newRow("cloud path outside") << QByteArray(R"({"title":"7","status":"new","tasklist":[{"type":0,"fileSize":0,"localPath":"cache/x.zip","cloudPath":"/Elsewhere"}]})")
                                            << -1 << "" << false;
        // The text begins with /Work/notes but resolves to /Other, so comparing prefixes alone
        // would let it through.
        QTest::newRow("cloud path climbing out") << QByteArray(R"({"title":"7","status":"new","tasklist":[{"type":3,"fileSize":0,"localPath":"","cloudPath":"/Work/notes/../../Other"}]})")
                                                 << -1 << "" << false;
        // The folder that is fine as an upload target is refused as the target of a delete, which
        // would remove the whole cloud copy of the store.
        QTest::newRow("the cloud folder deleted") << QByteArray(R"({"title":"7","status":"new","tasklist":[{"type":3,"fileSize":0,"localPath":"","cloudPath":"/Work"}]})")
                                                  << -1 << "" << false;
        QTest::newRow("unknown operation") << QByteArray(R"({"title":"7","status":"new","tasklist":[{"type":7,"fileSize":0,"localPath":"cache/x.zip","cloudPath":"/Work/x"}]})")
                                           << -1 << "" << false;
        // The task lacks fileSize and localPath. It is skipped, but the log is not refused and its
        // file stays.
        QTest::newRow("two keys skipped") << QByteArray(R"({"title":"7","status":"new","tasklist":[{"type":1,"cloudPath":"/Work/x"}]})")
                                          << 0 << "" << false;
        QTest::newRow("other title") << QByteArray(R"({"title":"8","status":"new","tasklist":[{"type":0,"fileSize":0,"localPath":"a","cloudPath":"/Work"}]})")
                                     << 0 << "" << false;
        QTest::newRow("done") << QByteArray(R"({"title":"7","status":"done","tasklist":[{"type":0,"fileSize":0,"localPath":"a","cloudPath":"/Work"}]})")
                              << 0 << "" << true;
        QTest::newRow("no status") << QByteArray(R"({"title":"7"})") << 0 << "" << false;
        QTest::newRow("garbage") << QByteArray("not json at all [") << 0 << "" << false;
    }
    void loadFromLog()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, tasks);
        QFETCH(QString, local);
        QFETCH(bool, done);
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        cs->storages << addStorage("A") << addStorage("B");
        // The root is known only at run time, so the placeholder is filled in before the file is
        // written.
        text.replace("@", root().toUtf8());
        writeFile(QStringLiteral("cache/7.log"), text);
        ZcsTransation t(cs);
        t.title = QStringLiteral("7");
        ZLogCapture log;
        // -1: refused, logged and removed.
        QCOMPARE(t.loadFromLog(), tasks >= 0);
        QCOMPARE(QFile::exists(root() + "/cache/7.log"), tasks >= 0);
        QCOMPARE(log.has(ZLogging::WarnLevel, "log refused"), tasks < 0);
        // A refused log must leave no tasks, not even valid ones listed before the bad one; qMax
        // turns the -1 into 0.
        QCOMPARE(t.tasks.size(), qMax(tasks, 0));
        QCOMPARE(t.done, done);
        if (tasks > 0) {
            QCOMPARE(t.tasks.at(0)->localPath, QString(local).replace("@", root()));
            // The copies follow the storage order, so the default storage gets its task first.
            QCOMPARE(t.tasks.at(0)->storage, cs->storages.at(0));
            QCOMPARE(t.tasks.at(1)->storage, cs->storages.at(1));
        }
    }

    void emptyRunnerRunsFollowUp()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        QSignalSpy status(manager(), &ZcsManager::cloudStatus);
        // With no tasks the runner has nothing to transfer, yet it must still finish, leave the
        // list and let the status settle.
        ZCloudThread* thread = new ZCloudThread;
        thread->target = cs;
        // The follow-up is given by method name and looked up on target, so renaming that method
        // means changing this string too.
        thread->method = QStringLiteral("checkAvailable");
        QPointer<ZCloudThread> guard(thread);
        cs->startThread(thread);
        QTRY_VERIFY(!guard); // unlisted and deleted later, outside its signal
        QVERIFY(cs->threads.isEmpty());
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
    }

    void cancelBetweenTasks()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        ZDirCloudStorage* a = addStorage("A");
        // The cancel at 50 ms falls inside the 150 ms delay of the first request. That request is
        // allowed to finish, and the second task does not start.
        a->setDelay(150);
        ZCloudThread* thread = new ZCloudThread;
        thread->tasks << task(3, QString(), "/x", a) << task(3, QString(), "/y", a);
        cs->startThread(thread);
        QTimer::singleShot(50, cs, &ZNoteStoreCStorage::cancelAllTask);
        QTRY_VERIFY(idle(cs));
        QCOMPARE(a->calls(), QStringList{"requestDelete /x"});
    }

    void cancelBeforeStart()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        ZDirCloudStorage* a = addStorage("A");
        cs->storages << a;
        ZCloudThread* thread = new ZCloudThread;
        thread->tasks << task(3, QString(), "/x", a);
        cs->startThread(thread);
        ZcsTransation* t = new ZcsTransation(cs);
        t->title = QStringLiteral("3");
        t->tasks << task(3, QString(), "/y");
        cs->startTransation(t);
        // Called before control returns to the event loop, so neither runner has sent a request
        // yet.
        cs->cancelAllTask();
        QTRY_VERIFY(idle(cs));
        QVERIFY(a->calls().isEmpty());
        // The cancelled transaction's log is filed under logs/ as after a finished run.
        QVERIFY(QFile::exists(root() + "/logs/3.log"));
    }

    // "Synced" and the clean-up wait for both kinds of runner; the file a
    // running download writes survives another transaction's end.
    void syncedOnlyWhenBothEmpty()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        ZDirCloudStorage* a = addStorage("A");
        cs->storages << a;
        QDir().mkpath(a->rootDir() + "/Work");
        QFile cloudFile(a->rootDir() + "/Work/big.zip");
        QVERIFY(cloudFile.open(QIODevice::WriteOnly));
        cloudFile.write("zip");
        cloudFile.close();
        ZDirCloudStorage* slow = addStorage("Slow");
        // Keeps the download running well past the end of the upload, which goes to the undelayed
        // storage.
        slow->setDelay(300);
        QDir().mkpath(slow->rootDir() + "/Work");
        QFile::copy(cloudFile.fileName(), slow->rootDir() + "/Work/big.zip");
        QDir().mkpath(root() + "/cache");

        QSignalSpy status(manager(), &ZcsManager::cloudStatus);
        ZCloudThread* thread = new ZCloudThread;
        thread->tasks << task(1, root() + "/cache", "/Work/big.zip", slow);
        thread->target = cs; // its caller goes on with the download
        thread->method = QStringLiteral("beforeSyncStore");
        cs->startThread(thread);
        ZcsTransation* t = new ZcsTransation(cs);
        t->title = QStringLiteral("attachments");
        t->tasks << task(0, writeFile("attachments/c.png"), "/Work/attachments");
        // Starts at -1 so that a finished signal that never arrives cannot pass for a count of
        // threads.
        int threadsAtEnd = -1;
        // Connected before the start so the signal cannot be missed. It samples the thread list at
        // the moment the transaction ends; 1 means the download was still listed.
        connect(t, &ZcsTransation::finished, this, [&]() { threadsAtEnd = cs->threads.size(); });
        cs->startTransation(t);
        QTRY_VERIFY(idle(cs));
        QCOMPARE(threadsAtEnd, 1);
        int synced = 0;
        for (const QList<QVariant>& args : qAsConst(status))
            synced += args.at(0).toString() == QLatin1String("Synced");
        // Exactly one: the transaction's end must not announce it while the download is running.
        QCOMPARE(synced, 1);
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Synced"));
        QVERIFY(QFile::exists(root() + "/cache/big.zip"));
    }

    void destroyedWhileRunnerWaits()
    {
        // A separate object is used because the store owns and later deletes its own one.
        ZNoteStoreCStorage* cs = new ZNoteStoreCStorage(m_store);
        ZDirCloudStorage* a = addStorage("A");
        cs->storages << a;
        ZCloudThread* thread = new ZCloudThread;
        thread->tasks << task(3, QString(), "/x", a);
        QPointer<ZCloudThread> guard(thread);
        cs->startThread(thread);
        cs->addAttachFile(writeFile("attachments/b.png"));
        // Deleted while a thread and a transaction are both waiting and before the event loop has
        // run. The thread must still be freed, and no request may go out.
        delete cs;
        QTRY_VERIFY(!guard);
        // Lets any call still queued arrive, so that work outliving the object would show up in
        // the recorded calls.
        QTest::qWait(20);
        QVERIFY(a->calls().isEmpty());
    }

    void dirtyNotesSurviveRestart()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        cs->clearDirtyNotes();
        cs->addDirtyNote("n1");
        cs->addDirtyNote("n2");
        // A repeated uid is not listed twice and keeps its first position.
        cs->addDirtyNote("n1");
        QCOMPARE(cs->dirtyNoteList(), (QStringList{"n1", "n2"}));
        // A second object on the same store has nothing in memory, so what it lists must come from
        // the file, as after a restart.
        ZNoteStoreCStorage again(m_store);
        QCOMPARE(again.dirtyNoteList(), (QStringList{"n1", "n2"}));
        again.clearDirtyNotes();
        ZNoteStoreCStorage third(m_store);
        QVERIFY(third.dirtyNoteList().isEmpty());
        // The list was emptied by another companion (a check-in): a uid this
        // one added lately is listed again when its note changes again.
        cs->addDirtyNote("n2");
        QCOMPARE(cs->dirtyNoteList(), QStringList{"n2"});
        cs->clearDirtyNotes();
    }

    void dirtyNotesKeptWhenFileUnwritable()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        cs->clearDirtyNotes();
        cs->addDirtyNote("n1");
        // The file cannot be written (a folder stands in its place): the
        // next uids stay listed all the same, reach the file in their order
        // once it can be written, and a check-in empties them.
        const QString file = m_store->getStoreRootPath() + "/logs/dirtynotes.txt";
        // Succeeds only if the first uid was written at once. It also takes n1 with it, which is
        // why n1 is missing from the lists below.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        cs->addDirtyNote("n2");
        cs->addDirtyNote("n3");
        cs->addDirtyNote("n2");
        QCOMPARE(cs->dirtyNoteList(), (QStringList{"n2", "n3"}));
        QVERIFY(QDir(file).removeRecursively());
        // The next successful write also brings in the uids held back so far, n2 and n3, ahead of
        // n4.
        cs->addDirtyNote("n4");
        QCOMPARE(cs->dirtyNoteList(), (QStringList{"n2", "n3", "n4"}));
        cs->clearDirtyNotes();
        QVERIFY(cs->dirtyNoteList().isEmpty());
    }

    void initStoreCloudPath()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        ZDirCloudStorage* a = addStorage("A");
        // A variant without a storage is rejected with -1 before anything is requested.
        QCOMPARE(cs->initStoreCloudPath(QVariant()), -1);
        // The base class is spelled out so that the variant holds a ZCloudStorage pointer and not
        // one of the derived type.
        QCOMPARE(cs->initStoreCloudPath(QVariant::fromValue<ZCloudStorage*>(a)), 0);
        QStringList created;
        for (const QString& call : a->calls())
            if (call.startsWith("requestCreateFolder "))
                created << call.mid(20);
        // The parent folder is requested before its subfolders. The requests are made even though
        // addStorage has already created these folders on disk.
        QCOMPARE(created, (QStringList{"/Work", "/Work/notes", "/Work/revisions", "/Work/snapshots", "/Work/attachments"}));
    }

    void checkAvailable()
    {
        ZNoteStoreCStorage* cs = m_store->cloudStorage();
        ZDirCloudStorage* b = addStorage("B");
        cs->storages << addStorage("A") << b << addStorage("C");
        b->setOffline(true);
        // The result is the number of storages that answered: three bound, one offline, so 2. The
        // offline one in the middle does not stop the check of the one after it.
        QCOMPARE(cs->checkAvailable(), 2);
        // The offline storage is asked once, without a retry.
        QCOMPARE(b->calls().size(), 1);
    }
};

// Supplies main with an application object, which the event loop waits and queued deletions above
// depend on. The moc include after it is needed because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(tst_ZNoteStoreCStorage)
#include "tst_znotestorecstorage.moc"
