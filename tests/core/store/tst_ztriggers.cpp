/*
 * Runs plain SQL against a store's database file and compares what the triggers leave in history,
 * then removes the triggers and installs them again from SQL resources. One database is created in
 * initTestCase() and shared by all the tests; init() empties the content tables, the id counters
 * and the journal before each one, so that ids can be written into the expected text. An expected
 * journal row is a single string, with left holding the old state and right the new one. The store
 * object is gone before the first test, so no store code runs between a statement and its journal
 * row.
 */
#include "storefixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using StoreFixture::Db;

// The journalling triggers of a new store: what each change of a content
// table writes into "history", and installing and removing the triggers.
class TestZTriggers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void journalRow_data();
    void journalRow();
    void unjournalledTables();
    void everyUpdatedRowIsJournalled();
    void databaseTimesAreUtc();
    void dropAndRecreate();

private:
    int runResource(const QString& resource);
    int triggerCount();

    // Members are destroyed in reverse order, so the connection in m_db closes before this
    // directory is removed.
    QTemporaryDir m_dir;
    QString m_file;
    // A pointer, because the connection can be opened only after initTestCase() has created the
    // file.
    QScopedPointer<Db> m_db;
};

void TestZTriggers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    m_file = m_dir.path() + QStringLiteral("/Journal/index.zns");
    // SQLite creates a missing database file but not a missing folder.
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/Journal")));
    {
        // The block ends the store, and with it the store's use of the file, before the tests open
        // their own connection.
        ZNoteStore store;
        QVERIFY(StoreFixture::createStore(store, m_file));
    }
    m_db.reset(new Db(m_file));
}

