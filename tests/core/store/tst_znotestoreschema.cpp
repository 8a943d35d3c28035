/*
 * Creates one store on disk and compares what SQLite then reports about its file with literal
 * expectations for columns, keys, indexes and default rows. That store is made once, before the
 * first test, and later functions read it through a Db on the same file or through m_store.
 * Functions that open, fail, reopen or close a store work in separate folders under m_dir, so the
 * shared one stays as it was. Qt Test runs the slots in the order of their declaration, so a
 * function that writes to the shared file has to tidy up for those after it.
 */
#include "storefixture.h"
#include "zlogcapture.h"
#include "znotecategory.h"
#include "zstylemap.h"

#include <QDir>
#include <QRegularExpression>

using StoreFixture::Db;

// A new store's database and folder, checked against the store format:
// tables, columns, indexes, default rows and connection handling.
class TestZNoteStoreSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tableColumns_data();
    void tableColumns();
    void tableSetAndKeys();
    void indexes();
    void defaultSettings();
    void favoriteCategoryAndEmptyTables();
    void foldersAndStoreName();
    void connectionNamedByPath();
    void openFailureKeepsPath();
    void creatingLogsNoError();
    void reopenReusesConnection();
    void schemaAppliedTwiceIsNoFault();
    void readOnlyDatabaseFails();
    void styleFallsBackToStoreSetting();

private:
    // Removes its folder and everything in it when the test object is destroyed. That is after
    // cleanupTestCase, so the shared store is deleted while its files still exist.
    QTemporaryDir m_dir;
    QString m_file;
    // Owned by this object. It starts as null because initTestCase can stop at a failed check
    // before creating the store, and cleanupTestCase still deletes the pointer.
    ZNoteStore* m_store = nullptr;
};

void TestZNoteStoreSchema::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    m_file = m_dir.path() + QStringLiteral("/MyStore/index.zns");
    // SQLite creates a missing database file but not a missing folder, so the folder has to exist
    // before the store is opened. The functions that make their own stores do the same.
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/MyStore")));
    m_store = new ZNoteStore;
    QVERIFY(StoreFixture::createStore(*m_store, m_file));
}

void TestZNoteStoreSchema::cleanupTestCase()
{
    delete m_store;
}

