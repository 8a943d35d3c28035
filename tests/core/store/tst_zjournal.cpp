#include "commitrefusal.h"
#include "returnbound.h"
#include "storefixture.h"

#include "zextdata.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotecontent.h"
#include "znotesession.h"
#include "znotestoretestaccess.h"
#include "znotetag.h"
#include "zzipengine.h"
#include "znotestorecstorage.h"
#include "znotestorediff.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>

using StoreFixture::Db;

namespace {

const QStringList kContentTables = {
    QStringLiteral("category"), QStringLiteral("tag"), QStringLiteral("note"), QStringLiteral("taggroup"),
    QStringLiteral("relation"), QStringLiteral("metadata"), QStringLiteral("extdata")};

bool isPairTable(const QString& table)
{
    return table == QLatin1String("taggroup") || table == QLatin1String("relation")
           || table == QLatin1String("metadata");
}

// Every row of a table as SQLite's quote() of each column (so types show:
// 1 and '1', NULL and '', blobs and reals differ), sorted. The integer uid of
// the link tables is left out: each copy numbers those rows itself.
QStringList tableRows(const Db& db, const QString& table)
{
    QStringList quoted;
    for (const QString& column : db.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
        if (isPairTable(table) && column == QLatin1String("uid"))
            continue;
        quoted << QStringLiteral("quote(\"%1\")").arg(column);
    }
    QStringList rows = db.rows(QStringLiteral("SELECT %1 FROM %2").arg(quoted.join(QLatin1Char(',')), table));
    rows.sort();
    return rows;
}

QMap<QString, QStringList> contentOf(const Db& db)
{
    QMap<QString, QStringList> content;
    for (const QString& table : kContentTables)
        content.insert(table, tableRows(db, table));
    content.insert(QStringLiteral("setting"), tableRows(db, QStringLiteral("setting")));
    return content;
}

int triggerCount(const Db& db)
{
    return db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger'")).toInt();
}

int historyCount(const Db& db)
{
    return db.value(QStringLiteral("SELECT count(*) FROM history")).toInt();
}

struct PatchRow
{
    QString table;
    QVariant uuid;
    QVariant type;
    QVariant left;
    QVariant right;
};

// A patch database written by hand, laid out like the ones the export makes.
void writePatch(const QString& path, const QList<PatchRow>& rows, const QList<QPair<QString, QString>>& settings)
{
    QFile::remove(path);
    Db patch(path, QStringLiteral("patch-writer"));
    QVERIFY(patch.exec(QStringLiteral(
        "CREATE TABLE history(id INT, tablename TEXT, uuid TEXT, type INT, left TEXT, right TEXT)")));
    QVERIFY(patch.exec(QStringLiteral("CREATE TABLE setting(key TEXT, value TEXT)")));
    QSqlQuery q(patch.db());
    int id = 1;
    for (const PatchRow& row : rows) {
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO history VALUES (?,?,?,?,?,?)")));
        q.addBindValue(id++);
        q.addBindValue(row.table);
        q.addBindValue(row.uuid);
        q.addBindValue(row.type);
        q.addBindValue(row.left);
        q.addBindValue(row.right);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    for (const auto& setting : settings) {
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO setting VALUES (?,?)")));
        q.addBindValue(setting.first);
        q.addBindValue(setting.second);
        QVERIFY(q.exec());
    }
}

// Collects the WARN lines written while it exists.
class WarnCapture : public ZLogging::Destination
{
public:
    WarnCapture()
    {
        m_level = ZLogging::gStaticLog.loggingLevel();
        if (m_level > ZLogging::WarnLevel)
            ZLogging::gStaticLog.setLoggingLevel(ZLogging::WarnLevel);
        ZLogging::gStaticLog.addDestination(this);
    }
    ~WarnCapture() override
    {
        ZLogging::gStaticLog.removeDestination(this);
        ZLogging::gStaticLog.setLoggingLevel(m_level);
    }
    void write(const QString& message, ZLogging::Level level) override
    {
        if (level == ZLogging::WarnLevel)
            lines << message;
    }
    QStringList lines;

private:
    ZLogging::Level m_level;
};

const char* const kGoodCategory =
    " (uid,parentUid,name,icon,[desc],seq,flag,passwd,noteNum,style,userdata,script,nameabbr) values "
    "('good-cat','r','Good',NULL,NULL,1,0,NULL,0,'',NULL,NULL,'g')";

// A note titled "note" whose archive holds "<p>one</p>", made and saved
// in store; null when a step failed.
ZNote* addSavedNote(ZNoteStore* store)
{
    ZNote* note = new ZNote;
    note->setStore(store);
    note->setContentType(1);
    note->setName(QStringLiteral("note"));
    if (!store->insertNote(note, nullptr)) {
        delete note;
        return nullptr;
    }
    note->setContent(QStringLiteral("<p>one</p>"));
    return note->saveNote() ? note : nullptr;
}

} // namespace

// The change journal: exporting it as a numbered patch file and replaying
// such a patch on another copy of the store.
class TestZJournal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dumpTable_data();
    void dumpTable();
    void dumpReplacesOldFile();
    void dumpDirtyNoteList_data();
    void dumpDirtyNoteList();
    void dumpFailureKeepsJournal_data();
    void dumpFailureKeepsJournal();
    void adoptRootIdWhole();
    void adoptRootIdFailedMove_data();
    void adoptRootIdFailedMove();
    void restoreKeepsJournalOrder_data();
    void restoreKeepsJournalOrder();

    void copiesConvergeBySql();
    void copiesConvergeThroughStore();
    void patchNoteAndAttachLists();
    void patchListsOnlyPlainNames();
    void patchReloadsSettings();
    void patchDropsLoadedObjects();
    void patchFailure_data();
    void patchFailure();
    void patchWithoutFile_data();
    void patchWithoutFile();
    void hostileRows_data();
    void hostileRows();
    void divergedLinkIds();
    void replayedUpdateSetsItsColumns_data();
    void replayedUpdateSetsItsColumns();
    void patchRefreshesLoadedScripts_data();
    void patchRefreshesLoadedScripts();
    void adoptOnlyNamedArchive_data();
    void adoptOnlyNamedArchive();
    void noteChangedOnBothCopies_data();
    void noteChangedOnBothCopies();
    void conflictingCopyTitleBounded_data();
    void conflictingCopyTitleBounded();
    void goneParentGoesHome_data();
    void goneParentGoesHome();
    void categoriesMovedIntoEachOther_data();
    void categoriesMovedIntoEachOther();
    void oldObjectSavesOnlyItsChange_data();
    void oldObjectSavesOnlyItsChange();
    void oldObjectOfGoneNote_data();
    void oldObjectOfGoneNote();

private:
    // A fresh pair of copies of one store, in folders whose names hold quotes.
    void makeCopies();
    QString patchOfA(int lastVer = 0);
    // The packing list (plain or rich) made on A and taken by B with A's
    // patch (and its archive): the object of it B's list holds. Checked
    // with QtTest.
    void packingListListedOnB(bool plain, QPointer<ZNote>* held);

    QTemporaryDir m_dir;
    QString m_template;
    int m_round = 0;
    QString m_fileA;
    QString m_fileB;
    QScopedPointer<ZNoteStore> m_a;
    QScopedPointer<ZNoteStore> m_b;
    QScopedPointer<Db> m_dbA;
    QScopedPointer<Db> m_dbB;
};

void TestZJournal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    QVERIFY(ZNoteSession::getInstance()); // the archive file engine
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/template")));
    m_template = m_dir.path() + QStringLiteral("/template/index.zns");
    ZNoteStore store;
    QVERIFY(StoreFixture::createStore(store, m_template));
    // The rows the tests write hang from the root under the short id "r":
    // a category or note whose parent is no category and not the root
    // would be moved home by a replay.
    QVERIFY(store.adoptRootId(QStringLiteral("r")));
}

void TestZJournal::init()
{
    makeCopies();
}

void TestZJournal::cleanup()
{
    m_dbA.reset();
    m_dbB.reset();
    m_a.reset();
    m_b.reset();
}

void TestZJournal::makeCopies()
{
    ++m_round;
    const QString base = m_dir.path() + QStringLiteral("/round%1").arg(m_round);
    const QString folderA = base + QStringLiteral("/A's 'store'");
    const QString folderB = base + QStringLiteral("/B's copy");
    for (const QString& folder : {folderA, folderB}) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/cache")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/notes")));
    }
    m_fileA = folderA + QStringLiteral("/index.zns");
    m_fileB = folderB + QStringLiteral("/index.zns");
    QVERIFY(QFile::copy(m_template, m_fileA));
    QVERIFY(QFile::copy(m_template, m_fileB));

    m_a.reset(new ZNoteStore);
    m_b.reset(new ZNoteStore);
    QVERIFY(m_a->initDb(m_fileA));
    QVERIFY(m_b->initDb(m_fileB));
    m_a->loadCloudStorageSetting();
    m_b->loadCloudStorageSetting();
    QVERIFY(m_a->cloudStorage());
    m_dbA.reset(new Db(m_fileA, QStringLiteral("own-a")));
    m_dbB.reset(new Db(m_fileB, QStringLiteral("own-b")));
}

QString TestZJournal::patchOfA(int lastVer)
{
    const QString path = m_a->dumpHistory(lastVer);
    if (path.isEmpty() || !QFile::exists(path))
        qWarning() << "no patch written:" << path;
    return path;
}

void TestZJournal::dumpTable_data()
{
    QTest::addColumn<QString>("storeVer"); // "<none>": no row
    QTest::addColumn<int>("lastVer");
    QTest::addColumn<int>("journalRows");
    QTest::addColumn<QString>("fileName"); // empty: no patch
    QTest::addColumn<QString>("rowVer");   // the table row afterwards
    QTest::addColumn<QString>("settingVer"); // getSetting afterwards

    QTest::newRow("empty journal, cloud ahead") << "5" << 7 << 0 << "" << "7" << "5";
    QTest::newRow("empty journal, cloud behind") << "7" << 5 << 0 << "" << "7" << "7";
    QTest::newRow("three rows, same version") << "4" << 4 << 3 << "4.5" << "5" << "5";
    QTest::newRow("cloud ahead") << "4" << 9 << 1 << "4.10" << "10" << "10";
    QTest::newRow("local ahead") << "12" << 3 << 1 << "12.13" << "13" << "13";
    QTest::newRow("missing version") << "<none>" << 0 << 1 << "1.2" << "2" << "2";
    QTest::newRow("unreadable version") << "abc" << 0 << 1 << "1.2" << "2" << "2";
}

void TestZJournal::dumpTable()
{
    QFETCH(QString, storeVer);
    QFETCH(int, lastVer);
    QFETCH(int, journalRows);
    QFETCH(QString, fileName);
    QFETCH(QString, rowVer);
    QFETCH(QString, settingVer);

    if (storeVer == QLatin1String("<none>")) {
        QVERIFY(m_dbA->exec(QStringLiteral("DELETE FROM setting WHERE key='store_ver'")));
        m_a->loadSetting();
    } else {
        QVERIFY(m_a->setSetting(QStringLiteral("store_ver"), storeVer));
    }
    const QStringList statements = {
        QString::fromLatin1("INSERT INTO category (uid,parentUid,name) VALUES ('c1','r','One')"),
        QStringLiteral("UPDATE category SET name='Two' WHERE uid='c1'"),
        QStringLiteral("DELETE FROM category WHERE uid='c1'")};
    for (int i = 0; i < journalRows; ++i)
        QVERIFY(m_dbA->exec(statements.at(i)));
    const QStringList journal = m_dbA->rows(QStringLiteral("SELECT * FROM history ORDER BY id"));
    QCOMPARE(journal.size(), journalRows);
    const QStringList settingsBefore =
        m_dbA->rows(QStringLiteral("SELECT key,value FROM setting WHERE key<>'store_ver' ORDER BY key"));

    const QString result = m_a->dumpHistory(lastVer);

    const QString cache = QFileInfo(m_fileA).absolutePath() + QStringLiteral("/cache");
    if (fileName.isEmpty()) {
        QCOMPARE(result, QString());
        QCOMPARE(QDir(cache).entryList(QDir::Files), QStringList());
    } else {
        QCOMPARE(result, cache + QLatin1Char('/') + fileName);
        QVERIFY(QFile::exists(result));
        Db patch(result, QStringLiteral("patch-reader"));
        QCOMPARE(patch.rows(QStringLiteral("SELECT * FROM history ORDER BY id")), journal);
        QCOMPARE(patch.rows(QStringLiteral("SELECT key,value FROM setting WHERE key NOT IN "
                                           "('store_ver','dirtyNoteList') ORDER BY key")),
                 settingsBefore);
        // A store without the row copies none; the importer changes only keys it has.
        QCOMPARE(patch.value(QStringLiteral("SELECT value FROM setting WHERE key='store_ver'")).toString(),
                 storeVer == QLatin1String("<none>") ? QString() : rowVer);
        QCOMPARE(patch.rows(QStringLiteral("SELECT value FROM setting WHERE key='dirtyNoteList'")),
                 QStringList{QString()});
        QCOMPARE(patch.rows(QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")),
                 (QStringList{QStringLiteral("history"), QStringLiteral("setting")}));
    }
    QCOMPARE(historyCount(*m_dbA), 0);
    QCOMPARE(m_dbA->value(QStringLiteral("SELECT value FROM setting WHERE key='store_ver'")).toString(), rowVer);
    QCOMPARE(m_a->getSetting(QStringLiteral("store_ver")), settingVer);
    // The patch is no longer attached.
    QSqlQuery attached(ZNoteStoreTestAccess::database(m_a.data()));
    QVERIFY(attached.exec(QStringLiteral("PRAGMA database_list")));
    while (attached.next())
        QVERIFY(attached.value(1).toString() != QLatin1String("patch"));
}

void TestZJournal::dumpReplacesOldFile()
{
    QVERIFY(m_a->setSetting(QStringLiteral("store_ver"), QStringLiteral("4")));
    const QString old = QFileInfo(m_fileA).absolutePath() + QStringLiteral("/cache/4.5");
    {
        QFile file(old);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("left over from an earlier attempt");
    }
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('t1','T')")));
    QCOMPARE(m_a->dumpHistory(4), old);
    Db patch(old, QStringLiteral("patch-reader"));
    QCOMPARE(patch.rows(QStringLiteral("SELECT tablename,uuid,type FROM history")),
             QStringList{QStringLiteral("tag|t1|1")});
}

void TestZJournal::dumpDirtyNoteList_data()
{
    QTest::addColumn<QStringList>("dirty");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("two") << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}
                         << QStringLiteral("A,B,");
}