void TestZTriggers::init()
{
    for (const char* table : {"category", "tag", "note", "taggroup", "relation", "metadata", "extdata",
                              "setting", "statdata", "userdata"}) {
        // The setting table is passed over, so its rows stay from test to test; a test that adds
        // one has to remove it itself.
        if (qstrcmp(table, "setting") != 0)
            QVERIFY(m_db->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    }
    // SQLite keeps its AUTOINCREMENT counters in this table. With them cleared the next row gets
    // id 1, which is the uuid expected for taggroup, relation and metadata.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM sqlite_sequence")));
    // Has to come last, since the deletes above are journalled themselves.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM history")));
}

// Runs an SQL script from the resources and returns how many statements failed, or -1 if it cannot
// be opened. It goes on after a failure, which lets dropAndRecreate() count one failure for each
// trigger that exists.
int TestZTriggers::runResource(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int failures = 0;
    const QString text = QString::fromUtf8(file.readAll());
    // A trigger body contains semicolons of its own, so the script marks the end of a statement
    // with a longer separator. Cutting at plain semicolons would tear the triggers apart.
    for (const QString& part : text.split(QStringLiteral(";@$"), Qt::SkipEmptyParts)) {
        // A part made only of line breaks is not empty, so SkipEmptyParts lets it through; run as
        // a statement it could be counted as a failure.
        if (part.trimmed().isEmpty())
            continue;
        // The SQLite driver runs one statement per exec(), hence the splitting and a new query for
        // each part.
        QSqlQuery q(m_db->db());
        if (!q.exec(part))
            ++failures;
    }
    return failures;
}

int TestZTriggers::triggerCount()
{
    return m_db->value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger'")).toInt();
}

namespace {
// The doubled quote is SQL for a single one, so the stored name is O'Neil. The journal has to
// double it again, or its text would not be valid SQL when replayed. The null passwd checks that
// NULL is written without quotes.
const char* const kCategoryInsert =
    "INSERT INTO category (uid,parentUid,name,icon,[desc],seq,flag,passwd,noteNum,style,userdata,script,nameabbr) "
    "VALUES ('cat1','root1','O''Neil',':/i.png','d',3,1,NULL,7,'{}','ud','sc','on')";
const char* const kTagInsert =
    "INSERT INTO tag (uid,name,[desc],noteNum,flag,style,seq,icon,userData,script,nameabbr) "
    "VALUES ('tag1','T','td',2,0,'s',4,'ic','ud','sc','t')";
// The ver column is not named here, so the database's default fills it; the update test expects
// that default to be 1.
const char* const kNoteInsert =
    "INSERT INTO note (uid,content,digest,title,contenttype,style,categoryId,categoryseq,createtime,modifytime,"
    "userdata,hash,noteflag,nameabbr) VALUES ('note1','<p>x</p>','dg','Ti',1,NULL,'cat1',0,"
    "'2020-01-02 03:04:05','2020-01-02 03:04:06',NULL,'h',0,'t')";
// This table, relation and metadata are filled without a uid, and the journal identifies their
// rows by number.
const char* const kTaggroupInsert = "INSERT INTO taggroup (startUid,endUid,flag,seq) VALUES ('tag1','tag2',NULL,5)";
const char* const kRelationInsert = "INSERT INTO relation (startUid,endUid,flag,seq) VALUES ('cat1','note1',1,0)";
const char* const kMetadataInsert =
    "INSERT INTO metadata (startUid,endUid,flag,data,createtime) VALUES ('tag1','note1',0,'dt','2021-05-06 07:08:09')";
const char* const kExtdataInsert =
    "INSERT INTO extdata (uid,name,src,dest,type,createtime,style) "
    "VALUES ('ext1','a.txt','note1','file:///a.txt',6,'2022-01-01 00:00:00',NULL)";

// One history row: tablename|uuid|type|left|right
QString row(const char* table, const char* uuid, int type, const QString& left, const QString& right)
{
    // Builds the same bar-separated form that Db::rows() returns, so expected and actual rows can
    // be compared as plain strings.
    return QStringList{QLatin1String(table), QLatin1String(uuid), QString::number(type), left, right}
        .join(QLatin1Char('|'));
}
// How rows() shows a column that is NULL: left on an insert, which has no old state, and right on
// a delete, which has no new one. A NULL inside a journalled value list is plain text instead.
const QString null = QStringLiteral("<null>");
}

// Each row gives a statement that prepares the table, the statement under test and the one journal
// row it must leave. Types 1, 2 and 3 are insert, update and delete. The expected texts are
// compared character by character, so spaces, column order and brackets all count.
void TestZTriggers::journalRow_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");

    // Used twice, as the new state of the insert and the old state of the delete. This table's
    // text starts with a space, unlike the others.
    const QString catValues = QStringLiteral(
        " (uid,parentUid,name,icon,[desc],seq,flag,passwd,noteNum,style,userdata,script,nameabbr) values "
        "('cat1','root1','O''Neil',':/i.png','d',3,1,NULL,7,'{}','ud','sc','on')");
    // The placeholder takes the name with its SQL quotes. An update lists all these columns, not
    // just the changed one, and leaves out the uid, which the journal keeps in its uuid column.
    const QString catAssign = QStringLiteral(
        "parentUid='root1',name=%1,icon=':/i.png',desc='d',seq=3,flag=1,passwd=NULL,noteNum=7,style='{}',"
        "userdata='ud',script='sc',nameabbr='on'");
    QTest::newRow("category insert") << QString() << kCategoryInsert
                                     << row("category", "cat1", 1, null, catValues);
    // Only the name differs between the sides: left has name='O''Neil', right has name='N2', and
    // the rest, such as seq=3, is repeated unchanged.
    QTest::newRow("category update") << kCategoryInsert << "UPDATE category SET name='N2' WHERE uid='cat1'"
                                     << row("category", "cat1", 2, catAssign.arg("'O''Neil'"), catAssign.arg("'N2'"));
    QTest::newRow("category delete") << kCategoryInsert << "DELETE FROM category WHERE uid='cat1'"
                                     << row("category", "cat1", 3, catValues, null);

    // The brackets around desc appear in the value lists but not in the assignments, here as in
    // the category texts.
    const QString tagAssign = QStringLiteral(
        "name=%1,desc='td',noteNum=2,flag=0,style='s',seq=4,icon='ic',userData='ud',script='sc',nameabbr='t'");
    QTest::newRow("tag insert") << QString() << kTagInsert
                                << row("tag", "tag1", 1, null,
                                       "(uid,name,[desc],noteNum,flag,style,seq,icon,userData,script,nameabbr) "
                                       "values ('tag1','T','td',2,0,'s',4,'ic','ud','sc','t')");
    QTest::newRow("tag update") << kTagInsert << "UPDATE tag SET name='T2' WHERE uid='tag1'"
                                << row("tag", "tag1", 2, tagAssign.arg("'T'"), tagAssign.arg("'T2'"));
    // The old values come without the uid, so it has to be taken from the uuid column; the
    // category delete above includes it in the list.
    QTest::newRow("tag delete") << kTagInsert << "DELETE FROM tag WHERE uid='tag1'"
                                << row("tag", "tag1", 3,
                                       "(name,[desc],noteNum,flag,style,seq,icon,userData,script,nameabbr) "
                                       "values ('T','td',2,0,'s',4,'ic','ud','sc','t')", null);

    // The placeholders are the title and ver. An update journals ver, while the insert and delete
    // texts leave it out.
    const QString noteAssign = QStringLiteral(
        "content='<p>x</p>',digest='dg',title=%1,contenttype=1,style=NULL,categoryId='cat1',categoryseq=0,"
        "createtime='2020-01-02 03:04:05',modifytime='2020-01-02 03:04:06',userdata=NULL,hash='h',noteflag=0,"
        "nameabbr='t',ver=%2");
    QTest::newRow("note insert") << QString() << kNoteInsert
                                 << row("note", "note1", 1, null,
                                        "(uid,content,digest,title,contenttype,style,categoryId,categoryseq,"
                                        "createtime,modifytime,userdata,hash,noteflag,nameabbr) values "
                                        "('note1','<p>x</p>','dg','Ti',1,NULL,'cat1',0,'2020-01-02 03:04:05',"
                                        "'2020-01-02 03:04:06',NULL,'h',0,'t')");
    // Changes two columns in one statement, and one journal row must show both: title 'Ti' with
    // ver=1 on the left, 'Ti2' with ver=2 on the right.
    QTest::newRow("note update") << kNoteInsert << "UPDATE note SET title='Ti2', ver=2 WHERE uid='note1'"
                                 << row("note", "note1", 2, noteAssign.arg("'Ti'", "1"), noteAssign.arg("'Ti2'", "2"));
    QTest::newRow("note delete") << kNoteInsert << "DELETE FROM note WHERE uid='note1'"
                                 << row("note", "note1", 3,
                                        "(content,digest,title,contenttype,style,categoryId,categoryseq,"
                                        "createtime,modifytime,userdata,hash,noteflag,nameabbr) values "
                                        "('<p>x</p>','dg','Ti',1,NULL,'cat1',0,'2020-01-02 03:04:05',"
                                        "'2020-01-02 03:04:06',NULL,'h',0,'t')", null);

    // The uuid is the row's number, 1 here because init() cleared the counters. The unset flag
    // must come out as NULL without quotes.
    QTest::newRow("taggroup insert") << QString() << kTaggroupInsert
                                     << row("taggroup", "1", 1, null,
                                            "(startUid,endUid,flag,seq) values ('tag1','tag2',NULL,5)");
    // No WHERE is needed, as the setup put a single row into the table.
    QTest::newRow("taggroup update") << kTaggroupInsert << "UPDATE taggroup SET seq=6"
                                     << row("taggroup", "1", 2, "startUid='tag1',endUid='tag2',flag=NULL,seq=5",
                                            "startUid='tag1',endUid='tag2',flag=NULL,seq=6");
    QTest::newRow("taggroup delete") << kTaggroupInsert << "DELETE FROM taggroup"
                                     << row("taggroup", "1", 3,
                                            "(startUid,endUid,flag,seq) values ('tag1','tag2',NULL,5)", null);

    QTest::newRow("relation insert") << QString() << kRelationInsert
                                     << row("relation", "1", 1, null,
                                            "(startUid,endUid,flag,seq) values ('cat1','note1',1,0)");
    // Only flag changes, from 1 to 2; the ids on both sides stay the same and still say which two
    // items are tied.
    QTest::newRow("relation update") << kRelationInsert << "UPDATE relation SET flag=2"
                                     << row("relation", "1", 2, "startUid='cat1',endUid='note1',flag=1,seq=0",
                                            "startUid='cat1',endUid='note1',flag=2,seq=0");
    QTest::newRow("relation delete") << kRelationInsert << "DELETE FROM relation"
                                     << row("relation", "1", 3,
                                            "(startUid,endUid,flag,seq) values ('cat1','note1',1,0)", null);

    // Only data is left open; createtime must appear unchanged on both sides of an update.
    const QString metaAssign = QStringLiteral(
        "startUid='tag1',endUid='note1',flag=0,data=%1,createtime='2021-05-06 07:08:09'");
    const QString metaValues = QStringLiteral(
        "(startUid,endUid,flag,data,createtime) values ('tag1','note1',0,'dt','2021-05-06 07:08:09')");
    QTest::newRow("metadata insert") << QString() << kMetadataInsert << row("metadata", "1", 1, null, metaValues);
    QTest::newRow("metadata update") << kMetadataInsert << "UPDATE metadata SET data='d2'"
                                     << row("metadata", "1", 2, metaAssign.arg("'dt'"), metaAssign.arg("'d2'"));
    QTest::newRow("metadata delete") << kMetadataInsert << "DELETE FROM metadata"
                                     << row("metadata", "1", 3, metaValues, null);

    // The text columns are quoted and the number 6 is not, so a replay would keep their types.
    const QString extAssign = QStringLiteral(
        "name=%1,src='note1',dest='file:///a.txt',type=6,createtime='2022-01-01 00:00:00',style=NULL");
    QTest::newRow("extdata insert") << QString() << kExtdataInsert
                                    << row("extdata", "ext1", 1, null,
                                           "(uid,name,src,dest,type,createtime,style) values ('ext1','a.txt',"
                                           "'note1','file:///a.txt',6,'2022-01-01 00:00:00',NULL)");
    QTest::newRow("extdata update") << kExtdataInsert << "UPDATE extdata SET name='b.txt' WHERE uid='ext1'"
                                    << row("extdata", "ext1", 2, extAssign.arg("'a.txt'"), extAssign.arg("'b.txt'"));
    QTest::newRow("extdata delete") << kExtdataInsert << "DELETE FROM extdata WHERE uid='ext1'"
                                    << row("extdata", "ext1", 3,
                                           "(name,src,dest,type,createtime,style) values ('a.txt','note1',"
                                           "'file:///a.txt',6,'2022-01-01 00:00:00',NULL)", null);
}

