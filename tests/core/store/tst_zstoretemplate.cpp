#include "storefixture.h"
#include "znotetag.h"
#include "ztagitem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using StoreFixture::Db;

// A store made from a template: its data lines are added to the new store,
// with "root_id" standing for the new root id; lines that are anything but
// an INSERT into one of the store's tables are refused.
class TestZStoreTemplate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void templateLines();
    void templateScriptsCountAsApproved();
    void shippedTemplates_data();
    void shippedTemplates();
    void topTagsOfReopenedStore_data();
    void topTagsOfReopenedStore();

private:
    QTemporaryDir m_dir;
};

void TestZStoreTemplate::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
}

void TestZStoreTemplate::templateLines()
{
    const QString templateFile = m_dir.path() + QStringLiteral("/data.sql");
    {
        QFile file(templateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "INSERT INTO [category] ([uid], [parentUid], [name], [seq], [flag]) VALUES "
            "('aaaaaa-0000-0000-0000-000000000001', 'root_id', 'Work of root_id', 2, 0);\r\n"
            "\r\n"
            "x\r\n"
            "   ;   \r\n"
            "  insert or replace into setting (key, value) values ('znote_icon', ':/custom/n.png')  \r\n"
            "INSERT INTO note (uid, title, categoryId) VALUES ('n1', 'It''s here', 'root_id')\r\n"
            "DELETE FROM setting\r\n"
            "UPDATE setting SET value = 'x'\r\n"
            "DROP TABLE note\r\n"
            "INSERT INTO sqlite_master VALUES ('table', 'x', 'x', 0, '')\r\n"
            "INSERT INTO notes (uid) VALUES ('n2')\r\n"
            "PRAGMA writable_schema = 1\r\n"
            "INSERT INTO tag (uid, name) VALUES ('t1', 'a'); DROP TABLE tag\r\n");
    }

    const QString storeFile = m_dir.path() + QStringLiteral("/FromTemplate/index.zns");
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/FromTemplate")));
    QString rootId;
    {
        ZNoteStore store;
        QVERIFY(StoreFixture::createStore(store, storeFile, templateFile));
        rootId = store.getSetting(QStringLiteral("root_id"));
    }
    QCOMPARE(rootId.length(), 34);

    Db db(storeFile);
    // Every "root_id" of a line is the new root id.
    QCOMPARE(db.rows(QStringLiteral("SELECT parentUid, name, seq FROM category WHERE uid LIKE 'aaaaaa-%'")),
             QStringList{rootId + QStringLiteral("|Work of ") + rootId + QStringLiteral("|2")});
    QCOMPARE(db.rows(QStringLiteral("SELECT title, categoryId FROM note")),
             QStringList{QStringLiteral("It's here|") + rootId});
    QCOMPARE(db.value(QStringLiteral("SELECT value FROM setting WHERE key='znote_icon'")).toString(),
             QStringLiteral(":/custom/n.png"));

    // Refused lines changed nothing.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM setting")).toInt(), 18);
    QCOMPARE(db.value(QStringLiteral("SELECT value FROM setting WHERE key='store_ver'")).toString(),
             QStringLiteral("1"));
    QCOMPARE(db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name IN "
                                    "('note', 'tag', 'x', 'notes') ORDER BY name")),
             (QStringList{"note", "tag"}));
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM tag")).toInt(), 0);
    QCOMPARE(db.value(QStringLiteral("PRAGMA writable_schema")).toInt(), 0);

    // The favourite category and the template's rows are not journalled.
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM category")).toInt(), 2);
    QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM history")).toInt(), 0);
}