void TestZJournal::dumpDirtyNoteList()
{
    QFETCH(QStringList, dirty);
    QFETCH(QString, expected);
    for (const QString& uid : dirty)
        m_a->cloudStorage()->addDirtyNote(uid);
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('t1','T')")));
    const QString path = patchOfA();
    Db patch(path, QStringLiteral("patch-reader"));
    const QVariant value = patch.value(QStringLiteral("SELECT value FROM setting WHERE key='dirtyNoteList'"));
    QVERIFY(!value.isNull());
    QCOMPARE(value.toString(), expected);
    // The companion's list is read, not emptied.
    QCOMPARE(m_a->cloudStorage()->dirtyNoteList().size(), expected.count(QLatin1Char(',')));
}

void TestZJournal::dumpFailureKeepsJournal_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("patch cannot be attached") << "attach";
    QTest::newRow("journal cannot be emptied") << "empty";
    // The patch's own commit fails while the one that empties the journal
    // and moves the number would go through.
    QTest::newRow("patch not committed") << "commit";
}

// A dump that fails part-way keeps the journal and the version and leaves
// no patch file behind; the path it returns names no file.
// A store that starts anew takes its root id and loses its journal in one
// write: when emptying the journal fails, the id, the rows under the root
// and what is loaded stay as they were; then both are done at once.
void TestZJournal::adoptRootIdWhole()
{
    ZNoteCategory* root = m_a->getRootCategory();
    const QString oldId = root->getUid();
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('t1','T')")));
    const QString under = QStringLiteral("SELECT count(*) FROM category WHERE parentUid='%1'");
    const int children = m_dbA->value(under.arg(oldId)).toInt();
    QVERIFY(children > 0);
    const QStringList journal = m_dbA->rows(QStringLiteral("SELECT * FROM history ORDER BY id"));
    QVERIFY(!journal.isEmpty());
    QVERIFY(m_dbA->exec(QStringLiteral(
        "CREATE TRIGGER keep_history BEFORE DELETE ON history BEGIN SELECT RAISE(ABORT, 'kept'); END")));

    QVERIFY(!m_a->adoptRootId(QStringLiteral("cloud-root")));
    QCOMPARE(m_dbA->value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(), oldId);
    QCOMPARE(m_dbA->value(under.arg(oldId)).toInt(), children);
    QCOMPARE(m_dbA->rows(QStringLiteral("SELECT * FROM history ORDER BY id")), journal);
    QCOMPARE(root->getUid(), oldId);
    QCOMPARE(m_a->getSetting(QStringLiteral("root_id")), oldId);

    QVERIFY(m_dbA->exec(QStringLiteral("DROP TRIGGER keep_history")));
    QVERIFY(m_a->adoptRootId(QStringLiteral("cloud-root")));
    QCOMPARE(m_dbA->value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(),
             QStringLiteral("cloud-root"));
    QCOMPARE(m_dbA->value(under.arg(QStringLiteral("cloud-root"))).toInt(), children);
    QCOMPARE(m_dbA->value(under.arg(oldId)).toInt(), 0);
    QCOMPARE(m_dbA->value(QStringLiteral("SELECT count(*) FROM history")).toInt(), 0);
    QCOMPARE(root->getUid(), QStringLiteral("cloud-root"));
}

// When the rows under the root cannot move to the new id, the id is not
// taken either: nothing reports success and the rows, the journal and what
// is loaded stay as they were.
void TestZJournal::adoptRootIdFailedMove_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("categories") << QStringLiteral("category");
    QTest::newRow("notes") << QStringLiteral("note");
}

void TestZJournal::adoptRootIdFailedMove()
{
    QFETCH(QString, table);
    ZNoteCategory* root = m_a->getRootCategory();
    const QString oldId = root->getUid();
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO note (uid,title,categoryId) VALUES ('n1','N','%1')").arg(oldId)));
    const QString under = QStringLiteral("SELECT count(*) FROM category WHERE parentUid='%1'");
    const QString notesUnder = QStringLiteral("SELECT count(*) FROM note WHERE categoryId='%1'");
    const int children = m_dbA->value(under.arg(oldId)).toInt();
    QVERIFY(children > 0);
    QCOMPARE(m_dbA->value(notesUnder.arg(oldId)).toInt(), 1);
    const QStringList journal = m_dbA->rows(QStringLiteral("SELECT * FROM history ORDER BY id"));
    QVERIFY(!journal.isEmpty());
    QVERIFY(m_dbA->exec(
        QStringLiteral("CREATE TRIGGER keep_rows BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'kept'); END").arg(table)));

    QVERIFY(!m_a->adoptRootId(QStringLiteral("cloud-root")));
    QCOMPARE(m_dbA->value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString(), oldId);
    QCOMPARE(m_dbA->value(under.arg(oldId)).toInt(), children);
    QCOMPARE(m_dbA->value(notesUnder.arg(oldId)).toInt(), 1);
    QCOMPARE(m_dbA->rows(QStringLiteral("SELECT * FROM history ORDER BY id")), journal);
    QCOMPARE(root->getUid(), oldId);
    QCOMPARE(m_a->getSetting(QStringLiteral("root_id")), oldId);
}

