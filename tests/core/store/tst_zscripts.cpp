/*
 * Checks when a store runs a category or tag script, what the script may change, and how a running
 * one is stopped. The fixture gives each test a fresh store, while the session's script engine and
 * the script runner are shared, so a value put on the engine's global object stays visible to
 * later tests until it is removed. The usual path is to approve a script by its text, let the
 * store run it with the note as 'this' and the category or tag as argument, then read the outcome
 * from the note's name, the log or the database. The later tests also let timers fire while a
 * script is running, which is how a stop or an autosave reaches the store in the middle of an
 * operation.
 */
#include "notefixture.h"
#include "storewatch.h"
#include "zappsettings.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotesession.h"
#include "znotetag.h"
#include "zscriptrunner.h"

#include <QScriptEngine>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>

// Running category and tag scripts, and the approval they need first.
class TestZScripts : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() once, then init() and cleanup() around each test function and
    // around each row that a matching _data() function supplies. Every row therefore starts with a
    // fresh store.
    void initTestCase();
    void init();
    void cleanup();

    void applyScript_data();
    void applyScript();
    void noEngine();
    void approvalIsPerStoreAndKept();
    void pendingScripts();
    void callbackIntoStoreDoesNotHang();
    void endlessScriptStopped();
    void storeLoopStoppedSoon();
    void letThroughWriteOutlivesRollback_data();
    void letThroughWriteOutlivesRollback();

private:
    QTemporaryDir m_dir;
    // Raised by init() before every test or row, so no two fixtures share a path inside m_dir and
    // nothing written by one row is found by the next.
    int m_count = 0;
    NoteFixture* m_fx = nullptr;
};

void TestZScripts::initTestCase()
{
    QVERIFY(m_dir.isValid());
    StoreFixture::initApp(m_dir);
    // Checked once here because the tests below use the engine without a null check of their own.
    QVERIFY(ZNoteSession::getInstance()->getScriptEngine());
}

void TestZScripts::init()
{
    // The first run gets /Store1, the next /Store2. Every test can count on one category, Work,
    // holding one note named Note; the tests look both up by name through uid().
    m_fx = new NoteFixture(m_dir.path() + QStringLiteral("/Store%1").arg(++m_count),
                           QStringLiteral("scripts-check"));
    QVERIFY(m_fx->ok);
    QVERIFY(m_fx->addCategory(QStringLiteral("Work"), 0));
    QVERIFY(m_fx->addNote(QStringLiteral("Note"), QStringLiteral("Work"), 1));
}

void TestZScripts::cleanup()
{
    delete m_fx;
    // Cleared so that the member never points to a deleted fixture between tests.
    m_fx = nullptr;
}

// script, approved first, container ("category" or "tag") -> result, the
// note's name afterwards, a log line expected (empty: no WARN at all)
void TestZScripts::applyScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<QString>("container");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");

    // The name is built from both inputs, so one comparison proves that 'this' is the note and
    // that c is the container: Box gives "filed in Box", Label gives "filed in Label".
    const QString rename = QStringLiteral("(function(c){ this.name = 'filed in ' + c.name; })");
    QTest::newRow("function expression gets this and the category")
        << rename << true << "category" << true << "filed in Box" << "";
    QTest::newRow("function expression gets this and the tag")
        << rename << true << "tag" << true << "filed in Label" << "";
    // Evaluates without error but yields nothing to call, so the result is false and the note
    // keeps its name. The missing warning tells this case from a skipped, unapproved script.
    QTest::newRow("plain statement: no function, no log line")
        << "var plain = 1;" << true << "category" << false << "Note" << "";
    QTest::newRow("syntax error") << "(function(c) { this.name = ;" << true << "category" << false << "Note"
                                  << "";
    // The result says that the function was called, not that it finished. The assignment made
    // before the throw stays, so the note ends up as "half".
    QTest::newRow("thrown exception counts as a result")
        << "(function(c){ this.name = 'half'; throw new Error('boom'); })" << true << "category" << true
        << "half" << "";
    QTest::newRow("unapproved category script is skipped")
        << rename << false << "category" << false << "Note" << "unapproved script skipped, category: \"Box\"";
    QTest::newRow("unapproved tag script is skipped")
        << rename << false << "tag" << false << "Note" << "unapproved script skipped, tag: \"Label\"";
}