void TestZStoreTemplate::templateScriptsCountAsApproved()
{
    const QString templateFile = m_dir.path() + QStringLiteral("/scripted.sql");
    {
        QFile file(templateFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("INSERT INTO [category] ([uid], [parentUid], [name], [seq], [flag], [script]) VALUES "
                   "('aaaaaa-0000-0000-0000-000000000002', 'root_id', 'Scripted', 1, 0, "
                   "'(function(c){ this.setName(\"x\"); })');\r\n");
    }
    const QString storeFile = m_dir.path() + QStringLiteral("/Scripted/index.zns");
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/Scripted")));
    ZNoteStore store;
    QVERIFY(StoreFixture::createStore(store, storeFile, templateFile));
    QVERIFY(store.pendingScripts().isEmpty());
    QVERIFY(store.isScriptApproved(QStringLiteral("(function(c){ this.setName(\"x\"); })")));

    // A store made without a template approves nothing by itself.
    ZNoteStore plain;
    const QString plainFile = m_dir.path() + QStringLiteral("/Plain/index.zns");
    QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/Plain")));
    QVERIFY(StoreFixture::createStore(plain, plainFile));
    Db db(plainFile);
    QVERIFY(db.exec(QStringLiteral("UPDATE category SET script = 'synced()'")));
    QCOMPARE(plain.pendingScripts(), QStringList{QStringLiteral("synced()")});
}

void TestZStoreTemplate::shippedTemplates_data()
{
    QTest::addColumn<QString>("dataFile");
    const QString root = QStringLiteral(TOLVARNOTE_SOURCE_DIR "/resources/StoreTemplates");
    QVERIFY(QFileInfo(root).isDir());
    QDirIterator it(root, {QStringLiteral("data*.sql")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QTest::newRow(qPrintable(QDir(root).relativeFilePath(file))) << file;
    }
}

// Every row a shipped template adds hangs in the new store's trees: each
// category below the root or another category, each tag on top or below
// another tag, so the category tree and the tag tree show them all, also
// once the store is opened again.
void TestZStoreTemplate::shippedTemplates()
{
    QFETCH(QString, dataFile);
    const QString folder = m_dir.path() + QStringLiteral("/shipped/") + QString::number(qHash(dataFile));
    QVERIFY(QDir().mkpath(folder));
    QString rootId;
    {
        ZNoteStore made;
        QVERIFY(StoreFixture::createStore(made, folder + QStringLiteral("/index.zns"), dataFile));
        rootId = made.getSetting(QStringLiteral("root_id"));
    }
    QCOMPARE(rootId.length(), 34);
    // The next start: a store object of its own on the file.
    ZNoteStore store;
    QVERIFY(store.initDb(folder + QStringLiteral("/index.zns")));
    QVERIFY(store.loadDb());

    Db db(folder + QStringLiteral("/index.zns"), QStringLiteral("shipped"));
    QCOMPARE(db.rows(QStringLiteral("SELECT name FROM category WHERE parentUid NOT IN (SELECT uid FROM category) "
                                    "AND parentUid <> '%1'")
                         .arg(rootId)),
             QStringList());
    QCOMPARE(db.rows(QStringLiteral("SELECT startUid FROM taggroup WHERE startUid NOT IN (SELECT uid FROM tag)")),
             QStringList());
    QCOMPARE(db.rows(QStringLiteral("SELECT endUid FROM taggroup WHERE endUid NOT IN (SELECT uid FROM tag)")),
             QStringList());

    // The tag tree, walked as its view walks it: the top-level tags below
    // the root tag, then each tag's children.
    QStringList shown;
    QList<ZNoteTag*> level = store.fetchTopTags();
    for (ZNoteTag* tag : qAsConst(level))
        shown << tag->getName();
    for (int depth = 0; depth < 8 && !level.isEmpty(); ++depth) {
        QList<ZNoteTag*> next;
        for (ZNoteTag* tag : qAsConst(level)) {
            for (ZNoteTag* child : store.fetchSubTags(tag->getUid())) {
                shown << child->getName();
                next << child;
            }
        }
        level = next;
    }
    shown.sort();
    QStringList all = db.rows(QStringLiteral("SELECT name FROM tag"));
    all.sort();
    QCOMPARE(shown, all);
    if (dataFile.contains(QLatin1String("/personal/")))
        QCOMPARE(all, (QStringList{"Important", "To Do"}));
}

void TestZStoreTemplate::topTagsOfReopenedStore_data()
{
    QTest::addColumn<QString>("links"); // "parent>child" lines; "root" is the store's root id
    QTest::addColumn<QStringList>("tops");
    QTest::newRow("no links") << QString() << QStringList{"A", "B", "C"};
    // Stores made from the personal template before it changed link its
    // tags to the root id.
    QTest::newRow("linked to the root id") << "root>A\nroot>B" << QStringList{"A", "B", "C"};
    QTest::newRow("below another tag") << "A>B" << QStringList{"A", "C"};
    QTest::newRow("below another tag and the root id") << "root>A\nroot>B\nA>B" << QStringList{"A", "C"};
    QTest::newRow("below a tag below the root id") << "root>A\nA>B\nB>C" << QStringList{"A"};
}

// The tags on top of the tag tree of a store opened again, as the tag view
// hangs them below the store's root tag.
void TestZStoreTemplate::topTagsOfReopenedStore()
{
    QFETCH(QString, links);
    QFETCH(QStringList, tops);
    const QString folder = m_dir.path() + QStringLiteral("/tops/") + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/index.zns");
    const QString templateFile = folder + QStringLiteral("/data.sql");
    {
        QFile data(templateFile);
        QVERIFY(data.open(QIODevice::WriteOnly));
        QByteArray lines;
        int seq = 0;
        for (const char* name : {"A", "B", "C"}) {
            lines += QByteArray("INSERT INTO [tag] ([uid], [name], [noteNum], [flag], [seq]) VALUES ('tag-") + name
                     + "', '" + name + "', 0, 0, " + QByteArray::number(++seq) + ")\n";
        }
        for (const QString& link : links.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList ends = link.split(QLatin1Char('>'));
            const auto uid = [](const QString& end) {
                return end == QLatin1String("root") ? QStringLiteral("root_id") : QStringLiteral("tag-") + end;
            };
            lines += QStringLiteral("INSERT INTO [taggroup] ([startUid], [endUid], [flag], [seq]) VALUES ('%1', '%2', 0, 1)\n")
                         .arg(uid(ends.value(0)), uid(ends.value(1)))
                         .toUtf8();
        }
        QVERIFY(data.write(lines) == lines.size());
    }
    {
        ZNoteStore made;
        QVERIFY(StoreFixture::createStore(made, file, templateFile));
    }
    ZNoteStore store;
    QVERIFY(store.initDb(file));
    QVERIFY(store.loadDb());
    QVERIFY(store.initTagTree());
    QStringList shown;
    for (ZNoteTag* tag : store.fetchTopTags())
        shown << tag->getName();
    shown.sort();
    QCOMPARE(shown, tops);
    QStringList hung;
    for (uint i = 0; i < store.getRootTagItem()->getChildNum(); ++i)
        hung << store.getRootTagItem()->getChild(i)->getTag()->getName();
    hung.sort();
    QCOMPARE(hung, tops);
}

QTEST_GUILESS_MAIN(TestZStoreTemplate)
#include "tst_zstoretemplate.moc"