void TestZJournal::dumpFailureKeepsJournal()
{
    QFETCH(QString, cause);
    QVERIFY(m_a->setSetting(QStringLiteral("store_ver"), QStringLiteral("3")));
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('t1','T')")));
    QVERIFY(m_dbA->exec(QStringLiteral("UPDATE tag SET name='T2'")));
    const QStringList journal = m_dbA->rows(QStringLiteral("SELECT * FROM history ORDER BY id"));

    const QString cache = QFileInfo(m_fileA).absolutePath() + QStringLiteral("/cache");
    if (cause == QLatin1String("attach")) {
        QVERIFY(QDir(cache).removeRecursively());
        QFile blocker(cache);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (cause == QLatin1String("empty")) {
        QVERIFY(m_dbA->exec(QStringLiteral(
            "CREATE TRIGGER keep_history BEFORE DELETE ON history BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    }

    QString result;
    if (cause == QLatin1String("commit")) {
        CommitRefusal refusal(ZNoteStoreTestAccess::database(m_a.data()), "patch");
        QVERIFY(refusal.ok());
        result = m_a->dumpHistory(0);
        QCOMPARE(refusal.refused(), 1);
    } else {
        result = m_a->dumpHistory(0);
    }
    QCOMPARE(result, cache + QStringLiteral("/3.4"));
    QVERIFY(!QFile::exists(result));
    QCOMPARE(m_dbA->rows(QStringLiteral("SELECT * FROM history ORDER BY id")), journal);
    QCOMPARE(m_dbA->value(QStringLiteral("SELECT value FROM setting WHERE key='store_ver'")).toString(),
             QStringLiteral("3"));
    QCOMPARE(m_a->getSetting(QStringLiteral("store_ver")), QStringLiteral("3"));

    // Once the cause is gone the same journal goes out in full.
    if (cause == QLatin1String("attach")) {
        QVERIFY(QFile::remove(cache));
        QVERIFY(QDir().mkpath(cache));
    } else if (cause == QLatin1String("empty")) {
        QVERIFY(m_dbA->exec(QStringLiteral("DROP TRIGGER keep_history")));
    }
    const QString retry = m_a->dumpHistory(0);
    QCOMPARE(retry, result);
    Db patch(retry, QStringLiteral("patch-reader"));
    QCOMPARE(patch.rows(QStringLiteral("SELECT * FROM history ORDER BY id")), journal);
    QCOMPARE(m_a->getSetting(QStringLiteral("store_ver")), QStringLiteral("4"));
}

void TestZJournal::restoreKeepsJournalOrder_data()
{
    QTest::addColumn<QStringList>("later"); // journalled after the dump
    QTest::addColumn<QString>("tagName");   // on the other copy at the end
    QTest::newRow("nothing since") << QStringList() << QString();
    QTest::newRow("changes since")
        << QStringList{QStringLiteral("INSERT INTO tag (uid,name) VALUES ('t1','First')"),
                       QStringLiteral("UPDATE tag SET name='Second' WHERE uid='t1'"),
                       QStringLiteral("UPDATE tag SET name='Third' WHERE uid='t1'")}
        << QStringLiteral("Third");
}

// A patch put back into the journal (its publication failed) holds its rows
// in the order they were made, followed by those journalled since: another
// copy that takes the journal later ends with the same rows.
void TestZJournal::restoreKeepsJournalOrder()
{
    QFETCH(QStringList, later);
    QFETCH(QString, tagName);
    QVERIFY(m_a->setSetting(QStringLiteral("store_ver"), QStringLiteral("3")));
    for (const char* sql : {"INSERT INTO category (uid,parentUid,name) VALUES ('c1','r','One')",
                            "UPDATE category SET name='Two' WHERE uid='c1'",
                            "UPDATE category SET name='Three' WHERE uid='c1'"})
        QVERIFY(m_dbA->exec(QLatin1String(sql)));
    const QString journalColumns = QStringLiteral("SELECT tablename,uuid,type,left,right FROM history ORDER BY id");
    const QStringList dumped = m_dbA->rows(journalColumns);
    QCOMPARE(dumped.size(), 3);
    const QString patch = patchOfA();
    QVERIFY(QFile::exists(patch));
    QCOMPARE(historyCount(*m_dbA), 0);
    for (const QString& sql : later)
        QVERIFY(m_dbA->exec(sql));
    const QStringList since = m_dbA->rows(journalColumns);
    QCOMPARE(since.size(), later.size());

    QVERIFY(m_a->restoreHistory(patch));
    QCOMPARE(m_dbA->rows(journalColumns), dumped + since);

    // The journal goes out again and another copy replays it.
    const QString again = patchOfA();
    QVERIFY(QFile::exists(again));
    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(again));
    QVERIFY(!diff->isFailed());
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT name FROM category WHERE uid='c1'")).toString(),
             QStringLiteral("Three"));
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT name FROM tag WHERE uid='t1'")).toString(), tagName);
}

// Changes of every journalled table made with plain SQL on copy A reach
// copy B through one patch; B journals nothing while applying.
void TestZJournal::copiesConvergeBySql()
{
    const QStringList changes = {
        // categories: inserted, renamed, moved, deleted; awkward texts
        QString::fromUtf8("INSERT INTO category (uid,parentUid,name,icon,[desc],seq,flag,passwd,noteNum,style,"
                          "userdata,script,nameabbr) VALUES ('cat-1','r','It''s %1 Ünïcode 笔记 😀',"
                          "':/c.png','line1\nline2',1,0,NULL,0,'',NULL,'function(){return ''x'';}','is')"),
        QStringLiteral("INSERT INTO category (uid,parentUid,name,seq,flag,style) VALUES ('cat-2','r','Two',2,0,'')"),
        QStringLiteral("INSERT INTO category (uid,parentUid,name,seq,flag) VALUES ('cat-3','r','Three',3,0)"),
        QStringLiteral("UPDATE category SET name='Two renamed', nameabbr='tr' WHERE uid='cat-2'"),
        QStringLiteral("UPDATE category SET parentUid='cat-1', seq=7 WHERE uid='cat-2'"),
        QStringLiteral("DELETE FROM category WHERE uid='cat-3'"),
        // notes with quotes, %1, non-ASCII, a real, a blob and empty text
        QString::fromUtf8("INSERT INTO note (uid,content,digest,title,contenttype,style,categoryId,categoryseq,"
                          "createtime,modifytime,userdata,hash,noteflag,nameabbr) VALUES ('note-1',"
                          "'<p class=\"a\">O''Brien %1 %2 100%</p>','a%2Fb','Ünïcode ''title''',0,'',"
                          "'cat-1',1,'2020-01-02 03:04:05','2020-01-02 03:04:05',NULL,'abc',0,'u')"),
        QStringLiteral("INSERT INTO note (uid,title,categoryId,createtime,modifytime) VALUES ('note-2','Second',"
                       "'cat-2','2021-01-01 00:00:00','2021-01-01 00:00:00')"),
        QStringLiteral("INSERT INTO note (uid,title,categoryId) VALUES ('note-3','Gone','cat-1')"),
        QStringLiteral("UPDATE note SET content='edited '' again %1', ver=ver+1, hash='def' WHERE uid='note-1'"),
        QStringLiteral("UPDATE note SET userdata=X'00ff10', categoryseq=2.5 WHERE uid='note-2'"),
        QStringLiteral("DELETE FROM note WHERE uid='note-3'"),
        // tags and tag groups
        QStringLiteral("INSERT INTO tag (uid,name,[desc],noteNum,flag,style,seq,icon) VALUES "
                       "('tag-1','Red','d',0,0,'{}',1,'i')"),
        QStringLiteral("INSERT INTO tag (uid,name,seq) VALUES ('tag-2','Blue',2)"),
        QStringLiteral("INSERT INTO tag (uid,name,seq) VALUES ('tag-3','Green',3)"),
        QStringLiteral("UPDATE tag SET name='Dark ''red''' WHERE uid='tag-1'"),
        QStringLiteral("DELETE FROM tag WHERE uid='tag-3'"),
        QStringLiteral("INSERT INTO taggroup (startUid,endUid,flag,seq) VALUES ('tag-1','tag-2',0,1)"),
        QStringLiteral("UPDATE taggroup SET seq=5 WHERE startUid='tag-1'"),
        // tagging notes, virtual category members
        QStringLiteral("INSERT INTO metadata (startUid,endUid,flag,data) VALUES ('tag-1','note-1',0,NULL)"),
        QStringLiteral("INSERT INTO metadata (startUid,endUid,flag,data) VALUES ('tag-2','note-1',0,'x')"),
        QStringLiteral("DELETE FROM metadata WHERE startUid='tag-2'"),
        QStringLiteral("INSERT INTO relation (startUid,endUid,flag,seq) VALUES ('cat-1','note-2',0,1)"),
        // attachments and links
        QStringLiteral("INSERT INTO extdata (uid,name,src,dest,type,style) VALUES "
                       "('ext-1','a b.txt','note-1','note://host/attachments/a b.txt',6,'')"),
        QStringLiteral("INSERT INTO extdata (uid,name,src,dest,type) VALUES "
                       "('ext-2','gone.txt','note-1','note://host/attachments/gone.txt',6)"),
        QStringLiteral("INSERT INTO extdata (uid,name,src,dest,type) VALUES "
                       "('ext-3','Second','note-1','note://host/notes/note-2',1)"),
        QStringLiteral("UPDATE extdata SET name='renamed.txt' WHERE uid='ext-1'"),
        QStringLiteral("DELETE FROM extdata WHERE uid='ext-2'"),
    };
    for (const QString& change : changes)
        QVERIFY2(m_dbA->exec(change), qPrintable(change));
    QVERIFY(m_a->setSetting(QStringLiteral("root_name"), QStringLiteral("Renamed root")));
    QVERIFY(contentOf(*m_dbA) != contentOf(*m_dbB));

    const QString path = patchOfA();
    WarnCapture warnings;
    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(path));
    QVERIFY(diff);
    QVERIFY(!diff->failed);
    QCOMPARE(warnings.lines, QStringList()); // every journal row was read

    const QMap<QString, QStringList> a = contentOf(*m_dbA);
    const QMap<QString, QStringList> b = contentOf(*m_dbB);
    for (const QString& table : a.keys())
        QCOMPARE(b.value(table), a.value(table));
    QCOMPARE(historyCount(*m_dbB), 0);
    QCOMPARE(triggerCount(*m_dbB), 21);
    QCOMPARE(diff->noteList,
             (QStringList{QStringLiteral("note-1"), QStringLiteral("note-2"), QStringLiteral("note-3")}));
    QCOMPARE(diff->attachList, QStringList{QStringLiteral("ext-1")});

    // B journals its own changes again.
    QVERIFY(m_dbB->exec(QStringLiteral("UPDATE tag SET seq=9 WHERE uid='tag-2'")));
    QCOMPARE(historyCount(*m_dbB), 1);
}

// The store's own operations on copy A, exported and applied on copy B:
// both copies end with the same rows in every content table.
void TestZJournal::copiesConvergeThroughStore()
{
    QVERIFY(m_a->loadDb());
    QVERIFY(m_b->loadDb());
    ZNoteStore& a = *m_a;
    ZNoteCategory* root = a.getRootCategory();

    // Categories: inserted, renamed, moved, deleted.
    auto category = [&](const QString& name, ZNoteCategory* parent) {
        ZNoteCategory* c = new ZNoteCategory;
        c->setName(name);
        c->setStore(&a);
        return a.insertCategory(c, parent) ? c : nullptr;
    };
    ZNoteCategory* c1 = category(QString::fromUtf8("It's %1 Ünïcode 笔记"), root);
    ZNoteCategory* c2 = category(QStringLiteral("Second"), root);
    ZNoteCategory* c3 = category(QStringLiteral("Third"), root);
    ZNoteCategory* c4 = category(QStringLiteral("Doomed"), root);
    QVERIFY(c1 && c2 && c3 && c4);
    c2->setName(QStringLiteral("Second \"renamed\" 'again'"));
    c2->setDesc(QStringLiteral("100% %2"));
    QVERIFY(a.saveCategory(c2->getUid(), c2));
    QVERIFY(a.addCategory2Parent(c3, c1));
    QVERIFY(a.moveCategoryBefore(c2, c1));
    const QString c4Uid = c4->getUid();
    QVERIFY(a.deleteCategory(c4Uid));

    // Notes: created, edited with awkward text, trashed, destroyed.
    auto note = [&](const QString& title, ZNoteCategory* in, const QString& body) {
        ZNote* n = new ZNote;
        n->setStore(&a);
        n->setContentType(0);
        n->setName(title);
        n->setContent(body);
        return a.insertNote(n, in) ? n : nullptr;
    };
    ZNote* n1 = note(QStringLiteral("O'Brien's %1 note"), c1, QStringLiteral("<p>first</p>"));
    ZNote* n2 = note(QString::fromUtf8("Zweite Notiz – ü"), c2, QStringLiteral("<p>second</p>"));
    ZNote* n3 = note(QStringLiteral("Third"), c3, QStringLiteral("<p>third</p>"));
    QVERIFY(n1 && n2 && n3);
    n1->setContent(QString::fromUtf8("<p class=\"x\">It's 'quoted' %1 %2 100% a%2Fb Ünïcode 😀</p>"));
    n1->setName(QStringLiteral("Renamed 'n1' %1"));
    QVERIFY(n1->saveNote());
    const QString n1Uid = n1->getUid();
    const QString n2Uid = n2->getUid();
    const QString n3Uid = n3->getUid();
    QVERIFY(a.deleteNote(n2Uid));
    QVERIFY(a.deleteNote(n3Uid));
    QVERIFY(a.destoryNote(n3Uid));

    // Tags, a tag group, tagged notes.
    auto tag = [&](const QString& name) {
        ZNoteTag* t = new ZNoteTag;
        t->setName(name);
        t->setStore(&a);
        return a.insertTag(t) ? t : nullptr;
    };
    ZNoteTag* t1 = tag(QStringLiteral("Red's"));
    ZNoteTag* t2 = tag(QString::fromUtf8("Blau ü"));
    ZNoteTag* t3 = tag(QStringLiteral("Gone"));
    QVERIFY(t1 && t2 && t3);
    QVERIFY(a.addSubTag(t1->getUid(), t2->getUid()));
    QVERIFY(a.tagNote(n1, t1));
    QVERIFY(a.tagNote(n1, t2));
    QVERIFY(a.detagNote(n1, t2));
    QVERIFY(a.deleteTag(t3->getUid()));

    // A virtual category member, attachments and links.
    QVERIFY(a.insertRelation(a.getSetting(QStringLiteral("favorite_id")), n1Uid));
    QScopedPointer<ZExtData> attachment(new ZExtData);
    attachment->setName(QStringLiteral("it's.txt"));
    attachment->setSrc(n1Uid);
    attachment->setDest(QStringLiteral("note://host/attachments/it's.txt"));
    attachment->setType(ZEXTDATA_ATTACHMENT);
    QVERIFY(a.insertExtData(attachment.data()));
    QScopedPointer<ZExtData> removed(new ZExtData);
    removed->setName(QStringLiteral("gone.txt"));
    removed->setSrc(n1Uid);
    removed->setType(ZEXTDATA_ATTACHMENT);
    QVERIFY(a.insertExtData(removed.data()));
    QVERIFY(a.deleteExtData(removed->getUid()));
    QScopedPointer<ZExtData> link(new ZExtData);
    link->setName(QStringLiteral("to n2"));
    link->setSrc(n1Uid);
    link->setDest(QStringLiteral("note://host/notes/") + n2Uid);
    link->setType(ZEXTDATA_NOTELINK);
    QVERIFY(a.insertExtData(link.data()));
    link->setName(QStringLiteral("to n2, renamed"));
    QVERIFY(a.saveExtData(link.data()));

    // Every journalled table took part.
    QCOMPARE(m_dbA->value(QStringLiteral("SELECT count(DISTINCT tablename) FROM history")).toInt(),
             kContentTables.size());
    const QString path = patchOfA();
    WarnCapture warnings;
    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(path));
    QVERIFY(!diff->failed);
    QCOMPARE(warnings.lines.filter(QStringLiteral("skips")), QStringList());

    const QMap<QString, QStringList> contentA = contentOf(*m_dbA);
    const QMap<QString, QStringList> contentB = contentOf(*m_dbB);
    for (const QString& table : contentA.keys()) {
        QVERIFY2(!contentA.value(table).isEmpty(), qPrintable(table));
        QCOMPARE(contentB.value(table), contentA.value(table));
    }
    QCOMPARE(historyCount(*m_dbB), 0);
    QCOMPARE(triggerCount(*m_dbB), 21);
    QVERIFY(diff->noteList.contains(n1Uid));
    QVERIFY(diff->noteList.contains(n2Uid));
    QCOMPARE(diff->noteList.count(n1Uid), 1);
    QCOMPARE(diff->attachList, QStringList{attachment->getUid()});

    // B's objects were reloaded from the new rows.
    ZNoteCategory* copied = m_b->loadCategory(c1->getUid());
    QVERIFY(copied);
    QCOMPARE(copied->getName(), c1->getName());
    QVERIFY(!m_b->loadCategory(c4Uid));
    ZNote* copiedNote = m_b->loadNote(n1Uid);
    QVERIFY(copiedNote);
    QCOMPARE(copiedNote->getName(), QStringLiteral("Renamed 'n1' %1"));
}

void TestZJournal::patchNoteAndAttachLists()
{
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO note (uid,title) VALUES ('n1','x')")));
    QVERIFY(m_dbA->exec(QStringLiteral("UPDATE note SET title='y' WHERE uid='n1'")));
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO note (uid,title) VALUES ('n2','x')")));
    QVERIFY(m_dbA->exec(QStringLiteral("UPDATE note SET title='z' WHERE uid='n1'")));
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO extdata (uid,name,src,dest,type) VALUES ('e1','f','n1','d',4)")));
    m_a->cloudStorage()->addDirtyNote(QStringLiteral("n3"));
    m_a->cloudStorage()->addDirtyNote(QStringLiteral("n2"));
    m_a->cloudStorage()->addDirtyNote(QStringLiteral("../escape"));

    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(patchOfA()));
    QCOMPARE(diff->noteList, (QStringList{QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3")}));
    // Records of other types are no attachments.
    QCOMPARE(diff->attachList, QStringList());
}

// The lists the sync turns into file names hold plain names only, also when
// a record with another name is already in the store.
void TestZJournal::patchListsOnlyPlainNames()
{
    QVERIFY(m_dbB->exec(QStringLiteral(
        "INSERT INTO extdata (uid,name,src,dest,type) VALUES ('../../att6','a','n','d',6)")));
    QVERIFY(m_dbB->exec(QStringLiteral("INSERT INTO extdata (uid,name,src,dest,type) VALUES ('att7','a','n','d',6)")));
    const QString path = QFileInfo(m_fileB).absolutePath() + QStringLiteral("/cache/1.3");
    writePatch(path,
               {PatchRow{QStringLiteral("extdata"), QStringLiteral("../../att6"), 2, QVariant(), QStringLiteral("name='b'")},
                PatchRow{QStringLiteral("extdata"), QStringLiteral("att7"), 2, QVariant(), QStringLiteral("name='b'")},
                PatchRow{QStringLiteral("note"), QStringLiteral("../../escape"), 1, QVariant(),
                         QStringLiteral("(uid,title,contenttype) values ('../../escape','x',1)")}},
               {});
    WarnCapture warnings;
    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(path));
    QVERIFY(!diff->failed);
    QCOMPARE(diff->attachList, QStringList{QStringLiteral("att7")});
    QVERIFY(diff->noteList.isEmpty());
    QCOMPARE(warnings.lines.filter(QStringLiteral("patchHistory skips journal row:")).size(), 2);
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT name FROM extdata WHERE uid='att7'")).toString(), QStringLiteral("b"));
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT name FROM extdata WHERE uid='../../att6'")).toString(),
             QStringLiteral("a"));
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT count(*) FROM note WHERE uid LIKE '%escape%'")).toInt(), 0);
}

void TestZJournal::patchReloadsSettings()
{
    QVERIFY(m_a->setSetting(QStringLiteral("root_name"), QStringLiteral("From A")));
    QVERIFY(m_a->setSetting(QStringLiteral("only_on_a"), QStringLiteral("1")));
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('t1','T')")));
    QCOMPARE(m_b->getSetting(QStringLiteral("root_name")), QStringLiteral("My NoteStore"));

    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(patchOfA()));
    QCOMPARE(m_b->getSetting(QStringLiteral("root_name")), QStringLiteral("From A"));
    QCOMPARE(m_b->getRootCategory()->getName(), QStringLiteral("From A"));
    QCOMPARE(m_b->getSetting(QStringLiteral("store_ver")), QStringLiteral("2"));
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT count(*) FROM setting WHERE key IN "
                                         "('only_on_a','dirtyNoteList')")).toInt(), 0);
}