// One row per column: name|declared type|not null|default|primary key index.
void TestZNoteStoreSchema::tableColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    // The first entry reads as follows: uid is declared TEXT(36), is NOT NULL, has no default and
    // is the first column of the primary key. SQLite reports types as they were written, so INT
    // and INTEGER count as different here, although both store integers.
    QTest::newRow("category") << "category" << QStringList{
        "uid|TEXT(36)|1|<null>|1", "parentUid|VARCHAR(36)|0|<null>|0", "name|VARCHAR(512)|1|<null>|0",
        "icon|VARCHAR(512)|0|<null>|0", "desc|TEXT|0|<null>|0", "seq|INT|0|0|0", "flag|INTEGER|0|<null>|0",
        "passwd|TEXT(128)|0|<null>|0", "noteNum|INT|0|<null>|0", "style|TEXT|0|<null>|0",
        "userdata|TEXT|0|<null>|0", "script|TEXT|0|<null>|0", "nameabbr|VARCHAR(64)|0|<null>|0"};
    QTest::newRow("tag") << "tag" << QStringList{
        "uid|VARCHAR(36)|1|<null>|1", "name|VARCHAR(512)|0|<null>|0", "desc|TEXT|0|<null>|0",
        "noteNum|INT|0|0|0", "flag|INTEGER|0|<null>|0", "style|TEXT|0|<null>|0", "seq|INT|0|<null>|0",
        "icon|VARCHAR(512)|0|<null>|0", "userData|TEXT|0|<null>|0", "script|TEXT|0|<null>|0",
        "nameabbr|VARCHAR(64)|0|<null>|0"};
    // A default is compared as its source text, not as a value: DATETIME('NOW') is the expression
    // SQLite evaluates at each insert, and 0 or 1 is the literal from the table definition.
    QTest::newRow("note") << "note" << QStringList{
        "uid|VARCHAR(36)|1|<null>|1", "content|TEXT|0|<null>|0", "digest|TEXT|0|<null>|0",
        "title|VARCHAR(512)|0|<null>|0", "contenttype|INT|0|0|0", "style|TEXT|0|<null>|0",
        "categoryId|VARCHAR(36)|0|<null>|0", "categoryseq|INT|0|0|0",
        "createtime|DATETIME|0|DATETIME('NOW')|0", "modifytime|DATETIME|0|DATETIME('NOW')|0",
        "userdata|TEXT|0|<null>|0", "hash|VARCHAR(512)|0|<null>|0", "noteflag|INT(10)|0|0|0",
        "nameabbr|VARCHAR(64)|0|<null>|0", "ver|INT|0|1|0"};
    // The taggroup and relation tables have the same columns, so both rows below use this list. A
    // change to just one of the tables needs a list of its own.
    const QStringList link{"uid|INTEGER|1|<null>|1", "startUid|VARCHAR(36)|1|<null>|0",
                           "endUid|VARCHAR(36)|1|<null>|0", "flag|INT|0|<null>|0", "seq|INT|0|0|0"};
    QTest::newRow("taggroup") << "taggroup" << link;
    QTest::newRow("relation") << "relation" << link;
    QTest::newRow("metadata") << "metadata" << QStringList{
        "uid|INTEGER|1|<null>|1", "startUid|VARCHAR(36)|1|<null>|0", "endUid|VARCHAR(36)|1|<null>|0",
        "flag|INT|0|<null>|0", "data|TEXT|0|<null>|0", "createtime|DATETIME|0|DATETIME('NOW')|0"};
    QTest::newRow("extdata") << "extdata" << QStringList{
        "uid|VARCHAR(36)|1|<null>|1", "name|VARCHAR(512)|0|<null>|0", "src|VARCHAR(512)|0|<null>|0",
        "dest|TEXT|0|<null>|0", "type|INT|0|<null>|0", "createtime|DATETIME|0|DATETIME('NOW')|0",
        "style|TEXT|0|<null>|0"};
    QTest::newRow("setting") << "setting" << QStringList{
        "key|VARCHAR(256)|1|<null>|1", "value|TEXT|0|<null>|0"};
    // The last field is the column's place within the key, not a yes or no. With type at 1 and seq
    // at 2 the key is the pair, so neither column has to be unique alone.
    QTest::newRow("statdata") << "statdata" << QStringList{
        "type|INT|0|<null>|1", "seq|INT|0|<null>|2", "uid|VARCHAR(36)|0|<null>|0", "counter|INT|0|<null>|0"};
    QTest::newRow("userdata") << "userdata" << QStringList{
        "key|VARCHAR(512)|1|<null>|1", "value|TEXT|0|<null>|0", "createtime|DATETIME|0|DATETIME('NOW')|0"};
    QTest::newRow("history") << "history" << QStringList{
        "id|INTEGER|1|<null>|1", "tablename|VARCHAR(128)|1|<null>|0", "uuid|VARCHAR(64)|1|<null>|0",
        "type|INT|0|<null>|0", "left|TEXT|0|<null>|0", "right|TEXT|0|<null>|0"};
}

void TestZNoteStoreSchema::tableColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    Db db(m_file);
    QCOMPARE(db.rows(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1')")
                         .arg(table)),
             columns);

    const QString sql = db.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name='%1'")
                                     .arg(table)).toString();
    // The expectation works both ways: these four tables must have the keyword and the others must
    // not. A new table with an automatic number has to be added here as well as to the data rows.
    const bool autoIncrement = QStringList{"taggroup", "relation", "metadata", "history"}.contains(table);
    QCOMPARE(sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive), autoIncrement);
    if (table == QLatin1String("note"))
        QVERIFY(sql.contains(QRegularExpression(QStringLiteral("PRIMARY\\s+KEY\\s+DESC"))));
    if (table == QLatin1String("statdata")) {
        // PRIMARY KEY (type, seq ASC)
        QCOMPARE(db.rows(QStringLiteral("SELECT x.name, x.desc FROM pragma_index_list('statdata') l, "
                                        "pragma_index_xinfo(l.name) x WHERE l.origin='pk' AND x.key=1")),
                 (QStringList{"type|0", "seq|0"}));
    }
}