void TestZTriggers::journalRow()
{
    QFETCH(QString, setup);
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    // The setup is journalled too, so its entry is removed before the statement under test runs.
    // Insert rows have no setup and start from the empty journal that init() leaves.
    if (!setup.isEmpty()) {
        QVERIFY(m_db->exec(setup));
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM history")));
    }
    QVERIFY(m_db->exec(statement));
    // The whole journal is compared with a list of one, so a second entry from the same statement
    // would fail as well.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT tablename, uuid, type, left, right FROM history ORDER BY id")),
             QStringList{expected});
}

// For each of the three tables the statements insert, update and delete in that order, so the
// later ones have a row to work on. The setting row is removed again here, since init() does not
// clear that table.
void TestZTriggers::unjournalledTables()
{
    for (const char* sql : {"INSERT INTO setting (key, value) VALUES ('k', 'v')",
                            "UPDATE setting SET value = 'w' WHERE key = 'k'",
                            "DELETE FROM setting WHERE key = 'k'",
                            "INSERT INTO statdata (type, seq, uid, counter) VALUES (0, 0, 'u', 1)",
                            "UPDATE statdata SET counter = 2",
                            "DELETE FROM statdata",
                            "INSERT INTO userdata (key, value) VALUES ('k', 'v')",
                            "UPDATE userdata SET value = 'w'",
                            "DELETE FROM userdata"})
        QVERIFY2(m_db->exec(QLatin1String(sql)), sql);
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM history")).toInt(), 0);
}