// Loaded notes and pooled bodies describe the old rows after a patch: the
// store lets go of them, keeps the objects valid for whoever holds them and
// releases them with itself.
void TestZJournal::patchDropsLoadedObjects()
{
    const QString insert = QStringLiteral("INSERT INTO note (uid,title,contenttype,content) VALUES ('n1','old',0,'b')");
    QVERIFY(m_dbA->exec(insert));
    QVERIFY(m_dbA->exec(QStringLiteral("DELETE FROM history")));
    QVERIFY(m_dbB->exec(insert));
    QVERIFY(m_a->loadDb());
    QVERIFY(m_b->loadDb());
    QPointer<ZNote> before = m_b->loadNote(QStringLiteral("n1"));
    QVERIFY(before);
    QCOMPARE(before->getName(), QStringLiteral("old"));
    ZNoteContent* body = new ZNoteContent(nullptr);
    body->setContent(QStringLiteral("old body"));
    QVERIFY(m_b->putContent2CachePool(QStringLiteral("n1"), body));

    QVERIFY(m_dbA->exec(QStringLiteral("UPDATE note SET title='new', content='c' WHERE uid='n1'")));
    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(patchOfA()));
    QVERIFY(!diff->failed);

    QVERIFY(!m_b->getContentFromCachePool(QStringLiteral("n1")));
    ZNote* after = m_b->loadNote(QStringLiteral("n1"));
    QVERIFY(after);
    QVERIFY(after != before.data());
    QCOMPARE(after->getName(), QStringLiteral("new"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(before);
    QCOMPARE(before->getName(), QStringLiteral("old"));

    m_b->closeDb();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_dbB.reset();
    m_b.reset();
    QVERIFY(!before);
}

void TestZJournal::patchFailure_data()
{
    QTest::addColumn<QByteArray>("content"); // of the patch file
    QTest::addColumn<QString>("schema");     // statements making an SQLite patch instead
    QTest::newRow("not a database") << QByteArray("this is not an SQLite file, only some text ....") << QString();
    QTest::newRow("no history table") << QByteArray() << "CREATE TABLE setting(key TEXT, value TEXT)";
    QTest::newRow("no setting table") << QByteArray()
                                      << "CREATE TABLE history(id INT, tablename TEXT, uuid TEXT, type INT, "
                                         "left TEXT, right TEXT)";
    QTest::newRow("history without right") << QByteArray()
                                           << "CREATE TABLE history(id INT, tablename TEXT, uuid TEXT, type INT);"
                                              "CREATE TABLE setting(key TEXT, value TEXT)";
}

// A patch that cannot be attached or read is reported as failed and leaves
// the store exactly as it was.
void TestZJournal::patchFailure()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, schema);
    const QString path = QFileInfo(m_fileB).absolutePath() + QStringLiteral("/cache/1.2");
    if (schema.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    } else {
        Db patch(path, QStringLiteral("patch-writer"));
        for (const QString& statement : schema.split(QLatin1Char(';')))
            QVERIFY(patch.exec(statement));
        if (schema.contains(QLatin1String("history"))) {
            QVERIFY(patch.exec(QStringLiteral("INSERT INTO history (id,tablename,uuid,type) VALUES "
                                              "(1,'tag','t1',3)")));
        }
    }
    QVERIFY(m_dbB->exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('t1','T')")));
    const QMap<QString, QStringList> before = contentOf(*m_dbB);
    const QStringList history = m_dbB->rows(QStringLiteral("SELECT * FROM history"));

    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(path));
    QVERIFY(diff);
    QVERIFY(diff->failed);
    QVERIFY(diff->isFailed());
    QVERIFY(diff->noteList.isEmpty());
    QVERIFY(diff->attachList.isEmpty());
    QCOMPARE(contentOf(*m_dbB), before);
    QCOMPARE(m_dbB->rows(QStringLiteral("SELECT * FROM history")), history);
    QCOMPARE(triggerCount(*m_dbB), 21);
    // Nothing stays attached: a good patch applies afterwards.
    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('t2','T2')")));
    QScopedPointer<ZNoteStoreDiff> next(m_b->patchHistory(patchOfA()));
    QVERIFY(!next->failed);
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT name FROM tag WHERE uid='t2'")).toString(), QStringLiteral("T2"));
}

void TestZJournal::patchWithoutFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty path") << QString();
    QTest::newRow("missing file") << QStringLiteral("/cache/7.8");
}

void TestZJournal::patchWithoutFile()
{
    QFETCH(QString, path);
    if (!path.isEmpty())
        path = QFileInfo(m_fileB).absolutePath() + path;
    const QMap<QString, QStringList> before = contentOf(*m_dbB);
    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(path));
    QVERIFY(diff);
    QVERIFY(!diff->failed);
    QVERIFY(diff->noteList.isEmpty() && diff->attachList.isEmpty());
    QCOMPARE(contentOf(*m_dbB), before);
    if (!path.isEmpty())
        QVERIFY(!QFile::exists(path));
}

void TestZJournal::hostileRows_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariant>("uuid");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("warned"); // the row is refused as unreadable

    const QVariant uid = QStringLiteral("favourite");
    QTest::newRow("settings table") << "setting" << uid << 1 << QString()
                                    << "(key,value) values ('root_id','evil')" << true;
    QTest::newRow("user data table") << "userdata" << uid << 1 << QString() << "(key,value) values ('k','v')" << true;
    QTest::newRow("history table") << "history" << uid << 3 << QString() << QString() << true;
    QTest::newRow("schema table") << "sqlite_master" << uid << 3 << QString() << QString() << true;
    QTest::newRow("table with a statement") << "note; DELETE FROM tag" << uid << 3 << QString() << QString() << true;
    QTest::newRow("table in other case") << "TAG" << QVariant(QStringLiteral("tag-keep")) << 3 << QString()
                                         << QString() << true;
    QTest::newRow("subquery in assignment") << "category" << uid << 2 << QString()
                                            << "name=(SELECT value FROM setting WHERE key='root_id')" << true;
    QTest::newRow("subquery in values") << "tag" << uid << 1 << QString()
                                        << "(uid,name) values ('t9',(SELECT group_concat(name) FROM category))" << true;
    QTest::newRow("where clause appended") << "category" << uid << 2 << QString()
                                           << "name='x' WHERE 1=1 --" << true;
    QTest::newRow("second statement") << "category" << uid << 2 << QString()
                                       << "name='x';DELETE FROM tag" << true;
    QTest::newRow("comment") << "category" << uid << 2 << QString() << "name='x' /* */" << true;
    QTest::newRow("unknown column") << "tag" << uid << 1 << QString() << "(uid,evil) values ('t9','x')" << true;
    QTest::newRow("rowid column") << "tag" << QVariant(QStringLiteral("tag-keep")) << 2 << QString()
                                  << "rowid=99" << true;
    QTest::newRow("column given twice") << "tag" << uid << 1 << QString()
                                        << "(uid,uid) values ('t9','t10')" << true;
    QTest::newRow("text after the values") << "tag" << uid << 1 << QString()
                                           << "(uid,name) values ('t9','x') junk" << true;
    QTest::newRow("fewer values") << "tag" << uid << 1 << QString() << "(uid,name) values ('t9')" << true;
    QTest::newRow("expression value") << "tag" << uid << 1 << QString() << "(uid,name) values ('t9',1+1)" << true;
    QTest::newRow("function value") << "tag" << uid << 1 << QString() << "(uid,name) values ('t9',char(65))" << true;
    QTest::newRow("unterminated text") << "tag" << uid << 1 << QString() << "(uid,name) values ('t9','x)" << true;
    QTest::newRow("odd blob") << "tag" << uid << 1 << QString() << "(uid,name) values ('t9',X'abc')" << true;
    QTest::newRow("double-quoted text") << "tag" << uid << 1 << QString() << "(uid,name) values ('t9',\"x\")" << true;
    QTest::newRow("link delete without old values") << "taggroup" << QVariant(1) << 3 << QString() << QString() << true;
    QTest::newRow("link delete with bad old values") << "taggroup" << QVariant(1) << 3
                                                     << "(startUid,endUid) values ('a' OR 1=1,'b')" << QString() << true;
    // Uids name files of the store: one that is no plain name is refused
    // wherever the row carries it.
    QTest::newRow("note inserted with a traversal uid")
        << "note" << QVariant(QStringLiteral("../../escape1")) << 1 << QString()
        << "(uid,title,contenttype) values ('../../escape1','x',1)" << true;
    QTest::newRow("note uid changed to a traversal")
        << "note" << QVariant(QStringLiteral("n-plain")) << 2 << QString() << "uid='../../escape2'" << true;
    QTest::newRow("note in a traversal category")
        << "note" << QVariant(QStringLiteral("n-plain")) << 1 << QString()
        << "(uid,title,categoryId) values ('n-plain','x','../c')" << true;
    QTest::newRow("category inserted with a traversal uid")
        << "category" << QVariant(QStringLiteral("../cat")) << 1 << QString()
        << "(uid,parentUid,name) values ('../cat','r','C')" << true;
    QTest::newRow("category parent changed to a traversal")
        << "category" << QVariant(QStringLiteral("good-cat")) << 2 << QString() << "parentUid='..'" << true;
    QTest::newRow("tag inserted as a folder name") << "tag" << QVariant(QStringLiteral("..")) << 1 << QString()
                                                   << "(uid,name) values ('..','x')" << true;
    QTest::newRow("tag deleted by a path") << "tag" << QVariant(QStringLiteral("tag-keep/..")) << 3 << QString()
                                           << QString() << true;
    QTest::newRow("link to a backslash path") << "taggroup" << QVariant(5) << 1 << QString()
                                              << "(startUid,endUid) values ('p','..\\x')" << true;
    QTest::newRow("attachment named by a traversal")
        << "extdata" << QVariant(QStringLiteral("../../att6")) << 1 << QString()
        << "(uid,name,src,dest,type) values ('../../att6','a','n','d',6)" << true;
    // Quotes in the row's uid are only ever a value.
    QTest::newRow("quote in uid") << "tag" << QVariant(QStringLiteral("x' OR '1'='1")) << 3 << QString()
                                  << QString() << false;
    QTest::newRow("quote in updated uid") << "tag" << QVariant(QStringLiteral("x' OR '1'='1")) << 2 << QString()
                                          << "name='all'" << false;
    QTest::newRow("unknown kind") << "tag" << QVariant(QStringLiteral("tag-keep")) << 9 << QString()
                                  << "name='x'" << false;
}