// Checks the full set of tables, then tests the key rules by writing to the shared store. The rows
// it adds are removed at the end.
void TestZNoteStoreSchema::tableSetAndKeys()
{
    Db db(m_file);
    // The sqlite_sequence table is SQLite's own. It exists because some tables use AUTOINCREMENT,
    // and it holds the highest number given out for each of them.
    QCOMPARE(db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")),
             (QStringList{"category", "extdata", "history", "metadata", "note", "relation", "setting",
                          "sqlite_sequence", "statdata", "tag", "taggroup", "userdata"}));
    // Text primary keys refuse a second row with the same key.
    QVERIFY(!QSqlQuery(db.db()).exec(QStringLiteral("INSERT INTO setting (key, value) VALUES ('root_id', 'x')")));
    // Integer uids are never reused.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO relation (startUid, endUid) VALUES ('a', 'b')")));
    // The rows for b and c get uids 1 and 2. After 2 is deleted, the row for d gets 3, because
    // AUTOINCREMENT remembers the highest number used. A plain integer key would hand out 2 again.
    // The numbers also require that nothing was inserted into relation in this store before.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO relation (startUid, endUid) VALUES ('a', 'c')")));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM relation WHERE uid = 2")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO relation (startUid, endUid) VALUES ('a', 'd')")));
    QCOMPARE(db.rows(QStringLiteral("SELECT uid, endUid, seq FROM relation ORDER BY uid")),
             (QStringList{"1|b|0", "3|d|0"}));
    // Both tables are emptied because favoriteCategoryAndEmptyTables runs later on the same file
    // and expects no rows in them.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM relation")));
    QVERIFY(db.exec(QStringLiteral("DELETE FROM history")));
}

void TestZNoteStoreSchema::indexes()
{
    Db db(m_file);
    // The name filters drop SQLite's automatic indexes and twelve named lookup indexes, so that
    // exactly five remain. An index with a new name fails this comparison until it is listed in
    // one place or the other. The condition x.key=1 keeps the indexed columns and leaves out the
    // rowid that SQLite appends to each entry. In the expected rows, 0 means ascending, and NOCASE
    // lets abbreviations match regardless of ASCII case.
    QCOMPARE(db.rows(QStringLiteral(
                 "SELECT m.name, m.tbl_name, x.name, x.desc, x.coll FROM sqlite_master m, "
                 "pragma_index_xinfo(m.name) x WHERE m.type='index' AND m.name NOT LIKE 'sqlite_%' "
                 "AND m.name NOT IN ('idx_category_parent', 'idx_note_category', 'idx_note_flag', 'idx_note_createtime', "
                 "'idx_relation_start', 'idx_relation_end', 'idx_taggroup_start', 'idx_taggroup_end', "
                 "'idx_metadata_end', 'idx_extdata_src', 'idx_extdata_dest', 'idx_note_category_seq') "
                 "AND x.key=1 ORDER BY m.rowid")),
             (QStringList{"idx_category_name|category|name|0|BINARY",
                          "idx_category_abbr|category|nameabbr|0|NOCASE",
                          "idx_metadata|metadata|startUid|0|BINARY",
                          "idx_tag_name|tag|name|0|BINARY",
                          "idx_tag_abbr|tag|nameabbr|0|NOCASE"}));
    // Opening a store adds lookup indexes for listings and counts.
    QCOMPARE(db.value(QStringLiteral("SELECT count(1) FROM sqlite_master WHERE type='index' AND name IN "
                                     "('idx_note_category', 'idx_relation_start', 'idx_extdata_src')")).toInt(),
             3);
}

