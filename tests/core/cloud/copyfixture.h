#ifndef COPYFIXTURE_H
#define COPYFIXTURE_H

#include "../store/storefixture.h"
#include "zcloudstorage.h"
#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zdircloudstorage.h"
#include "zjsonparser.h"
#include "zsyncscenario.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zuid.h"
#include "zzipengine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

// One copy of the store "Work" in <parent>/Work, its companion bound
// directly to the given storages (default first), with a connection of the
// test's own for rows written as another part of the program would (the
// journalling triggers see them).
class StoreCopy
{
public:
    StoreCopy(const QString& parent, const QList<ZCloudStorage*>& storages)
    {
        static int count = 0;
        file = parent + QStringLiteral("/Work/index.zns");
        QDir().mkpath(parent + QStringLiteral("/Work"));
        ok = StoreFixture::createStore(store, file) && store.loadDb() && store.cloudStorage();
        cs = store.cloudStorage();
        if (cs)
            cs->storages = storages;
        connection = QStringLiteral("copy-%1").arg(++count);
        db = new StoreFixture::Db(file, connection);
    }
    // The store replaces its database file only while it is the file's one
    // connection (a second one would keep the old write-ahead log beside
    // the new file): the test's connection goes before and comes back after.
    void disconnect()
    {
        delete db;
        db = nullptr;
        store.checkpointDatabase();
    }
    void reconnect()
    {
        delete db;
        db = new StoreFixture::Db(file, connection);
    }
    ~StoreCopy()
    {
        delete db;
        store.closeDb();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString root() { return store.getStoreRootPath(); }
    QString archive(const QString& uid) { return root() + QStringLiteral("/notes/") + uid + QStringLiteral(".znf"); }

    // A note row (journalled, without a hash) and its archive holding text.
    QString addNote(const QString& title, int flag = 0, const QByteArray& text = QByteArray())
    {
        const QString uid = ZUid::create();
        QSqlQuery q(db->db());
        q.prepare(QStringLiteral("INSERT INTO note (uid, title, noteflag, contenttype) VALUES (?, ?, ?, 1)"));
        q.addBindValue(uid);
        q.addBindValue(title);
        q.addBindValue(flag);
        if (!q.exec())
            qWarning() << "note insert failed:" << q.lastError().text();
        writeFile(archive(uid), zipped(text.isEmpty() ? title.toUtf8() : text));
        return uid;
    }
    // A note archive (a zip archive, as the store writes them) holding text,
    // and the text a note archive holds.
    static QByteArray zipped(const QByteArray& text)
    {
        QByteArray archive;
        ZZipEngine::compressContentToArchive(archive, text, QStringLiteral("content.htm"));
        return archive;
    }
    static QByteArray body(const QString& path)
    {
        QByteArray archive = readFile(path);
        return ZZipEngine::unCompressContentFromArchive(archive, QStringLiteral("content.htm"));
    }
    QStringList titles() { return db->rows(QStringLiteral("SELECT title FROM note ORDER BY title")); }
    int journalRows() { return db->value(QStringLiteral("SELECT count(*) FROM history")).toInt(); }
    QString storeVer() { return store.getSetting(QStringLiteral("store_ver")); }

    // Waits until every runner of the companion has finished.
    bool idle()
    {
        QCoreApplication::processEvents();
        for (int i = 0; i < 500 && (!cs->threads.isEmpty() || !cs->transations.isEmpty()); ++i)
            QTest::qWait(10);
        QCoreApplication::processEvents();
        return cs->threads.isEmpty() && cs->transations.isEmpty();
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile out(path);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static QByteArray md5(const QString& path)
    {
        return QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex();
    }

    QString file;
    ZNoteStore store;
    ZNoteStoreCStorage* cs = nullptr;
    StoreFixture::Db* db = nullptr;
    QString connection;
    bool ok = false;
};

// Base of the tests on copies of "Work": a fresh application folder per
// test function and directory storages made in it, each with the store's
// cloud folders; init() calls start() and cleanup() finish().
class CopyTest : public QObject
{
protected:
    void start()
    {
        m_dir = new QTemporaryDir;
        StoreFixture::initApp(*m_dir);
    }
    void finish()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(m_storages);
        m_storages.clear();
        delete m_dir;
        m_dir = nullptr;
    }
    template <typename Storage = ZDirCloudStorage>
    Storage* storage(const QString& name)
    {
        Storage* s = new Storage(m_dir->filePath(QStringLiteral("cloud-") + name), name);
        s->setDisplayName(name);
        for (const char* sub : {"/Work/notes", "/Work/revisions", "/Work/attachments", "/Work/snapshots"})
            QDir().mkpath(s->rootDir() + QLatin1String(sub));
        m_storages << s;
        return s;
    }
    static QString cloud(ZDirCloudStorage* s, const QString& path) { return s->rootDir() + path; }

    QTemporaryDir* m_dir = nullptr;
    QList<ZDirCloudStorage*> m_storages;
};

// Base of the tests on copies that sync through ZSyncScenario: a fresh
// application folder per test function, the storage manager's storages
// forgotten after it; init() calls start() and cleanup() finish().
class ScenarioTest : public QObject
{
protected:
    void start()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        StoreFixture::initApp(*m_dir);
    }
    void finish()
    {
        ZcsManager::getInstance()->storages.clear();
        delete m_dir;
        m_dir = nullptr;
    }