// Rows that do not read as the triggers write them are passed over; the
// other rows of the patch still apply and nothing else changes.
void TestZJournal::hostileRows()
{
    QFETCH(QString, table);
    QFETCH(QVariant, uuid);
    QFETCH(int, type);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, warned);

    QVERIFY(m_dbB->exec(QStringLiteral("INSERT INTO tag (uid,name) VALUES ('tag-keep','Keep')")));
    QVERIFY(m_dbB->exec(QStringLiteral("INSERT INTO taggroup (startUid,endUid) VALUES ('p','c')")));
    QVERIFY(m_dbB->exec(QStringLiteral("DELETE FROM history")));
    QMap<QString, QStringList> expected = contentOf(*m_dbB);
    const QStringList userdata = m_dbB->rows(QStringLiteral("SELECT * FROM userdata"));
    const QStringList schema = m_dbB->rows(QStringLiteral("SELECT type,name,sql FROM sqlite_master ORDER BY name"));

    const QString path = QFileInfo(m_fileB).absolutePath() + QStringLiteral("/cache/1.2");
    writePatch(path,
               {PatchRow{QStringLiteral("category"), QStringLiteral("good-cat"), 1, QVariant(),
                         QLatin1String(kGoodCategory)},
                PatchRow{table, uuid, type, left.isNull() ? QVariant() : left, right.isNull() ? QVariant() : right},
                PatchRow{QStringLiteral("category"), QStringLiteral("good-cat"), 2, QVariant(),
                         QStringLiteral("name='After'")}},
               {});

    WarnCapture warnings;
    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(path));
    QVERIFY(!diff->failed);
    const QStringList refused = warnings.lines.filter(QStringLiteral("patchHistory skips journal row:"));
    QCOMPARE(refused.size(), warned ? 1 : 0);

    QStringList& categories = expected[QStringLiteral("category")];
    categories << QStringLiteral("'good-cat'|'r'|'After'|NULL|NULL|1|0|NULL|0|''|NULL|NULL|'g'");
    categories.sort();
    QCOMPARE(contentOf(*m_dbB), expected);
    QCOMPARE(m_dbB->rows(QStringLiteral("SELECT * FROM userdata")), userdata);
    QCOMPARE(m_dbB->rows(QStringLiteral("SELECT type,name,sql FROM sqlite_master ORDER BY name")), schema);
    QCOMPARE(historyCount(*m_dbB), 0);
}

// The link tables number their rows per copy: a replayed delete or update
// finds its row by the pair of its old values, never by the origin's number.
void TestZJournal::divergedLinkIds()
{
    // B has rows of its own that hold the numbers A will give out.
    for (const QString& table : {QStringLiteral("taggroup"), QStringLiteral("relation"), QStringLiteral("metadata")}) {
        QVERIFY(m_dbB->exec(QStringLiteral("INSERT INTO %1 (startUid,endUid) VALUES ('b-own','b-1')").arg(table)));
        QVERIFY(m_dbB->exec(QStringLiteral("INSERT INTO %1 (startUid,endUid) VALUES ('b-own','b-2')").arg(table)));
    }
    for (const QString& table : {QStringLiteral("taggroup"), QStringLiteral("relation"), QStringLiteral("metadata")}) {
        QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO %1 (startUid,endUid,flag) VALUES ('p','c1',0)").arg(table)));
        QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO %1 (startUid,endUid,flag) VALUES ('p','c2',0)").arg(table)));
    }
    QScopedPointer<ZNoteStoreDiff> first(m_b->patchHistory(patchOfA()));
    QVERIFY(!first->failed);

    for (const QString& table : {QStringLiteral("taggroup"), QStringLiteral("relation"), QStringLiteral("metadata")}) {
        QCOMPARE(m_dbA->value(QStringLiteral("SELECT uid FROM %1 WHERE endUid='c1'").arg(table)).toInt(), 1);
        QVERIFY(m_dbA->exec(QStringLiteral("DELETE FROM %1 WHERE endUid='c1'").arg(table)));
        QVERIFY(m_dbA->exec(QStringLiteral("UPDATE %1 SET flag=7 WHERE endUid='c2'").arg(table)));
    }
    QScopedPointer<ZNoteStoreDiff> second(m_b->patchHistory(patchOfA(1)));
    QVERIFY(!second->failed);

    for (const QString& table : {QStringLiteral("taggroup"), QStringLiteral("relation"), QStringLiteral("metadata")}) {
        QCOMPARE(m_dbB->rows(QStringLiteral("SELECT startUid,endUid,flag FROM %1 ORDER BY endUid").arg(table)),
                 (QStringList{QStringLiteral("b-own|b-1|<null>"), QStringLiteral("b-own|b-2|<null>"),
                              QStringLiteral("p|c2|7")}));
    }
}

void TestZJournal::replayedUpdateSetsItsColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("onA");      // A's update, published first
    QTest::addColumn<QString>("onB");      // B's update, not sent yet; empty: none
    QTest::addColumn<QString>("expected"); // flag|seq of the row on both copies

    QTest::newRow("category: seq on A, flag on B") << "category" << "seq=3" << "flag=5" << "5|3";
    QTest::newRow("tag: seq on A, flag on B") << "tag" << "seq=3" << "flag=5" << "5|3";
    QTest::newRow("taggroup: seq on A, flag on B") << "taggroup" << "seq=3" << "flag=5" << "5|3";
    QTest::newRow("relation: seq on A, flag on B") << "relation" << "seq=3" << "flag=5" << "5|3";
    QTest::newRow("category: seq on A, nothing on B") << "category" << "seq=3" << "" << "0|3";
    QTest::newRow("category: flag on both") << "category" << "flag=7" << "flag=5" << "5|1";
    QTest::newRow("category: flag and seq on A, flag on B") << "category" << "flag=7,seq=3" << "flag=5" << "5|3";
    QTest::newRow("category: flag on A set back, seq on B") << "category" << "flag=7;flag=0" << "seq=3" << "0|3";
}

// A replayed update sets the columns its copy changed, and none that this
// copy changed and has not sent yet (it publishes them second); once B's
// journal went back to A, both copies hold the same row.
void TestZJournal::replayedUpdateSetsItsColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, onA);
    QFETCH(QString, onB);
    QFETCH(QString, expected);
    const bool pair = isPairTable(table);
    const QMap<QString, QString> inserts = {
        {"category", "INSERT INTO category (uid,parentUid,name,seq,flag) VALUES ('box','r','Box',1,0)"},
        {"tag", "INSERT INTO tag (uid,name,seq,flag) VALUES ('box','Box',1,0)"},
        {"taggroup", "INSERT INTO taggroup (startUid,endUid,seq,flag) VALUES ('p','box',1,0)"},
        {"relation", "INSERT INTO relation (startUid,endUid,seq,flag) VALUES ('p','box',1,0)"}};
    const QString where = pair ? QStringLiteral("endUid='box'") : QStringLiteral("uid='box'");
    QVERIFY(m_dbA->exec(inserts.value(table)));
    QScopedPointer<ZNoteStoreDiff> arrived(m_b->patchHistory(patchOfA()));
    QVERIFY(!arrived->failed);
    QCOMPARE(tableRows(*m_dbB, table), tableRows(*m_dbA, table));

    for (const QString& set : onA.split(QLatin1Char(';')))
        QVERIFY(m_dbA->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set, where)));
    if (!onB.isEmpty())
        QVERIFY(m_dbB->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, onB, where)));
    const int ownRows = historyCount(*m_dbB);
    QScopedPointer<ZNoteStoreDiff> changed(m_b->patchHistory(patchOfA(1)));
    QVERIFY(!changed->failed);
    const QString select = QStringLiteral("SELECT flag,seq FROM %1 WHERE %2").arg(table, where);
    QCOMPARE(m_dbB->rows(select), QStringList(expected));
    // B's own change is still to be published.
    QCOMPARE(historyCount(*m_dbB), ownRows);

    if (ownRows > 0) {
        const QString back = m_b->dumpHistory(m_b->getSetting(QStringLiteral("store_ver")).toInt());
        QVERIFY(QFile::exists(back));
        QScopedPointer<ZNoteStoreDiff> returned(m_a->patchHistory(back));
        QVERIFY(!returned->failed);
    }
    QCOMPARE(m_dbA->rows(select), QStringList(expected));
    QCOMPARE(tableRows(*m_dbA, table), tableRows(*m_dbB, table));
}

void TestZJournal::patchRefreshesLoadedScripts_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("category") << "category";
    QTest::newRow("tag") << "tag";
}

// A script that arrives with a patch runs nowhere until the user applies it.
// When a later patch changes it while the first one's object is still
// loaded, saving that object for another reason (a rename) neither writes
// the old script back nor approves either script.
void TestZJournal::patchRefreshesLoadedScripts()
{
    QFETCH(QString, table);
    const QString first = QStringLiteral("(function(c){ this.name = 'first ran'; })");
    const QString second = QStringLiteral("(function(c){ this.name = 'second ran'; })");
    const bool isTag = table == QLatin1String("tag");

    QVERIFY(m_dbA->exec(QStringLiteral("INSERT INTO note (uid,title,contenttype,content) VALUES ('n1','Note',0,'b')")));
    QSqlQuery insert(m_dbA->db());
    insert.prepare(isTag ? QStringLiteral("INSERT INTO tag (uid,name,script) VALUES ('box','Box',?)")
                         : QStringLiteral("INSERT INTO category (uid,parentUid,name,seq,flag,script) "
                                          "VALUES ('box','r','Box',1,0,?)"));
    insert.addBindValue(first);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    QScopedPointer<ZNoteStoreDiff> arrived(m_b->patchHistory(patchOfA()));
    QVERIFY(!arrived->failed);

    QPointer<ZNoteCategory> category;
    QPointer<ZNoteTag> tag;
    if (isTag)
        tag = m_b->loadTag(QStringLiteral("box"));
    else
        category = m_b->loadCategory(QStringLiteral("box"));
    QVERIFY(category || tag);
    const auto script = [&]() { return isTag ? tag->getScript() : category->getScript(); };
    QCOMPARE(script(), first);

    QSqlQuery change(m_dbA->db());
    change.prepare(QStringLiteral("UPDATE %1 SET script=? WHERE uid='box'").arg(table));
    change.addBindValue(second);
    QVERIFY(change.exec());
    QScopedPointer<ZNoteStoreDiff> changed(m_b->patchHistory(patchOfA(1)));
    QVERIFY(!changed->failed);

    // The object loaded before the patch describes the new row.
    QVERIFY(category || tag);
    QCOMPARE(script(), second);

    // The user renames it in a view.
    if (isTag) {
        tag->setName(QStringLiteral("Renamed"));
        QVERIFY(tag->save());
    } else {
        category->setName(QStringLiteral("Renamed"));
        QVERIFY(category->save());
    }
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT name FROM %1 WHERE uid='box'").arg(table)).toString(),
             QStringLiteral("Renamed"));
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT script FROM %1 WHERE uid='box'").arg(table)).toString(), second);
    QVERIFY(!m_b->isScriptApproved(first));
    QVERIFY(!m_b->isScriptApproved(second));

    // The next note put in runs nothing.
    ZNote* note = m_b->loadNote(QStringLiteral("n1"));
    QVERIFY(note);
    QVERIFY(isTag ? m_b->tagNote(note, tag) : m_b->addNote2Category(note, category));
    QCOMPARE(note->getName(), QStringLiteral("Note"));
}

void TestZJournal::adoptOnlyNamedArchive_data()
{
    QTest::addColumn<bool>("offerNamed");
    QTest::newRow("the archive the row names") << true;
    QTest::newRow("an archive no row names yet") << false;
}

// B has taken A's row of a note and waits for its archive. Only the archive
// that row names goes in; another one (A's later edit, uploaded before the
// version that names it) is refused, and B keeps the archive it had.
void TestZJournal::adoptOnlyNamedArchive()
{
    QFETCH(bool, offerNamed);
    QVERIFY(m_a->loadDb());
    QVERIFY(m_b->loadDb());
    ZNote* note = addSavedNote(m_a.data());
    QVERIFY(note);
    const QString uid = note->getUid();
    auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString offered = m_dir.path() + QStringLiteral("/round%1/offered.znf").arg(m_round);
    auto offer = [&](const QByteArray& image) {
        QFile file(offered);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(image) == image.size();
    };

    // B takes the note's first version, row and archive.
    delete m_b->patchHistory(patchOfA());
    QVERIFY(m_b->awaitsArchive(uid));
    const QByteArray first = bytes(m_a->noteArchivePath(uid));
    QVERIFY(offer(first));
    QCOMPARE(m_b->adoptNoteArchive(uid, offered), ZNoteStore::ArchiveAdopted);
    QCOMPARE(bytes(m_b->noteArchivePath(uid)), first);

    // A publishes a second version, then edits once more.
    note->setContent(QStringLiteral("<p>two</p>"));
    QVERIFY(note->saveNote());
    const QByteArray second = bytes(m_a->noteArchivePath(uid));
    delete m_b->patchHistory(patchOfA(3));
    QVERIFY(m_b->awaitsArchive(uid));
    note->setContent(QStringLiteral("<p>three, not published</p>"));
    QVERIFY(note->saveNote());
    const QByteArray third = bytes(m_a->noteArchivePath(uid));
    QVERIFY(second != first && third != second);

    QVERIFY(offer(offerNamed ? second : third));
    WarnCapture warnings;
    const ZNoteStore::AdoptResult result = m_b->adoptNoteArchive(uid, offered);
    if (offerNamed) {
        QCOMPARE(result, ZNoteStore::ArchiveAdopted);
        QCOMPARE(bytes(m_b->noteArchivePath(uid)), second);
        QVERIFY(!m_b->awaitsArchive(uid));
    } else {
        QCOMPARE(result, ZNoteStore::ArchiveNotNamed);
        QCOMPARE(bytes(m_b->noteArchivePath(uid)), first);
        QVERIFY(m_b->awaitsArchive(uid));
        QVERIFY(warnings.lines.join(QLatin1Char('\n')).contains(QStringLiteral("is not the one its row names")));
    }
    // The row keeps the hash A published.
    QCOMPARE(m_dbB->value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toString(),
             QString::fromLatin1(QCryptographicHash::hash(second, QCryptographicHash::Md5).toHex()));
}