// Compares all settings of a new store. The three that hold generated ids are taken out of the map
// and checked by pattern and by their relation to each other, and the rest must equal fixed
// values.
void TestZNoteStoreSchema::defaultSettings()
{
    Db db(m_file);
    const QString font = QStringLiteral(
        "<font style='FONT-SIZE:12pt;BACKGROUND-COLOR:transparent;COLOR:#000000;'>%1</font>");
    QMap<QString, QString> expected{
        {"note_title_style", "<font size=4 color='red'>%1</font>"},
        {"category_display_style", font},
        {"tag_display_style", font},
        {"root_name", "My NoteStore"},
        {"root_icon", ":/category.png"},
        {"root_style", font},
        {"favorite_name", "MyFavorite"},
        {"category_icon", ":/custom/folder.png"},
        {"tag_icon", ":/tag.png"},
        {"znote_icon", ":/tolvarnote.png"},
        {"znote_background", "background-color : azure;"},
        {"znote_preview_style", "background-color: azure;"},
        {"znote_preview_title", "color:red;font: bold 14px;"},
        {"store_ver", "1"},
        {"store_format", "1"}};

    QMap<QString, QString> actual;
    for (const QString& row : db.rows(QStringLiteral("SELECT key, value FROM setting"))) {
        // Only the first bar separates key from value, so a value that itself contains a bar stays
        // whole.
        const int bar = row.indexOf(QLatin1Char('|'));
        actual.insert(row.left(bar), row.mid(bar + 1));
    }
    // These are the fifteen fixed settings above plus root_id, favorite_id and
    // default_category_id. A new default setting changes this number and the one in
    // schemaAppliedTwiceIsNoFault.
    QCOMPARE(actual.size(), 18);

    // The first group has six hex digits where a usual UUID has eight. An id is therefore 30
    // digits and 4 hyphens, 34 characters in all, which is the length creatingLogsNoError expects.
    const QRegularExpression uid(QStringLiteral("^[0-9a-f]{6}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // Calling take both reads the entry and removes it, so that the map can be compared with the
    // fixed values as a whole further down.
    const QString rootId = actual.take(QStringLiteral("root_id"));
    const QString favoriteId = actual.take(QStringLiteral("favorite_id"));
    QVERIFY2(uid.match(rootId).hasMatch(), qPrintable(rootId));
    QVERIFY2(uid.match(favoriteId).hasMatch(), qPrintable(favoriteId));
    QVERIFY(rootId != favoriteId);
    // A new store's default category is one it has: its root.
    QCOMPARE(actual.take(QStringLiteral("default_category_id")), rootId);
    QCOMPARE(actual, expected);

    // The store object holds the same root id.
    QCOMPARE(m_store->getSetting(QStringLiteral("root_id")), rootId);

    // Every new store gets its own ids.
    ZNoteStore other;
    const QString otherFile = m_dir.path() + QStringLiteral("/Other/index.zns");
    QDir().mkpath(m_dir.path() + QStringLiteral("/Other"));
    QVERIFY(StoreFixture::createStore(other, otherFile));
    // A second store is created in the same run, so ids that were constants in the schema, or were
    // generated once per process, would fail here.
    QVERIFY(other.getSetting(QStringLiteral("root_id")) != rootId);
    QVERIFY(other.getSetting(QStringLiteral("favorite_id")) != favoriteId);
}

// Expects the favorite category to be the only row a new store has outside its settings. It hangs
// below the root id, yet the root itself has no row in the category table.
void TestZNoteStoreSchema::favoriteCategoryAndEmptyTables()
{
    Db db(m_file);
    const QString rootId = db.value(QStringLiteral("SELECT value FROM setting WHERE key='root_id'")).toString();
    const QString favoriteId = db.value(QStringLiteral("SELECT value FROM setting WHERE key='favorite_id'")).toString();
    // The fields follow the column order of the query below. Style is an empty string while the
    // other unset fields are null, and the two are told apart. The name is "My Favorite" with a
    // space, unlike the favorite_name setting, which is "MyFavorite".
    const QString favorite = QStringList{favoriteId, rootId, "My Favorite", ":/favorite.png", "<null>", "1", "1",
                                         "<null>", "0", "", "<null>", "<null>", "<null>"}
                                 .join(QLatin1Char('|'));
    QCOMPARE(db.rows(QStringLiteral("SELECT uid, parentUid, name, icon, desc, seq, flag, passwd, noteNum, "
                                    "style, userdata, script, nameabbr FROM category")),
             QStringList{favorite});
    for (const char* table : {"history", "tag", "note", "taggroup", "relation", "metadata", "extdata",
                              "statdata", "userdata"})
        QVERIFY2(db.value(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt() == 0, table);
}

// The store's name comes from the folder that holds the database, not from the file:
// /MyStore/index.zns gives "MyStore". The root path has no slash at its end.
void TestZNoteStoreSchema::foldersAndStoreName()
{
    const QString root = m_dir.path() + QStringLiteral("/MyStore");
    for (const char* folder : {"cache", "revisions", "notes", "thumbnails", "attachments"})
        QVERIFY2(QDir(root + QLatin1Char('/') + QLatin1String(folder)).exists(), folder);
    QCOMPARE(m_store->getStoreFileFullName(), m_file);
    QCOMPARE(m_store->getStoreRootPath(), root);
    QCOMPARE(m_store->getStoreName(), QStringLiteral("MyStore"));
}

// Follows one store through the steps of its creation, from first open through schema and second
// open to close, and looks at Qt's connection list between them. That list belongs to the whole
// process, so a default connection left open by an earlier function would fail this one too.
void TestZNoteStoreSchema::connectionNamedByPath()
{
    const QString file = m_dir.path() + QStringLiteral("/Named/index.zns");
    QDir().mkpath(m_dir.path() + QStringLiteral("/Named"));
    {
        ZNoteStore store;
        QVERIFY(store.initDb(file));
        // From the very first open the store works on the connection named by
        // its path, never on Qt's default connection.
        QVERIFY(QSqlDatabase::contains(file));
        QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
        QVERIFY(store.initDBSchema(QString()));
        QVERIFY(store.initDb(file));
        QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));

        // Write-ahead log on, full synchronisation of each commit.
        QSqlQuery q(QSqlDatabase::database(file, false));
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        q.finish();
        // Replacing the query drops its hold on the connection. Qt warns when a connection is
        // removed while a query still uses it, so this has to come before closeDb.
        q = QSqlQuery();
        QVERIFY(store.closeDb());
        QVERIFY(!QSqlDatabase::contains(file));
    }
}

// A failed open must leave the store on the file it had and must not leave a connection behind
// under the failed path.
void TestZNoteStoreSchema::openFailureKeepsPath()
{
    ZNoteStore store;
    const QString good = m_dir.path() + QStringLiteral("/Good/index.zns");
    QDir().mkpath(m_dir.path() + QStringLiteral("/Good"));
    QVERIFY(store.initDb(good));
    // The folders are deliberately not created, which makes SQLite unable to open the file.
    const QString bad = m_dir.path() + QStringLiteral("/missing/folder/index.zns");
    QVERIFY(!store.initDb(bad));
    QCOMPARE(store.getStoreFileFullName(), good);
    QVERIFY(!QSqlDatabase::contains(bad));
}

void TestZNoteStoreSchema::creatingLogsNoError()
{
    // Opening the new, empty database and setting it up is one normal road:
    // no error is logged on the way, and the root takes the schema's root id.
    const QString file = m_dir.path() + QStringLiteral("/Fresh/index.zns");
    QDir().mkpath(m_dir.path() + QStringLiteral("/Fresh"));
    // The capture has to exist before the first open, because errors logged while the file is
    // still empty are what this function looks for.
    ZLogCapture log;
    ZNoteStore store;
    QVERIFY(store.initDb(file));
    QVERIFY(store.initDBSchema(QString()));
    QVERIFY(store.initDb(file));
    QVERIFY2(log.count(ZLogging::ErrorLevel) == 0, qPrintable(log.text()));
    const QString rootId = store.getSetting(QStringLiteral("root_id"));
    QCOMPARE(rootId.length(), 34);
    // The root category object and the root_id setting have to agree. If the first open had made
    // up an id of its own for the empty file, the two would differ.
    QCOMPARE(store.getRootCategory()->getUid(), rootId);
    Db db(file);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM setting WHERE key='root_id'")).toInt(), 1);
}

void TestZNoteStoreSchema::reopenReusesConnection()
{
    const QString file = m_dir.path() + QStringLiteral("/Shared/index.zns");
    QDir().mkpath(m_dir.path() + QStringLiteral("/Shared"));
    ZNoteStore first;
    QVERIFY(StoreFixture::createStore(first, file));
    // A second store object on the same file takes the known connection.
    ZNoteStore second;
    // There is no schema step here: the second object only opens the file, so the root id it
    // reports has to come from the data the first one created.
    QVERIFY(second.initDb(file));
    QCOMPARE(second.getSetting(QStringLiteral("root_id")), first.getSetting(QStringLiteral("root_id")));
    // Connections are named by path, so a count of one shows that both objects share a single
    // entry.
    QCOMPARE(QSqlDatabase::connectionNames().count(file), 1);
}

void TestZNoteStoreSchema::schemaAppliedTwiceIsNoFault()
{
    const QString file = m_dir.path() + QStringLiteral("/Twice/index.zns");
    QDir().mkpath(m_dir.path() + QStringLiteral("/Twice"));
    ZNoteStore store;
    QVERIFY(StoreFixture::createStore(store, file));
    // Tables, indexes and triggers that exist already are no failure.
    QVERIFY(store.initDBSchema(QString()));
    store.closeDb();
    Db db(file);
    // The counts are taken after the second run. The settings are still the eighteen that
    // defaultSettings finds, so applying the schema again neither adds nor loses a row.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger'")).toInt(), 21);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM setting")).toInt(), 18);
}

// Makes schema creation fail for a reason other than "already exists", and checks that the failure
// is reported and not passed over as in schemaAppliedTwiceIsNoFault.
void TestZNoteStoreSchema::readOnlyDatabaseFails()
{
    const QString file = m_dir.path() + QStringLiteral("/ReadOnly/index.zns");
    QDir().mkpath(m_dir.path() + QStringLiteral("/ReadOnly"));
    ZNoteStore store;
    QVERIFY(store.initDb(file));
    // The schema's own reopen then gets a read-only connection: every table
    // statement fails for a real reason.
    QSqlDatabase::database(file, false).setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY(!store.initDBSchema(QString()));
    // The cache folder must be absent, which shows that a failed schema step does not go on to
    // create the store's folders.
    QVERIFY(!QDir(m_dir.path() + QStringLiteral("/ReadOnly/cache")).exists());
}

// Fixes the order of lookup: an entry in the style map wins, then the store's setting of the same
// key is used, and an empty string is the result when there is no store or neither has the key.
void TestZNoteStoreSchema::styleFallsBackToStoreSetting()
{
    QVariantMap style;
    const QString key = QStringLiteral("tag_display_style");
    QCOMPARE(ZStyleMap::value(style, key, m_store), m_store->getSetting(key));
    // Without this check the comparison above would also pass if both sides were empty.
    QVERIFY(!ZStyleMap::value(style, key, m_store).isEmpty());
    QCOMPARE(ZStyleMap::value(style, key, nullptr), QString());
    style.insert(key, QStringLiteral("x"));
    QCOMPARE(ZStyleMap::value(style, key, m_store), QStringLiteral("x"));
    QCOMPARE(ZStyleMap::value(style, QStringLiteral("no_such_key"), m_store), QString());
}

// Provides main() with a QCoreApplication and no GUI. The generated moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZNoteStoreSchema)
#include "tst_znotestoreschema.moc"