void TestZScripts::applyScript()
{
    QFETCH(QString, script);
    QFETCH(bool, approved);
    QFETCH(QString, container);
    QFETCH(bool, result);
    QFETCH(QString, name);
    QFETCH(QString, warning);

    ZNote* note = m_fx->store->loadNote(m_fx->uid(QStringLiteral("Note")));
    QVERIFY(note);
    // The containers live only in memory and have no row in the database. The store, a uid and a
    // name are all they are given, and the script reads just the name.
    ZNoteCategory category;
    category.setStore(m_fx->store);
    category.setUid(ZUid::create());
    category.setName(QStringLiteral("Box"));
    ZNoteTag tag;
    tag.setStore(m_fx->store);
    tag.setUid(ZUid::create());
    tag.setName(QStringLiteral("Label"));
    // Both branches are cast to QObject* because the conditional operator needs one common type,
    // and that is also the type applyScript() is handed here.
    QObject* arg = container == QLatin1String("tag") ? static_cast<QObject*>(&tag)
                                                      : static_cast<QObject*>(&category);
    if (approved)
        QVERIFY(m_fx->store->approveScript(script));

    // Capturing starts after the approval, so only lines logged from applyScript() onwards are
    // compared.
    StoreWatch::LogCapture log;
    QCOMPARE(m_fx->store->applyScript(script, note, 1, arg), result);
    QCOMPARE(note->getName(), name);
    QStringList warnings;
    for (const QString& line : qAsConst(log.lines)) {
        if (line.startsWith(QLatin1String("WARN")))
            warnings << line;
    }
    if (warning.isEmpty()) {
        QCOMPARE(warnings, QStringList());
    } else {
        // Exactly one warning is expected: a second one would mean that the skip was reported
        // twice or that something else went wrong as well.
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(warning), qPrintable(warnings.first()));
    }
}

void TestZScripts::noEngine()
{
    StoreWatch::LogCapture log;
    ZNote note;
    // The script is a valid function and the note exists, which leaves the null engine as the only
    // reason for the false result.
    QVERIFY(!ZNoteStore::runScript(nullptr, QStringLiteral("(function(){})"), &note, {}));
    QVERIFY(log.contains(QStringLiteral("WARN")));
    QVERIFY(log.contains(QStringLiteral(" scriptEngine  invalid")));
}

void TestZScripts::approvalIsPerStoreAndKept()
{
    const QString script = QStringLiteral("(function(c){ this.name = 'x'; })");
    // A second store, open at the same time, shows that an approval given in one does not reach
    // the other. Its path reuses m_count, which is already unique to this test.
    NoteFixture other(m_dir.path() + QStringLiteral("/Other%1").arg(m_count), QStringLiteral("scripts-other"));
    QVERIFY(other.ok);
    QVERIFY(!m_fx->store->isScriptApproved(script));
    QVERIFY(m_fx->store->approveScript(script));
    QVERIFY(m_fx->store->approveScript(script)); // twice is harmless
    QVERIFY(m_fx->store->isScriptApproved(script));
    QVERIFY(!m_fx->store->isScriptApproved(script + QLatin1Char(' '))); // exact text only
    QVERIFY(!other.store->isScriptApproved(script));
    // An empty script cannot be approved, so the call reports failure instead of storing a record
    // for it.
    QVERIFY(!m_fx->store->approveScript(QString()));

    // Kept outside the store, under its root id, as one digest per script.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ApprovedScripts"));
    const QStringList digests = settings.value(m_fx->store->getSetting(QStringLiteral("root_id"))).toStringList();
    // The script was approved twice above, yet there is one entry: approving a known script adds
    // no duplicate. The entry is 64 characters long and holds none of the script's text.
    QCOMPARE(digests.size(), 1);
    QCOMPARE(digests.first().size(), 64);
    QVERIFY(!digests.first().contains(QLatin1String("this.name")));

    // The record survives reopening the store.
    QVERIFY(m_fx->store->closeDb());
    QVERIFY(m_fx->store->initDb(m_fx->file));
    QVERIFY(m_fx->store->isScriptApproved(script));
}