void TestZJournal::noteChangedOnBothCopies_data()
{
    QTest::addColumn<QString>("onA"); // "body", "title" or "destroyed"
    QTest::addColumn<QString>("onB"); // "body", "title" or "destroyed"
    QTest::addColumn<bool>("copy");   // A's version kept beside the note
    QTest::addColumn<bool>("takesA"); // the note takes A's body
    QTest::addColumn<QString>("title"); // the note's title on B afterwards
    // Settled a second time, as a round cut short after it settled and taken
    // again does: "", "copy here" or "copy's archive gone" (its row came,
    // its archive is not here).
    QTest::addColumn<QString>("again");
    QTest::newRow("body on both") << "body" << "body" << true << false << "note" << "";
    QTest::newRow("body on A, title on B") << "body" << "title" << false << true << "B's title" << "";
    QTest::newRow("title on A, body on B") << "title" << "body" << false << false << "A's title" << "";
    QTest::newRow("body on A, destroyed on B") << "body" << "destroyed" << true << false << "" << "";
    QTest::newRow("destroyed on A, body on B") << "destroyed" << "body" << false << false << "note" << "";
    QTest::newRow("body on both, settled again") << "body" << "body" << true << false << "note" << "copy here";
    QTest::newRow("body on both, settled again, the copy's archive gone")
        << "body" << "body" << true << false << "note" << "copy's archive gone";
}

// A and B change one note before either publishes; B, publishing second,
// takes A's patch. B's body keeps the note (A's when B changed none), each
// copy's change of another column stays, and A's body, when both changed
// theirs, goes beside it as a conflicting copy in its category. Settled
// again, the copy made is kept, not made twice; but one whose archive is not
// here keeps A's version nowhere, and a copy that holds it is made.
void TestZJournal::noteChangedOnBothCopies()
{
    QFETCH(QString, onA);
    QFETCH(QString, onB);
    QFETCH(bool, copy);
    QFETCH(bool, takesA);
    QFETCH(QString, title);
    QFETCH(QString, again);
    QVERIFY(m_a->loadDb());
    QVERIFY(m_b->loadDb());
    auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    auto body = [&](ZNoteStore* store, const QString& uid) {
        QByteArray image = bytes(store->noteArchivePath(uid));
        return QString::fromUtf8(ZZipEngine::unCompressContentFromArchive(image, QStringLiteral("index.htm")));
    };
    auto change = [&](ZNoteStore* store, const QString& uid, const QString& what, const QString& text) {
        ZNote* note = store->loadNote(uid);
        QVERIFY(note);
        if (what == QLatin1String("destroyed")) {
            QVERIFY(store->deleteNote(uid));
            QVERIFY(store->destoryNote(uid));
            return;
        }
        if (what == QLatin1String("body"))
            note->setContent(text);
        else
            note->setName(text);
        QVERIFY(note->saveNote());
    };

    ZNote* note = addSavedNote(m_a.data());
    QVERIFY(note);
    const QString uid = note->getUid();
    // B has the note as A made it, row and archive.
    delete m_b->patchHistory(patchOfA());
    QVERIFY(QFile::copy(m_a->noteArchivePath(uid), m_b->noteArchivePath(uid)));
    m_b->endAwaiting(QStringList(uid));
    QCOMPARE(body(m_b.data(), uid), QStringLiteral("<p>one</p>"));

    change(m_a.data(), uid, onA, onA == QLatin1String("body") ? QStringLiteral("<p>one, A</p>") : QStringLiteral("A's title"));
    change(m_b.data(), uid, onB, onB == QLatin1String("body") ? QStringLiteral("<p>one, B</p>") : QStringLiteral("B's title"));
    if (QTest::currentTestFailed())
        return;
    const QString patch = patchOfA(2);
    const QByteArray archiveOfA = bytes(m_a->noteArchivePath(uid));
    const QString hashOfB = m_dbB->value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toString();
    const QString hashOfA = m_dbA->value(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)).toString();

    const QList<ZNoteStore::NoteConflict> conflicts = m_b->findNoteConflicts(QStringList(patch));
    QCOMPARE(conflicts.size(), 1);
    const ZNoteStore::NoteConflict& conflict = conflicts.first();
    QCOMPARE(conflict.uid, uid);
    QCOMPARE(conflict.needsCopy(), copy);
    QCOMPARE(conflict.takesCloudBody(), takesA);

    delete m_b->patchHistory(patch);
    const QString offered = m_dir.path() + QStringLiteral("/round%1/theirs.znf").arg(m_round);
    {
        QFile file(offered);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(archiveOfA), qint64(archiveOfA.size()));
    }
    const int journalBefore = historyCount(*m_dbB);
    QString copyUid;
    QVERIFY(m_b->settleNoteConflict(conflict, offered, &copyUid));
    QCOMPARE(copyUid.isEmpty(), !copy);
    QVERIFY(historyCount(*m_dbB) > journalBefore);
    if (!again.isEmpty()) {
        const QString first = copyUid;
        if (again == QLatin1String("copy's archive gone"))
            QVERIFY(QFile::remove(m_b->noteArchivePath(first)));
        QVERIFY(m_b->settleNoteConflict(conflict, offered, &copyUid));
        QVERIFY(!copyUid.isEmpty());
        QCOMPARE(copyUid == first, again == QLatin1String("copy here"));
        QCOMPARE(m_dbB->value(QStringLiteral("SELECT count(*) FROM note WHERE title LIKE 'note (conflicting copy %'"))
                     .toInt(),
                 again == QLatin1String("copy here") ? 1 : 2);
    }

    if (onB == QLatin1String("destroyed")) {
        QCOMPARE(m_dbB->value(QStringLiteral("SELECT count(*) FROM note WHERE uid='%1'").arg(uid)).toInt(), 0);
    } else {
        // With A's body the archive comes down as usual.
        QCOMPARE(m_dbB->value(QStringLiteral("SELECT title || '|' || hash FROM note WHERE uid='%1'").arg(uid)).toString(),
                 title + QLatin1Char('|') + (takesA ? hashOfA : hashOfB));
        if (!takesA)
            QCOMPARE(body(m_b.data(), uid), QStringLiteral("<p>one, B</p>"));
    }
    if (copy) {
        QCOMPARE(body(m_b.data(), copyUid), QStringLiteral("<p>one, A</p>"));
        const QString title = m_dbB->value(QStringLiteral("SELECT title FROM note WHERE uid='%1'").arg(copyUid)).toString();
        QVERIFY2(title.startsWith(QStringLiteral("note (conflicting copy ")), qPrintable(title));
        QCOMPARE(m_dbB->value(QStringLiteral("SELECT categoryId FROM note WHERE uid='%1'").arg(copyUid)).toString(),
                 m_dbA->value(QStringLiteral("SELECT categoryId FROM note WHERE uid='%1'").arg(uid)).toString());
        QVERIFY(m_b->cloudStorage()->dirtyNoteList().contains(copyUid));
    }
}