void TestZTriggers::everyUpdatedRowIsJournalled()
{
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO tag (uid, name) VALUES ('a', 'x')")));
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO tag (uid, name) VALUES ('b', 'y')")));
    // The two inserts were journalled; only the update's entries should be left to compare.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM history")));
    // Setting a column to its current value still journals each row.
    QVERIFY(m_db->exec(QStringLiteral("UPDATE tag SET name = name")));
    // Comparing left with right yields 1 when both texts are equal, so a|2|1 reads as tag a, an
    // update, nothing changed.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT uuid, type, left = right FROM history ORDER BY id")),
             (QStringList{"a|2|1", "b|2|1"}));
}

// The insert gives no times, so createtime comes from the column's default in the database.
void TestZTriggers::databaseTimesAreUtc()
{
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO note (uid, title) VALUES ('n', 't')")));
    const QString created = m_db->value(QStringLiteral("SELECT createtime FROM note")).toString();
    QDateTime time = QDateTime::fromString(created, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(time.isValid(), qPrintable(created));
    // Parsing yields a local time. This relabels the same digits as UTC without converting them,
    // so they can be compared with the current UTC time.
    time.setTimeSpec(Qt::UTC);
    // Two minutes leave room for a slow run. A local time stored by mistake at UTC+2 would be 7200
    // seconds off and fail; on a machine that runs on UTC the two cannot be told apart.
    QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    // The journal holds the time the database filled in, so a replay keeps the original time and
    // does not take the time of the replay.
    QVERIFY(m_db->value(QStringLiteral("SELECT right FROM history")).toString().contains(created));
}

void TestZTriggers::dropAndRecreate()
{
    // Sorting by rowid gives the order in which the schema holds the triggers, so the list checks
    // their order as well as names and tables. Seven tables with three triggers each make 21.
    QCOMPARE(m_db->rows(QStringLiteral("SELECT name || ':' || tbl_name FROM sqlite_master WHERE type='trigger' "
                                       "ORDER BY rowid")),
             (QStringList{"on_category_update:category", "on_category_insert:category",
                          "on_category_delete:category", "on_extdata_delete:extdata", "on_extdata_update:extdata",
                          "on_metadata_delete:metadata", "on_metadata_insert:metadata",
                          "on_metadata_update:metadata", "on_relation_delete:relation",
                          "on_relation_insert:relation", "on_relation_update:relation",
                          "on_taggroup_insert:taggroup", "on_taggroup_update:taggroup", "on_tag_update:tag",
                          "on_taggroup_delete:taggroup", "on_tag_delete:tag", "on_note_delete:note",
                          "on_note_update:note", "on_extdata_insert:extdata", "on_note_insert:note",
                          "on_tag_insert:tag"}));

    // 0 means that the script opened and each of its statements succeeded; a missing resource
    // would give -1.
    QCOMPARE(runResource(QStringLiteral(":/delete_trigger.sql")), 0);
    QCOMPARE(triggerCount(), 0);
    // With the triggers gone, neither this insert nor the update below may reach the journal.
    QVERIFY(m_db->exec(QLatin1String(kCategoryInsert)));
    QVERIFY(m_db->exec(QStringLiteral("UPDATE category SET seq = 9")));
    QCOMPARE(m_db->value(QStringLiteral("SELECT count(*) FROM history")).toInt(), 0);

    QCOMPARE(runResource(QStringLiteral(":/create_trigger.sql")), 0);
    QCOMPARE(triggerCount(), 21);
    // The row was added while no trigger existed, yet its delete is journalled: the triggers work
    // on what the table holds now. It is the only entry, as the insert and the update left none.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM category")));
    QCOMPARE(m_db->rows(QStringLiteral("SELECT tablename, uuid, type FROM history")),
             QStringList{QStringLiteral("category|cat1|3")});

    // Running the statements again fails on every existing trigger and
    // changes nothing.
    QCOMPARE(runResource(QStringLiteral(":/create_trigger.sql")), 21);
    // Still 21, neither doubled nor lost, so a script that is run twice leaves the journalling in
    // place.
    QCOMPARE(triggerCount(), 21);
}

QTEST_GUILESS_MAIN(TestZTriggers)
#include "tst_ztriggers.moc"