void TestZScripts::pendingScripts()
{
    // Script a is used by two categories but is expected once in the result, since the list is by
    // script text and not by container. With b and the tag's t that makes three pending scripts
    // from four containers.
    const QString a = QStringLiteral("(function(c){ this.name = 'a'; })");
    const QString b = QStringLiteral("(function(c){ this.name = 'b'; })");
    const QString t = QStringLiteral("(function(c){ this.name = 't'; })");
    QVERIFY(m_fx->addCategory(QStringLiteral("A1"), 0, a));
    QVERIFY(m_fx->addCategory(QStringLiteral("A2"), 0, a));
    QVERIFY(m_fx->addCategory(QStringLiteral("B"), 0, b));
    // The tag is written straight into the table, bypassing the store's own operations, and
    // pendingScripts() must still find its script.
    QSqlQuery insertTag(m_fx->db->db());
    insertTag.prepare(QStringLiteral("INSERT INTO tag (uid, name, script) VALUES (:uid, 'T', :script)"));
    insertTag.bindValue(QStringLiteral(":uid"), ZUid::create());
    insertTag.bindValue(QStringLiteral(":script"), t);
    QVERIFY(insertTag.exec());
    QStringList pending = m_fx->store->pendingScripts();
    // Both lists are sorted before comparing because the order of pending scripts is not part of
    // what is checked.
    pending.sort();
    QStringList expected{a, b, t};
    expected.sort();
    QCOMPARE(pending, expected);

    QVERIFY(m_fx->store->approveScript(a));
    pending = m_fx->store->pendingScripts();
    pending.sort();
    expected.removeAll(a);
    QCOMPARE(pending, expected);

    // A category script that arrived from elsewhere does not run when a
    // note is filed, until it is approved.
    ZNote* note = m_fx->store->loadNote(m_fx->uid(QStringLiteral("Note")));
    // Filing succeeds even though the script is skipped: a missing approval holds back the script,
    // not the operation it belongs to.
    QVERIFY(m_fx->store->addNote2Category(note, m_fx->store->loadCategory(m_fx->uid(QStringLiteral("B")))));
    QCOMPARE(note->getName(), QStringLiteral("Note"));
    QVERIFY(m_fx->store->approveScript(b));
    // The note is already in B, but filing it again runs the script again. This time it is
    // approved, so the name changes from "Note" to "b".
    QVERIFY(m_fx->store->addNote2Category(note, m_fx->store->loadCategory(m_fx->uid(QStringLiteral("B")))));
    QCOMPARE(note->getName(), QStringLiteral("b"));
}

// A script run from a slot of a signal the store emits while it holds its
// lock calls back into operations that take the lock.
void TestZScripts::callbackIntoStoreDoesNotHang()
{
    ZNoteStore* store = m_fx->store;
    QVERIFY(m_fx->addNote(QStringLiteral("Other"), QStringLiteral("Work"), 2));
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    // The script reaches the store through this global. newQObject() leaves ownership with C++ by
    // default, so the engine does not delete the store.
    engine->globalObject().setProperty(QStringLiteral("scriptsTestStore"), engine->newQObject(store));
    // Both calls go back into the store while the outer moveNoteBefore() is still in progress. One
    // writes a setting, the other moves a note, and each leaves a trace that is checked at the
    // end.
    const QString script = QStringLiteral(
        "(function(c){ scriptsTestStore.setSetting('script_visit', c.name); "
        "scriptsTestStore.moveNote2Top(this); })");
    QVERIFY(store->approveScript(script));

    ZNote* note = store->loadNote(m_fx->uid(QStringLiteral("Note")));
    bool ran = false;
    // The slot runs directly inside the emit, on the same thread and at the point where the store
    // holds its lock. A lock that the same thread cannot take again would hang here.
    connect(store, &ZNoteStore::categoryChanged, this, [&](ZNoteStore*, ZNoteCategory* category) {
        ran = store->applyScript(script, note, 1, static_cast<QObject*>(category));
    });
    QVERIFY(store->moveNoteBefore(note, store->loadNote(m_fx->uid(QStringLiteral("Other")))));
    // The slot captures local variables by reference, so it must not outlive this function.
    disconnect(store, &ZNoteStore::categoryChanged, this, nullptr);
    // Setting an invalid QScriptValue removes the property, so no later script can reach this
    // store once cleanup() has deleted it.
    engine->globalObject().setProperty(QStringLiteral("scriptsTestStore"), QScriptValue());

    QVERIFY(ran);
    QCOMPARE(store->getSetting(QStringLiteral("script_visit")), QStringLiteral("Work"));
    // The script's move to the top decides the final place: the note started with 1 and ends with
    // 0.
    QCOMPARE(note->getSeq(), 0);
}