void TestZJournal::conflictingCopyTitleBounded_data()
{
    QTest::addColumn<QString>("theirs");   // the title in the other copy's row
    QTest::addColumn<QString>("expected"); // what of it the copy's title starts with

    QTest::newRow("very long") << QString(320, QLatin1Char('x')) << QString(200, QLatin1Char('x'));
    QTest::newRow("control characters") << QStringLiteral("a\x01" "b\nc\r\td\x7f\u0085" "e") << QStringLiteral("a b c d e");
    QTest::newRow("control characters first") << QString(400, QChar(0x01)) + QStringLiteral("y") << QStringLiteral("y");
    QTest::newRow("place markers") << QStringLiteral("%1 %2") << QStringLiteral("%1 %2");
    QTest::newRow("climbing path") << QStringLiteral("../../../outside") << QStringLiteral("../../../outside");
    QTest::newRow("slashes") << QStringLiteral("/notes/a\\b") << QStringLiteral("/notes/a\\b");
    QTest::newRow("cut inside a pair") << QString(199, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80tail")
                                       << QString(199, QLatin1Char('x'));
}

// The other version's row comes from another copy: its title becomes the
// copy's title bounded and without control characters, and nothing of it
// names a file.
void TestZJournal::conflictingCopyTitleBounded()
{
    QFETCH(QString, theirs);
    QFETCH(QString, expected);
    QVERIFY(m_b->loadDb());
    ZNote* note = addSavedNote(m_b.data());
    QVERIFY(note);
    const QString uid = note->getUid();
    const QString offered = m_dir.path() + QStringLiteral("/round%1/theirs.znf").arg(m_round);
    QVERIFY(QFile::copy(m_b->noteArchivePath(uid), offered));

    const QString root = QFileInfo(m_fileB).absolutePath();
    auto files = [&root]() {
        QStringList names;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(root).relativeFilePath(it.next());
        names.sort();
        return names;
    };
    const QStringList before = files();

    ZNoteStore::NoteConflict conflict;
    conflict.uid = uid;
    conflict.cloudRow.insert(QStringLiteral("title"), theirs);
    conflict.cloudRow.insert(QStringLiteral("contenttype"), 1);
    conflict.cloudRow.insert(QStringLiteral("hash"), QStringLiteral("0"));
    conflict.cloudBody = true;
    QVERIFY(conflict.needsCopy());
    QString copyUid;
    QVERIFY(m_b->settleNoteConflict(conflict, offered, &copyUid));
    QVERIFY(!copyUid.isEmpty());

    const QString title = m_dbB->value(QStringLiteral("SELECT title FROM note WHERE uid='%1'").arg(copyUid)).toString();
    QVERIFY2(title.startsWith(expected + QStringLiteral(" (conflicting copy ")), qPrintable(title));
    QVERIFY2(title.size() <= 200 + 40, qPrintable(title));
    for (const QChar c : title)
        QVERIFY2(c.category() != QChar::Other_Control, qPrintable(title));
    QStringList after = files();
    after.removeAll(QStringLiteral("notes/") + copyUid + QStringLiteral(".znf"));
    QCOMPARE(after, before);
}

void TestZJournal::goneParentGoesHome_data()
{
    QTest::addColumn<QString>("defaultCategory"); // the setting default_category_id
    QTest::addColumn<int>("inboxFlag");
    QTest::addColumn<QString>("home"); // where the rows go; empty: the patch does not go in
    QTest::newRow("plain default category") << "inbox" << 0 << "inbox";
    QTest::newRow("locked default category") << "inbox" << 8 << "r";
    QTest::newRow("default category deleted with it") << "drafts" << 0 << "r";
    QTest::newRow("default category below the deleted one") << "sub" << 0 << "r";
    QTest::newRow("no default category") << "" << 0 << "r";
    QTest::newRow("move refused") << "inbox" << 0 << "";
}

// A deletes Drafts while B files in it a note, a trashed note and a
// category with a note. A's patch replayed on B moves the note and the
// category where a restored note whose category is gone goes: the default
// category when it is a plain category in the tree, else the root. The
// trashed note keeps its category (its restore brings it home). B's
// journal holds the moves, so A replaying it ends with B's rows. A move
// that fails takes the whole patch back.
void TestZJournal::goneParentGoesHome()
{
    QFETCH(QString, defaultCategory);
    QFETCH(int, inboxFlag);
    QFETCH(QString, home);
    for (Db* db : {m_dbA.data(), m_dbB.data()}) {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO category (uid,parentUid,name,seq,flag,noteNum) "
                                        "VALUES ('drafts','r','Drafts',1,0,0)")));
        QVERIFY(db->exec(QStringLiteral("INSERT INTO category (uid,parentUid,name,seq,flag,noteNum) "
                                        "VALUES ('inbox','r','Inbox',2,%1,0)")
                             .arg(inboxFlag)));
        QVERIFY(db->exec(QStringLiteral("DELETE FROM history")));
    }
    for (ZNoteStore* store : {m_a.data(), m_b.data()})
        QVERIFY(store->setSetting(QStringLiteral("default_category_id"), defaultCategory));
    for (const char* sql : {"INSERT INTO category (uid,parentUid,name,seq,flag) VALUES ('sub','drafts','Sub',1,0)",
                            "INSERT INTO note (uid,title,categoryId,noteflag) VALUES ('filed','Filed','drafts',0)",
                            "INSERT INTO note (uid,title,categoryId,noteflag) VALUES ('trashed','Trashed','drafts',1)",
                            "INSERT INTO note (uid,title,categoryId,noteflag) VALUES ('inner','Inner','sub',0)"})
        QVERIFY(m_dbB->exec(QLatin1String(sql)));
    QVERIFY(m_dbA->exec(QStringLiteral("DELETE FROM category WHERE uid='drafts'")));
    if (home.isEmpty()) {
        QVERIFY(m_dbB->exec(
            QStringLiteral("CREATE TRIGGER keep_notes BEFORE UPDATE ON note BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    }
    const QMap<QString, QStringList> before = contentOf(*m_dbB);
    const QStringList journal = m_dbB->rows(QStringLiteral("SELECT * FROM history ORDER BY id"));

    QScopedPointer<ZNoteStoreDiff> diff(m_b->patchHistory(patchOfA()));
    if (home.isEmpty()) {
        QVERIFY(diff->failed);
        QCOMPARE(contentOf(*m_dbB), before);
        QCOMPARE(m_dbB->rows(QStringLiteral("SELECT * FROM history ORDER BY id")), journal);
        return;
    }
    QVERIFY(!diff->failed);
    const QString parentOf = QStringLiteral("SELECT ifnull(categoryId, parentUid) FROM "
                                            "(SELECT uid, categoryId, NULL AS parentUid FROM note "
                                            "UNION ALL SELECT uid, NULL, parentUid FROM category) WHERE uid='%1'");
    QCOMPARE(m_dbB->value(parentOf.arg("filed")).toString(), home);
    QCOMPARE(m_dbB->value(parentOf.arg("sub")).toString(), home);
    QCOMPARE(m_dbB->value(parentOf.arg("inner")).toString(), QStringLiteral("sub"));
    QCOMPARE(m_dbB->value(parentOf.arg("trashed")).toString(), QStringLiteral("drafts"));
    QCOMPARE(diff->rehomed, 2);
    QCOMPARE(diff->rehomedTo, home == "r" ? m_b->getRootCategory()->getName() : QStringLiteral("Inbox"));
    if (home == "inbox")
        QCOMPARE(m_dbB->value(QStringLiteral("SELECT noteNum FROM category WHERE uid='inbox'")).toInt(), 1);

    QScopedPointer<ZNoteStoreDiff> back(m_a->patchHistory(m_b->dumpHistory(0)));
    QVERIFY(!back->failed);
    QCOMPARE(back->rehomed, 0);
    QCOMPARE(contentOf(*m_dbA), contentOf(*m_dbB));
}

void TestZJournal::categoriesMovedIntoEachOther_data()
{
    QTest::addColumn<QStringList>("ring");       // A moves the first under the second, B each other under the next
    QTest::addColumn<QString>("road");           // whose rows go over whose, and how
    QTest::addColumn<QString>("defaultCategory"); // the setting default_category_id
    QTest::addColumn<QString>("home");           // where the loop's least uid goes; empty: the patch does not go in
    QTest::addColumn<QString>("below");          // a category hanging below the loop (under k2), or none
    const QStringList two{"k2", "k1"};
    QTest::newRow("two, A's move replayed on B") << two << "A's patch on B" << "inbox" << "inbox" << "";
    QTest::newRow("two, B's move replayed on A") << two << "B's patch on A" << "inbox" << "inbox" << "";
    QTest::newRow("three in a ring") << QStringList{"k1", "k3", "k2"} << "A's patch on B" << "inbox" << "inbox" << "";
    QTest::newRow("three in a ring, other order") << QStringList{"k1", "k3", "k2"} << "B's patch on A" << "inbox"
                                                  << "inbox" << "";
    QTest::newRow("moved under itself") << QStringList{"k1"} << "A's patch on B" << "inbox" << "inbox" << "";
    QTest::newRow("default category in the loop") << two << "A's patch on B" << "k2" << "r" << "";
    QTest::newRow("default category below the loop") << two << "B's patch on A" << "sub" << "r" << "";
    QTest::newRow("unsent changes replayed over A's rows") << two << "B's unsent on A" << "inbox" << "inbox" << "";
    QTest::newRow("move refused") << two << "A's patch on B" << "inbox" << "" << "";
    // Its uid is less than the loop's: a walk up from it meets the loop
    // first, and still only a member of the loop goes home.
    QTest::newRow("a category below the loop with a lesser uid") << two << "A's patch on B" << "inbox" << "inbox"
                                                                 << "a0";
    QTest::newRow("a category below the loop with a lesser uid, other order")
        << two << "B's patch on A" << "inbox" << "inbox" << "a0";
}

// A moves a category under another while B, not synced since, moves that
// one (through the rest of a ring) under the first: with both copies' moves
// the categories' parents lead round and never reach the root. The copy
// whose replay closes the loop moves the loop's least uid home, as a
// category whose parent is gone goes; the others keep the parents the moves
// gave them, so what hangs below them reaches the root again. Whichever copy
// closes it, the loop is broken alike; the move is journalled, so the other
// copy replaying it ends with the same rows and finds no loop.
void TestZJournal::categoriesMovedIntoEachOther()
{
    QFETCH(QStringList, ring);
    QFETCH(QString, road);
    QFETCH(QString, defaultCategory);
    QFETCH(QString, home);
    QFETCH(QString, below);
    QStringList rows{"('inbox','r','Inbox',9)", "('sub','k2','Sub',1)"};
    if (!below.isEmpty())
        rows << QStringLiteral("('%1','k2','Below',2)").arg(below);
    for (int i = 1; i <= 3; ++i)
        rows << QStringLiteral("('k%1','r','Name <b>%1</b>',%1)").arg(i);
    for (Db* db : {m_dbA.data(), m_dbB.data()}) {
        QVERIFY(db->exec(QStringLiteral("INSERT INTO category (uid,parentUid,name,seq) VALUES ") + rows.join(',')));
        // Both copies hold the same notes, times included.
        QVERIFY(db->exec(QStringLiteral("INSERT INTO note (uid,title,categoryId,noteflag,createtime,modifytime) VALUES "
                                        "('n1','One','k1',0,'2026-01-02 03:04:05','2026-01-02 03:04:05'),"
                                        "('n2','Two','k2',0,'2026-01-02 03:04:05','2026-01-02 03:04:05'),"
                                        "('n3','Three','sub',0,'2026-01-02 03:04:05','2026-01-02 03:04:05')")));
        QVERIFY(db->exec(QStringLiteral("DELETE FROM history")));
    }
    for (ZNoteStore* store : {m_a.data(), m_b.data()})
        QVERIFY(store->setSetting(QStringLiteral("default_category_id"), defaultCategory));
    // A's move, then B's moves closing the ring.
    const QString move = QStringLiteral("UPDATE category SET parentUid='%1', seq=7 WHERE uid='%2'");
    QVERIFY(m_dbA->exec(move.arg(ring.value(1, ring.first()), ring.first())));
    for (int i = 1; i < ring.size(); ++i)
        QVERIFY(m_dbB->exec(move.arg(ring.at((i + 1) % ring.size()), ring.at(i))));
    QMap<QString, QString> parents; // what each member's moves made its parent
    for (int i = 0; i < ring.size(); ++i)
        parents.insert(ring.at(i), ring.at((i + 1) % ring.size()));
    if (!below.isEmpty())
        parents.insert(below, QStringLiteral("k2"));

    const bool onA = road != QLatin1String("A's patch on B");
    ZNoteStore* closing = onA ? m_a.data() : m_b.data();
    ZNoteStore* other = onA ? m_b.data() : m_a.data();
    Db& closingDb = onA ? *m_dbA : *m_dbB;
    Db& otherDb = onA ? *m_dbB : *m_dbA;
    QString patch;
    if (road == QLatin1String("B's unsent on A")) {
        // As after A's rows came whole (a full version): B's unsent
        // changes go over them.
        patch = m_dir.path() + QStringLiteral("/round%1/unsent-of-b").arg(m_round);
        QCOMPARE(m_b->exportHistory(patch), ring.size() - 1);
    } else {
        patch = onA ? m_b->dumpHistory(0) : patchOfA();
    }
    if (home.isEmpty()) {
        QVERIFY(closingDb.exec(QStringLiteral("CREATE TRIGGER keep_out BEFORE UPDATE ON category "
                                              "WHEN NEW.parentUid = 'inbox' BEGIN SELECT RAISE(ABORT, 'kept'); END")));
    }
    const QMap<QString, QStringList> before = contentOf(closingDb);
    const QStringList journal = closingDb.rows(QStringLiteral("SELECT * FROM history ORDER BY id"));

    QScopedPointer<ZNoteStoreDiff> diff;
    {
        // A walk up the rows that met the loop would never end.
        ReturnBound bound(60000, "a replay closing a loop of categories");
        diff.reset(road == QLatin1String("B's unsent on A") ? closing->replayHistory(patch, true)
                                                            : closing->patchHistory(patch));
    }
    if (home.isEmpty()) {
        QVERIFY(diff->failed);
        QCOMPARE(contentOf(closingDb), before);
        QCOMPARE(closingDb.rows(QStringLiteral("SELECT * FROM history ORDER BY id")), journal);
        return;
    }
    QVERIFY(!diff->failed);
    const QString breaker = *std::min_element(ring.begin(), ring.end());
    parents.insert(breaker, home);
    for (auto it = parents.constBegin(); it != parents.constEnd(); ++it) {
        QCOMPARE(closingDb.value(QStringLiteral("SELECT parentUid FROM category WHERE uid='%1'").arg(it.key())).toString(),
                 it.value());
    }
    // Every category and note reaches the root again.
    const int categories = closingDb.value(QStringLiteral("SELECT count(*) FROM category")).toInt();
    const QString reach = QStringLiteral("WITH RECURSIVE up(uid, parent, steps) AS ("
                                         "SELECT uid, parentUid, 0 FROM category UNION ALL "
                                         "SELECT up.uid, c.parentUid, up.steps + 1 FROM up JOIN category c ON c.uid = up.parent "
                                         "WHERE up.steps < %1) "
                                         "SELECT uid FROM category WHERE uid NOT IN (SELECT uid FROM up WHERE parent = 'r') "
                                         "UNION SELECT uid FROM note WHERE categoryId NOT IN "
                                         "(SELECT uid FROM up WHERE parent = 'r') ORDER BY 1")
                              .arg(categories);
    QCOMPARE(closingDb.rows(reach), QStringList());
    QCOMPARE(diff->unlooped, QStringList(QStringLiteral("Name <b>%1</b>").arg(breaker.mid(1))));
    QCOMPARE(diff->rehomed, 0);
    QCOMPARE(diff->rehomedTo, home == "r" ? closing->getRootCategory()->getName() : QStringLiteral("Inbox"));
    // The move home is journalled, for the other copy.
    QCOMPARE(closingDb.value(QStringLiteral("SELECT count(*) FROM history WHERE tablename='category' AND uuid='%1' "
                                            "AND right LIKE 'parentUid=''%2''%'")
                                 .arg(breaker, home))
                 .toInt(),
             1);
    if (road == QLatin1String("B's unsent on A"))
        return;

    QScopedPointer<ZNoteStoreDiff> back(other->patchHistory(closing->dumpHistory(0)));
    QVERIFY(!back->failed);
    QCOMPARE(back->unlooped, QStringList());
    QCOMPARE(contentOf(otherDb), contentOf(closingDb));
    // The other copy finds no loop, but the closing copy's rows close one
    // over its own and open it again: where the one moved home was moved by
    // the other copy (A moved the ring's first, B the others), that move
    // is undone, and said so there too. A loop the other copy held already
    // (a category moved under itself) is none the rows closed.
    const bool undoneThere = ring.size() > 1 && (other == m_a.data()) == (breaker == ring.first());
    QMap<QString, QString> undone;
    if (undoneThere)
        undone.insert(breaker, QStringLiteral("Name <b>%1</b>").arg(breaker.mid(1)));
    QCOMPARE(back->movedOutOfLoop, undone);
    if (undoneThere)
        QCOMPARE(back->movedOutTo, home == "r" ? other->getRootCategory()->getName() : QStringLiteral("Inbox"));
    QVERIFY(back->movedCategories.contains(breaker));
    // The closing copy's own rows undo nothing of it.
    QCOMPARE(diff->movedOutOfLoop, (QMap<QString, QString>()));
}

namespace {

// The fields a list's note shows and an editor changes, by name: "title",
// "colour" (the note's background), "style" (its title's style) and "text".
const QStringList kFields{QStringLiteral("title"), QStringLiteral("colour"), QStringLiteral("style"),
                          QStringLiteral("text")};

QString styleKeyOf(const QString& field)
{
    return field == QLatin1String("colour") ? QStringLiteral("znote_preview_style")
                                            : QStringLiteral("znote_preview_title");
}

// A body of lines, as a plain note or as a page.
QString bodyOf(bool plain, const QStringList& lines)
{
    if (plain)
        return lines.join(QLatin1Char('\n'));
    QString page;
    for (const QString& line : lines)
        page += QStringLiteral("<p>") + line + QStringLiteral("</p>");
    return page;
}

QMap<QString, QString> packingList(bool plain)
{
    return {{QStringLiteral("title"), QStringLiteral("Packing list")},
            {QStringLiteral("colour"), QStringLiteral("background-color :yellow")},
            {QStringLiteral("style"), QStringLiteral("color:blue")},
            {QStringLiteral("text"), bodyOf(plain, {QStringLiteral("Passport"), QStringLiteral("Boots")})}};
}

// As an editor changes the field: a body goes with its digest.
void setField(ZNote* note, const QString& field, const QString& value)
{
    if (field == QLatin1String("preview")) {
        note->setDigest(value);
    } else if (field == QLatin1String("title")) {
        note->setName(value);
    } else if (field == QLatin1String("text")) {
        note->setContent(value);
        note->setDigest(ZNoteStore::bodyDigest(value, note->getContentType()));
    } else {
        note->setStyle(styleKeyOf(field), value);
    }
}

QString fieldOf(ZNote* note, const QString& field)
{
    if (field == QLatin1String("title"))
        return note->getName();
    if (field == QLatin1String("text"))
        return note->getContent(true);
    return note->getStyle(styleKeyOf(field));
}

ZNote* addPackingList(ZNoteStore* store, bool plain)
{
    const QMap<QString, QString> fields = packingList(plain);
    ZNote* note = new ZNote;
    note->setStore(store);
    note->setContentType(plain ? ZNOTE_TYPE_TEXT : ZNOTE_TYPE_ZNF);
    note->setName(fields.value(QStringLiteral("title")));
    note->setStyle(styleKeyOf(QStringLiteral("colour")), fields.value(QStringLiteral("colour")));
    note->setStyle(styleKeyOf(QStringLiteral("style")), fields.value(QStringLiteral("style")));
    if (!store->insertNote(note, nullptr)) {
        delete note;
        return nullptr;
    }
    setField(note, QStringLiteral("text"), fields.value(QStringLiteral("text")));
    return note->saveNote() ? note : nullptr;
}

// What the two copies' rows of a note must agree on.
QStringList noteRowOf(const Db& db, const QString& uid)
{
    return db.rows(QStringLiteral("SELECT title, style, digest, content, hash, noteflag, categoryId FROM note "
                                  "WHERE uid='%1'")
                       .arg(uid));
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The archive of a note comes down to another copy, as after a round.
void bringArchive(ZNoteStore* from, ZNoteStore* to, const QString& uid)
{
    QFile::remove(to->noteArchivePath(uid));
    QVERIFY(QFile::copy(from->noteArchivePath(uid), to->noteArchivePath(uid)));
    to->endAwaiting(QStringList(uid));
}

} // namespace

void TestZJournal::packingListListedOnB(bool plain, QPointer<ZNote>* held)
{
    QVERIFY(m_a->loadDb());
    QVERIFY(m_b->loadDb());
    ZNote* made = addPackingList(m_a.data(), plain);
    QVERIFY(made);
    const QString uid = made->getUid();
    delete m_b->patchHistory(patchOfA());
    if (!plain)
        bringArchive(m_a.data(), m_b.data(), uid);
    if (QTest::currentTestFailed())
        return;
    *held = m_b->loadNote(uid);
    QVERIFY(*held);
}

void TestZJournal::oldObjectSavesOnlyItsChange_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("theirs"); // the field the other copy changed
    QTest::addColumn<QString>("mine");   // the field the user changes here
    // The field changed there, and another one changed here: colour and
    // title style share the style column; a preview drawn here (the
    // previews dialog's digest) is of a text no longer stored.
    const QList<QPair<QString, QString>> pairs{{QStringLiteral("title"), QStringLiteral("colour")},
                                               {QStringLiteral("colour"), QStringLiteral("text")},
                                               {QStringLiteral("colour"), QStringLiteral("style")},
                                               {QStringLiteral("style"), QStringLiteral("title")},
                                               {QStringLiteral("text"), QStringLiteral("title")},
                                               {QStringLiteral("text"), QStringLiteral("preview")}};
    for (const bool plain : {true, false}) {
        for (const QString& theirs : kFields) {
            QTest::addRow("%s, %s there, same here", plain ? "plain" : "rich", qPrintable(theirs))
                << plain << theirs << theirs;
        }
        for (const auto& pair : pairs) {
            QTest::addRow("%s, %s there, %s here", plain ? "plain" : "rich", qPrintable(pair.first),
                          qPrintable(pair.second))
                << plain << pair.first << pair.second;
        }
    }
}

// B lists a note; A changes one of its fields and B takes A's patch, which
// lets go of B's note objects. B's user then changes a field through the
// object B's list still holds. Only that field goes over the row: A's change
// stays unless the user changed the same field, digest and hash go with the
// body the row keeps, and both objects B has of the note show what is
// stored. A, taking B's patch, ends with the same row.
void TestZJournal::oldObjectSavesOnlyItsChange()
{
    QFETCH(bool, plain);
    QFETCH(QString, theirs);
    QFETCH(QString, mine);
    const QMap<QString, QString> original = packingList(plain);
    const QMap<QString, QString> onA{
        {QStringLiteral("title"), QStringLiteral("Packing list for Rome")},
        {QStringLiteral("colour"), QStringLiteral("background-color :green")},
        {QStringLiteral("style"), QStringLiteral("color:red")},
        {QStringLiteral("text"), bodyOf(plain, {QStringLiteral("Passport"), QStringLiteral("Boots"), QStringLiteral("Map")})}};

    // What B's list shows.
    QPointer<ZNote> held;
    packingListListedOnB(plain, &held);
    if (QTest::currentTestFailed())
        return;
    const QString uid = held->getUid();
    QCOMPARE(fieldOf(held, QStringLiteral("title")), original.value(QStringLiteral("title")));

    ZNote* atA = m_a->loadNote(uid);
    setField(atA, theirs, onA.value(theirs));
    QVERIFY(atA->saveNote());
    delete m_b->patchHistory(patchOfA(2));
    if (!plain && theirs == QLatin1String("text"))
        bringArchive(m_a.data(), m_b.data(), uid);
    if (QTest::currentTestFailed())
        return;
    ZNote* current = m_b->loadNote(uid);
    QVERIFY(current && current != held.data());
    QCOMPARE(fieldOf(current, theirs), onA.value(theirs));

    // The user's change, through the object held from before: a line added
    // to the text the editor opened with.
    QString myValue;
    if (mine == QLatin1String("text")) {
        const QString loaded = held->getContent(true);
        myValue = plain ? loaded + QStringLiteral("\nTorch") : loaded + QStringLiteral("<p>Torch</p>");
        // What an editor compares with before it writes: the text stored
        // now, which the other copy may have changed.
        QCOMPARE(m_b->storedNoteBody(held), fieldOf(current, QStringLiteral("text")));
    } else {
        myValue = QStringLiteral("changed here: ") + mine;
    }
    setField(held, mine, myValue);
    QVERIFY(held->saveNote());

    QMap<QString, QString> expected;
    for (const QString& field : kFields)
        expected.insert(field, field == mine ? myValue : field == theirs ? onA.value(field) : original.value(field));
    const QString text = expected.value(QStringLiteral("text"));
    const QStringList row =
        m_dbB->rows(QStringLiteral("SELECT title, digest, style, hash FROM note WHERE uid='%1'").arg(uid)).value(0).split(QLatin1Char('|'));
    QCOMPARE(row.size(), 4);
    QCOMPARE(row.at(0), expected.value(QStringLiteral("title")));
    QCOMPARE(row.at(1), ZNoteStore::bodyDigest(text, held->getContentType()));
    const QJsonObject style = QJsonDocument::fromJson(row.at(2).toUtf8()).object();
    QCOMPARE(style.value(styleKeyOf(QStringLiteral("colour"))).toString(), expected.value(QStringLiteral("colour")));
    QCOMPARE(style.value(styleKeyOf(QStringLiteral("style"))).toString(), expected.value(QStringLiteral("style")));
    if (plain) {
        QCOMPARE(m_dbB->value(QStringLiteral("SELECT content FROM note WHERE uid='%1'").arg(uid)).toString(), text);
        QCOMPARE(row.at(3), QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
    } else {
        // The row names the archive B holds, which holds the text.
        QByteArray archive = bytesOf(m_b->noteArchivePath(uid));
        QCOMPARE(row.at(3), QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex()));
        QCOMPARE(QString::fromUtf8(ZZipEngine::unCompressContentFromArchive(archive, QStringLiteral("index.htm"))), text);
    }

    // Both objects B has of the note show what is stored.
    for (ZNote* note : {held.data(), current}) {
        for (const QString& field : kFields)
            QCOMPARE(fieldOf(note, field), expected.value(field));
    }

    // A takes what B publishes (nothing when the save changed nothing):
    // both copies hold the same row.
    const QString patch = m_b->dumpHistory(0);
    QCOMPARE(patch.isEmpty(), mine == QLatin1String("preview"));
    if (!patch.isEmpty())
        delete m_a->patchHistory(patch);
    QCOMPARE(noteRowOf(*m_dbA, uid), noteRowOf(*m_dbB, uid));
}

void TestZJournal::oldObjectOfGoneNote_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("destroyed"); // else moved to the trash, after a new colour
    for (const bool plain : {true, false}) {
        QTest::addRow("%s, trashed there", plain ? "plain" : "rich") << plain << false;
        QTest::addRow("%s, destroyed there", plain ? "plain" : "rich") << plain << true;
    }
}

// B lists a note that A then gives another colour and moves to the trash,
// or destroys; B takes A's patch and B's user renames the note through the
// object B's list still holds. A trashed note stays in the trash, with the
// new title and A's colour, and the object learns where it is. A destroyed
// one comes back only with a text to come back with: a plain note with the
// body its object holds, a rich one, whose archive went with it, not at
// all. Either way A, taking what B publishes, ends with the same rows.
void TestZJournal::oldObjectOfGoneNote()
{
    QFETCH(bool, plain);
    QFETCH(bool, destroyed);
    const QMap<QString, QString> original = packingList(plain);
    QPointer<ZNote> held;
    packingListListedOnB(plain, &held);
    if (QTest::currentTestFailed())
        return;
    const QString uid = held->getUid();

    const QString green = QStringLiteral("background-color :green");
    if (!destroyed) {
        ZNote* atA = m_a->loadNote(uid);
        setField(atA, QStringLiteral("colour"), green);
        QVERIFY(atA->saveNote());
    }
    QVERIFY(m_a->deleteNote(uid));
    if (destroyed)
        QVERIFY(m_a->destoryNote(uid));
    delete m_b->patchHistory(patchOfA(2));
    // The round lets go of an archive no row names.
    m_b->removeUnnamedArchive(uid);
    if (destroyed)
        QVERIFY(!QFile::exists(m_b->noteArchivePath(uid)));

    held->setName(QStringLiteral("Packing list, renamed here"));
    const bool saved = held->saveNote();
    const int rows = m_dbB->value(QStringLiteral("SELECT count(*) FROM note WHERE uid='%1'").arg(uid)).toInt();
    if (destroyed && !plain) {
        QVERIFY(!saved);
        QCOMPARE(rows, 0);
        QVERIFY(!QFile::exists(m_b->noteArchivePath(uid)));
        QCOMPARE(historyCount(*m_dbB), 0);
    } else {
        QVERIFY(saved);
        QCOMPARE(rows, 1);
        QCOMPARE(m_dbB->value(QStringLiteral("SELECT title FROM note WHERE uid='%1'").arg(uid)).toString(),
                 QStringLiteral("Packing list, renamed here"));
        const int flag = destroyed ? 0 : 1;
        QCOMPARE(m_dbB->value(QStringLiteral("SELECT noteflag FROM note WHERE uid='%1'").arg(uid)).toInt(), flag);
        QCOMPARE(held->getNoteflag() & 1, flag);
        QCOMPARE(fieldOf(held, QStringLiteral("colour")), destroyed ? original.value(QStringLiteral("colour")) : green);
        QCOMPARE(fieldOf(held, QStringLiteral("text")), original.value(QStringLiteral("text")));
        if (plain)
            QCOMPARE(m_dbB->value(QStringLiteral("SELECT content FROM note WHERE uid='%1'").arg(uid)).toString(),
                     original.value(QStringLiteral("text")));
        const QString patch = m_b->dumpHistory(0);
        QVERIFY(!patch.isEmpty());
        delete m_a->patchHistory(patch);
    }
    QCOMPARE(noteRowOf(*m_dbA, uid), noteRowOf(*m_dbB, uid));
}

QTEST_GUILESS_MAIN(TestZJournal)
#include "tst_zjournal.moc"