    QTemporaryDir* m_dir = nullptr;
};

// Copies A and B of a store (and C, with three) over one folder cloud,
// base/cloud, their stores below base/copies; B's storage of the type
// given. bind() binds them (C to forC), false when it could not.
template <typename StorageB = ZDirCloudStorage>
struct BoundCopies
{
    explicit BoundCopies(const QString& base, bool three = false)
        : forA(base + QStringLiteral("/cloud")), forB(base + QStringLiteral("/cloud")),
          scenario(base + QStringLiteral("/copies"), three)
    {
    }
    bool bind(ZDirCloudStorage* forC = nullptr) { return scenario.ok() && scenario.bind(&forA, &forB, forC); }

    ZDirCloudStorage forA;
    StorageB forB;
    ZSyncScenario scenario;
};

namespace CloudFiles {

// The summary a cloud folder's revisions/ holds.
inline void writeSummary(const QString& revisions, uint lastVer, const QStringList& verHistory)
{
    QVariantMap map;
    map.insert(QStringLiteral("lastVer"), lastVer);
    map.insert(QStringLiteral("verHistory"), verHistory);
    StoreCopy::writeFile(revisions + QStringLiteral("/summary.json"), ZJsonParser::serialize(map));
}

inline QVariantMap readSummary(const QString& path)
{
    bool ok = false;
    return ZJsonParser::parse(QString::fromUtf8(StoreCopy::readFile(path)), ok).toMap();
}

// Publishes the copy's journal as the patch <from>.<to>.zip in a cloud
// folder's revisions/; false when it could not be made.
inline bool publishPatch(StoreCopy& copy, const QString& revisions, uint lastVer)
{
    const QString patch = copy.store.dumpHistory(int(lastVer));
    if (!QFile::exists(patch))
        return false;
    const QString name = patch.mid(patch.lastIndexOf(QLatin1Char('/')) + 1);
    return ZZipEngine::appendFileToArchive(revisions + QLatin1Char('/') + name + QStringLiteral(".zip"), patch, name);
}

// A zip archive holding one entry.
inline QByteArray zipOf(const QString& entry, const QByteArray& content)
{
    QByteArray zip;
    ZZipEngine::compressContentToArchive(zip, content, entry);
    return zip;
}

// The tasks of runners waiting to start, as "<type> <local> <cloud> <storage name or ->".
inline QStringList describe(const QList<ZCloudTask*>& tasks, const QString& root)
{
    QStringList out;
    for (ZCloudTask* task : tasks) {
        QString local = task->localPath;
        if (local.startsWith(root))
            local = QStringLiteral("<root>") + local.mid(root.size());
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(task->type)
                   .arg(local, task->cloudPath,
                        task->storage ? task->storage->getDisplayName() : QStringLiteral("-"));
    }
    return out;
}

} // namespace CloudFiles

#endif