// A category, tag or template script that never ends can be stopped from the
// event loop (the engine lets events through) and does not count as run.
void TestZScripts::endlessScriptStopped()
{
    // Bounded, so that a fault fails the test instead of hanging it.
    const QString script = QStringLiteral(
        "(function(c){ var end = Date.now() + 20000; while (Date.now() < end) {} this.name = 'ran'; })");
    QVERIFY(m_fx->store->approveScript(script));
    ZNote* note = m_fx->store->loadNote(m_fx->uid(QStringLiteral("Note")));
    QVERIFY(note);
    ZNoteCategory category;
    category.setStore(m_fx->store);
    category.setUid(ZUid::create());
    category.setName(QStringLiteral("Box"));

    ZScriptRunner* runner = ZScriptRunner::instance();
    // The timer can only fire if events are processed while the script is looping. After 100 ms it
    // asks for the stop, long before the script's own limit of 20 seconds.
    QTimer::singleShot(100, runner, &ZScriptRunner::stop);
    QVERIFY(!m_fx->store->applyScript(script, note, 1, static_cast<QObject*>(&category)));
    QVERIFY(runner->wasStopped());
    // The name is assigned after the loop, so an unchanged name shows that the script was cut off
    // inside it and did not run to its end.
    QCOMPARE(note->getName(), QStringLiteral("Note"));

    // The engine runs the next script as usual.
    const QString rename = QStringLiteral("(function(c){ this.name = 'after'; })");
    QVERIFY(m_fx->store->approveScript(rename));
    // The earlier stop must not carry over: a new run starts unstopped, although runner and engine
    // are the same objects.
    QVERIFY(m_fx->store->applyScript(rename, note, 1, static_cast<QObject*>(&category)));
    QCOMPARE(note->getName(), QStringLiteral("after"));
}

// A script whose loop calls the store (copying and saving notes) lets events
// through by the clock, not by its count of steps: a stop asked from the
// event loop ends it within a few of its turns.
void TestZScripts::storeLoopStoppedSoon()
{
    ZNoteStore* store = m_fx->store;
    ZNote* note = store->loadNote(m_fx->uid(QStringLiteral("Note")));
    ZNoteCategory* work = store->loadCategory(m_fx->uid(QStringLiteral("Work")));
    QVERIFY(note && work);
    // A body big enough that every turn takes its while.
    QString body;
    for (int i = 0; body.size() < 300000; ++i)
        body += QStringLiteral("<p>line %1 of a long note</p>").arg(i);
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    // A QScriptValue refers to the engine's object instead of copying it, so properties set here
    // are seen by the script.
    QScriptValue global = engine->globalObject();
    global.setProperty(QStringLiteral("loopStore"), engine->newQObject(store));
    global.setProperty(QStringLiteral("loopNote"), engine->newQObject(note));
    global.setProperty(QStringLiteral("loopCategory"), engine->newQObject(work));
    global.setProperty(QStringLiteral("loopBody"), body);

    ZScriptRunner* runner = ZScriptRunner::instance();
    // With a delay of 0 the stop is due as soon as events are first let through, so the number of
    // finished turns shows how long that took.
    QTimer::singleShot(0, runner, &ZScriptRunner::stop);
    // Far fewer steps than the engine counts before it first lets events
    // through of its own.
    runner->evaluate(engine, QStringLiteral("turns = 0; for (var i = 0; i < 40; ++i) { "
                                            "loopStore.copyNote(loopNote, loopCategory); "
                                            "loopNote.setContent(loopBody + i); loopNote.saveNote(true); "
                                            "turns = i + 1; }"));
    // The script sets this as the last step of each turn, so it counts whole turns. A loop that
    // was never stopped would leave 40.
    const int turns = global.property(QStringLiteral("turns")).toInt32();
    // Removed before the checks, because a failing QVERIFY returns at once and would leave the
    // shared engine with wrappers of objects from this test's store.
    for (const char* name : {"loopStore", "loopNote", "loopCategory", "loopBody"})
        global.setProperty(QLatin1String(name), QScriptValue());
    QVERIFY(runner->wasStopped());
    QVERIFY2(turns < 40, qPrintable(QString::number(turns)));
}

// What an event let through while a category script runs writes (an
// autosave from a timer) is not part of the operation the script belongs
// to: the operation rolled back does not take that write with it.
void TestZScripts::letThroughWriteOutlivesRollback_data()
{
    QTest::addColumn<QString>("road");
    // "file" goes through addNote2Category() and "place" through insertCategory(). Both run the
    // script of Work and then fail, so the same rollback is checked on two paths.
    QTest::newRow("a note filed into the category") << "file";
    QTest::newRow("a category made under it") << "place";
}

void TestZScripts::letThroughWriteOutlivesRollback()
{
    QFETCH(QString, road);
    ZNoteStore* store = m_fx->store;
    QVERIFY(m_fx->addCategory(QStringLiteral("Inbox"), 0));
    QVERIFY(m_fx->addNote(QStringLiteral("Filed"), QStringLiteral("Inbox"), 1));
    QVERIFY(m_fx->addNote(QStringLiteral("Edited"), QStringLiteral("Inbox"), 2));
    // The script runs until the autosave was made (bounded).
    const QString script = QStringLiteral(
        "(function(c){ var end = Date.now() + 10000; while (!autosaved && Date.now() < end) {} })");
    // The script is set by SQL, inside a quoted literal, so its text must not contain a single
    // quote. This has to happen before the trigger below exists, which would refuse this update
    // too.
    QVERIFY(m_fx->db->exec(QStringLiteral("UPDATE category SET script = '%1' WHERE uid = '%2'")
                               .arg(script, m_fx->uid(QStringLiteral("Work")))));
    QVERIFY(store->approveScript(script));
    // Reloads the store so that its category objects pick up the script just written to the table;
    // the comparison of getScript() further down confirms it.
    store->loadDb();
    ZNoteCategory* work = store->loadCategory(m_fx->uid(QStringLiteral("Work")));
    ZNote* filed = store->loadNote(m_fx->uid(QStringLiteral("Filed")));
    ZNote* edited = store->loadNote(m_fx->uid(QStringLiteral("Edited")));
    QVERIFY(work && filed && edited);
    QCOMPARE(work->getScript(), script);

    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    // Must exist before the script runs, since reading an undeclared name in its loop condition
    // would throw instead of waiting.
    engine->globalObject().setProperty(QStringLiteral("autosaved"), false);
    bool saved = false;
    // Fires while the script is waiting. The flag is set after the save, so the script, and with
    // it the failing operation, goes on only once the write has been made.
    QTimer::singleShot(0, this, [&]() {
        edited->setName(QStringLiteral("autosaved title"));
        saved = edited->saveNote(false);
        engine->globalObject().setProperty(QStringLiteral("autosaved"), true);
    });
    // The operation fails after its script: its category rows are refused.
    QVERIFY(m_fx->db->exec(QStringLiteral(
        "CREATE TRIGGER test_refused BEFORE UPDATE ON category BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    if (road == QLatin1String("file")) {
        QVERIFY(!store->addNote2Category(filed, work));
    } else {
        auto* child = new ZNoteCategory;
        child->setName(QStringLiteral("Child"));
        QVERIFY(!store->insertCategory(child, work));
        // After the failed insert the child still belongs to the caller.
        delete child;
    }
    // Covers a timer that has not fired yet by running the event loop until it does. The slot
    // holds references to locals, so it should have run before the function ends.
    QTRY_VERIFY(saved);
    QVERIFY(m_fx->db->exec(QStringLiteral("DROP TRIGGER test_refused")));
    engine->globalObject().setProperty(QStringLiteral("autosaved"), QScriptValue());

    // Read from the table, not from the note object, which would show the new title even if its
    // row had been rolled back.
    QSqlQuery row(m_fx->db->db());
    QVERIFY(row.exec(QStringLiteral("SELECT title FROM note WHERE uid = '%1'").arg(edited->getUid())));
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toString(), QStringLiteral("autosaved title"));
}

// Sets up a QCoreApplication, which supplies the event loop for the timers without needing a
// display.
QTEST_GUILESS_MAIN(TestZScripts)
#include "tst_zscripts.moc"
