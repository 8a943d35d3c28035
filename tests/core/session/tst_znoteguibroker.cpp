/*
 * Checks that a broker passes each GUI operation on to whichever window its target points at, and
 * that it gives fixed answers while target is null. A table maps operation names to lambdas that
 * call through a ZNoteGui pointer and turn the answer into text, so one data-driven test can run
 * the same call against a bare window, the broker alone and the broker with a recording window.
 * Rows of expected text are matched to lambdas by name. The broker is a single shared instance, so
 * target has to be null again before the next test starts.
 */
#include "zcommandparam.h"
#include "znote.h"
#include "znotegui.h"
#include "znoteguibroker.h"
#include "ztabmetadata.h"

#include <QIcon>
#include <QtTest>

#include <functional>

namespace {

// Distinct non-null addresses the fake window hands out; never dereferenced.
template <typename T>
T* sentinel()
{
    // A static inside a template exists once per T, so the pointers handed out for different types
    // have different addresses. It needs no constructed T, which keeps the tests free of real
    // status bars and stores.
    static char storage;
    return reinterpret_cast<T*>(&storage);
}

// A window that records the name and arguments of every call and answers 5,
// a non-null pointer or a list of two things.
class RecordingWindow : public ZNoteGui
{
public:
    // One entry per call, in call order: the method name, then the arguments that can be told
    // apart as text, separated by spaces. The windowCall column must match this format character
    // for character.
    QStringList calls;
    // Keeps the last list received, so a test can look at its contents; the entry in calls only
    // says that a list arrived.
    QList<ZNote*> pooledList;

    // Pointers the table passes as null are left unnamed and out of the record, here and in the
    // similar methods below. Reading a name from them would crash.
    void addMainMenu(QMenu*) override { calls << "addMainMenu"; }
    void registExtensionMenu(ZCommandParam* p) override { calls << "registExtensionMenu " + p->getName(); }
    void registEditorMenu(ZCommandParam* p) override { calls << "registEditorMenu " + p->getName(); }
    void registZThingSelectedListener(const QString& id, const QString& type) override { calls << "registZThingSelectedListener " + id + " " + type; }
    void registZThingContextMenu(const QString& type, ZCommandParam* c) override { calls << "registZThingContextMenu " + type + " " + c->getName(); }
    void registCloudStorage(const QString& id, const QString& provider) override { calls << "registCloudStorage " + id + " " + provider; }
    // The answer 5 differs from both 0 and -1, so a test can tell the window's own answer from a
    // default of the interface or the broker.
    int addCustomToolButton(ZCommandParam* c) override { calls << "addCustomToolButton " + c->getName(); return 5; }
    void addToolAction(QAction*) override { calls << "addToolAction"; }
    int addTab2Left(ZTabMetaData* m) override { calls << "addTab2Left " + m->getName(); return 5; }
    int addTab2Center(ZTabMetaData* m) override { calls << "addTab2Center " + m->getName(); return 5; }
    int addTab2Right(ZTabMetaData* m) override { calls << "addTab2Right " + m->getName(); return 5; }
    int addWidget2Right(ZTabMetaData* m) override { calls << "addWidget2Right " + m->getName(); return 5; }
    int removeWidget2Right(const QString& id) override { calls << "removeWidget2Right " + id; return 5; }
    QStatusBar* getStatusBar() override { calls << "getStatusBar"; return sentinel<QStatusBar>(); }
    void addStatusWidget(QWidget*) override { calls << "addStatusWidget"; }
    int runScript(const QString& s) override { calls << "runScript " + s; return 5; }
    int runScriptFile(const QString& s) override { calls << "runScriptFile " + s; return 5; }
    int openCenterTab(ZThing* t, const QString& para) override { calls << "openCenterTab " + t->getName() + " " + para; return 5; }
    int switchCenterTab(ZThing* t) override { calls << "switchCenterTab " + t->getName(); return 5; }
    int openRightPanel(const QString& title) override { calls << "openRightPanel " + title; return 5; }
    int pasteText(const QString& text) override { calls << "pasteText " + text; return 5; }
    // Only the node text is recorded; the icon and the panel are ignored, so a row for this call
    // says nothing about them.
    int addSettingPanel(const QString& node, const QIcon&, ZSettingPanel*) override { calls << "addSettingPanel " + node; return 5; }
    ZNoteStore* loadNoteStore(const QString& file) override { calls << "loadNoteStore " + file; return sentinel<ZNoteStore>(); }
    void closeNoteStore(ZNoteStore*) override { calls << "closeNoteStore"; }
    void preChangeStore(ZNoteStore*) override { calls << "preChangeStore"; }
    void thumbnailNoteStore(ZNoteStore*) override { calls << "thumbnailNoteStore"; }
    ZNoteCategory* getCurrCategory() override { calls << "getCurrCategory"; return sentinel<ZNoteCategory>(); }
    ZNote* getCurrNote() override { calls << "getCurrNote"; return sentinel<ZNote>(); }
    ZNoteTag* getCurrTag() override { calls << "getCurrTag"; return sentinel<ZNoteTag>(); }
    void add2PoolList(ZThing* t) override { calls << "add2PoolList " + t->getName(); }
    void add2PoolList(QList<ZNote*> list) override
    {
        // The extra word keeps this overload apart from the one above, which writes the thing's
        // name in the same place.
        calls << "add2PoolList list";
        pooledList = list;
    }
    void clearPoolList() override { calls << "clearPoolList"; }
    // Two null entries are enough because the list is only counted, never read: the answer becomes
    // "list:2", against "list:0" for an empty one.
    QList<ZThing*> getPoolList() override { calls << "getPoolList"; return {nullptr, nullptr}; }
    void changeGuiStyle(const QString& style) override { calls << "changeGuiStyle " + style; }
    int onMessage(const QString& msg, const QMap<QString, QVariant>& params) override
    {
        // Writing out the value under "k" proves that the map arrived too. With {"k": "v"} the
        // entry is "onMessage hello v"; an empty map would leave nothing after the last space and
        // the comparison would fail.
        calls << "onMessage " + msg + " " + params.value("k").toString();
        return 5;
    }
};

// A window that overrides nothing.
class BareWindow : public ZNoteGui
{
};

// Arguments for the table's calls. The names set here reappear in the expected window calls, such
// as "registEditorMenu cmd" or "addTab2Left tab", so changing one means changing those rows as
// well.
struct Fixture
{
    Fixture()
    {
        command.setName("cmd");
        meta.setName("tab");
        thing.setName("thing");
    }
    ZCommandParam command;
    ZTabMetaData meta;
    // A ZCommandParam serves wherever a ZThing pointer is wanted. Its name differs from that of
    // command, so a record shows which of the two was passed.
    ZCommandParam thing;
    ZNote note;
};

// These overloads turn answers of different types into text, so a single QString column can hold
// any of them. The prefix keeps the kinds apart: 5 becomes "int:5", a null pointer "ptr:null".
QString answer(int value) { return "int:" + QString::number(value); }
template <typename T>
QString answer(T* value) { return value ? "ptr:set" : "ptr:null"; }
QString answer(const QList<ZThing*>& list) { return "list:" + QString::number(list.size()); }

using Call = std::function<QString(ZNoteGui*, Fixture&)>;

// Every operation, called with the fixture's arguments; the answer as text.
const QMap<QString, Call>& operations()
{
    // Built once, on the first call, then shared by all rows. The lambdas capture nothing and get
    // their objects as parameters, so no state carries over between rows. A key repeated here
    // would not add an entry, which the size check in everyOperationInTable would notice.
    static const QMap<QString, Call> ops = {
        {"addMainMenu", [](ZNoteGui* g, Fixture&) { g->addMainMenu(nullptr); return QString("void"); }},
        {"registExtensionMenu", [](ZNoteGui* g, Fixture& f) { g->registExtensionMenu(&f.command); return QString("void"); }},
        {"registEditorMenu", [](ZNoteGui* g, Fixture& f) { g->registEditorMenu(&f.command); return QString("void"); }},
        {"registZThingSelectedListener", [](ZNoteGui* g, Fixture&) { g->registZThingSelectedListener("ext", "ZNote"); return QString("void"); }},
        {"registZThingContextMenu", [](ZNoteGui* g, Fixture& f) { g->registZThingContextMenu("ZNote", &f.command); return QString("void"); }},
        {"registCloudStorage", [](ZNoteGui* g, Fixture&) { g->registCloudStorage("ext", "box"); return QString("void"); }},
        {"addCustomToolButton", [](ZNoteGui* g, Fixture& f) { return answer(g->addCustomToolButton(&f.command)); }},
        {"addToolAction", [](ZNoteGui* g, Fixture&) { g->addToolAction(nullptr); return QString("void"); }},
        {"addTab2Left", [](ZNoteGui* g, Fixture& f) { return answer(g->addTab2Left(&f.meta)); }},
        {"addTab2Center", [](ZNoteGui* g, Fixture& f) { return answer(g->addTab2Center(&f.meta)); }},
        {"addTab2Right", [](ZNoteGui* g, Fixture& f) { return answer(g->addTab2Right(&f.meta)); }},
        {"addWidget2Right", [](ZNoteGui* g, Fixture& f) { return answer(g->addWidget2Right(&f.meta)); }},
        {"removeWidget2Right", [](ZNoteGui* g, Fixture&) { return answer(g->removeWidget2Right("panel")); }},
        {"getStatusBar", [](ZNoteGui* g, Fixture&) { return answer(g->getStatusBar()); }},
        {"addStatusWidget", [](ZNoteGui* g, Fixture&) { g->addStatusWidget(nullptr); return QString("void"); }},
        {"runScript", [](ZNoteGui* g, Fixture&) { return answer(g->runScript("1+1")); }},
        {"runScriptFile", [](ZNoteGui* g, Fixture&) { return answer(g->runScriptFile("a.js")); }},
        {"openCenterTab", [](ZNoteGui* g, Fixture& f) { return answer(g->openCenterTab(&f.thing, "para")); }},
        {"switchCenterTab", [](ZNoteGui* g, Fixture& f) { return answer(g->switchCenterTab(&f.thing)); }},
        {"openRightPanel", [](ZNoteGui* g, Fixture&) { return answer(g->openRightPanel("Links")); }},
        {"pasteText", [](ZNoteGui* g, Fixture&) { return answer(g->pasteText("text")); }},
        {"addSettingPanel", [](ZNoteGui* g, Fixture&) { return answer(g->addSettingPanel("node", QIcon(), nullptr)); }},
        {"loadNoteStore", [](ZNoteGui* g, Fixture&) { return answer(g->loadNoteStore("s.zns")); }},
        {"closeNoteStore", [](ZNoteGui* g, Fixture&) { g->closeNoteStore(nullptr); return QString("void"); }},
        {"preChangeStore", [](ZNoteGui* g, Fixture&) { g->preChangeStore(nullptr); return QString("void"); }},
        {"thumbnailNoteStore", [](ZNoteGui* g, Fixture&) { g->thumbnailNoteStore(nullptr); return QString("void"); }},
        {"getCurrCategory", [](ZNoteGui* g, Fixture&) { return answer(g->getCurrCategory()); }},
        {"getCurrNote", [](ZNoteGui* g, Fixture&) { return answer(g->getCurrNote()); }},
        {"getCurrTag", [](ZNoteGui* g, Fixture&) { return answer(g->getCurrTag()); }},
        {"add2PoolList", [](ZNoteGui* g, Fixture& f) { g->add2PoolList(&f.thing); return QString("void"); }},
        {"add2PoolList list", [](ZNoteGui* g, Fixture& f) { g->add2PoolList(QList<ZNote*>{&f.note}); return QString("void"); }},
        {"clearPoolList", [](ZNoteGui* g, Fixture&) { g->clearPoolList(); return QString("void"); }},
        {"getPoolList", [](ZNoteGui* g, Fixture&) { return answer(g->getPoolList()); }},
        {"changeGuiStyle", [](ZNoteGui* g, Fixture&) { g->changeGuiStyle("wood"); return QString("void"); }},
        {"onMessage", [](ZNoteGui* g, Fixture&) { return answer(g->onMessage("hello", {{"k", "v"}})); }},
    };
    // Returning a reference is fine because the static map lives until the program ends.
    return ops;
}

} // namespace

// The GUI interface's defaults and the broker, with and without a window.
class TestZNoteGuiBroker : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs init and cleanup around each test function, and for a data-driven one around
    // each row, so every row starts with no window registered.
    void init();
    void cleanup();

    void singleton();
    void operations_data();
    // QtTest pairs this slot with operations_data by its name; renaming one without the other
    // would leave it without rows.
    void operations();
    void everyOperationInTable();
    void poolListIsACopy();

private:
    // Fetched again in init and never deleted here, since the same instance is handed out each
    // time.
    ZNoteGuiBroker* m_broker = nullptr;
};

void TestZNoteGuiBroker::init()
{
    m_broker = ZNoteGuiBroker::getInstance();
    m_broker->target = nullptr;
}

void TestZNoteGuiBroker::cleanup()
{
    // The windows are locals of the test functions, and a failing QCOMPARE returns at once,
    // skipping any later reset. Without this line target could then keep pointing at a destroyed
    // window.
    m_broker->target = nullptr;
}

void TestZNoteGuiBroker::singleton()
{
    QVERIFY(m_broker);
    QCOMPARE(ZNoteGuiBroker::getInstance(), m_broker);
    // The implicit conversion is part of the test: it compiles only if the broker can be used as a
    // ZNoteGui, which the table's lambdas rely on.
    ZNoteGui* asInterface = m_broker;
    QVERIFY(asInterface);
}

void TestZNoteGuiBroker::operations_data()
{
    // Column names and types must match the QFETCH lines in operations, and the values in row are
    // streamed in this same order. The op text doubles as the row's name in the test output and as
    // the key into the table.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("bare");        // a window that overrides nothing
    QTest::addColumn<QString>("noWindow");    // the broker before a window registers
    QTest::addColumn<QString>("withWindow");  // the broker forwarding to the window
    QTest::addColumn<QString>("windowCall");  // what the window saw

    auto row = [](const char* op, const char* bare, const char* none, const char* with, const char* call) {
        QTest::newRow(op) << QString(op) << QString(bare) << QString(none) << QString(with) << QString(call);
    };
    // With nothing returned, the three answer columns are all "void", so the last column alone
    // shows that the call reached the window.
    row("addMainMenu", "void", "void", "void", "addMainMenu");
    row("registExtensionMenu", "void", "void", "void", "registExtensionMenu cmd");
    row("registEditorMenu", "void", "void", "void", "registEditorMenu cmd");
    row("registZThingSelectedListener", "void", "void", "void", "registZThingSelectedListener ext ZNote");
    row("registZThingContextMenu", "void", "void", "void", "registZThingContextMenu ZNote cmd");
    row("registCloudStorage", "void", "void", "void", "registCloudStorage ext box");
    row("addToolAction", "void", "void", "void", "addToolAction");
    row("addStatusWidget", "void", "void", "void", "addStatusWidget");
    row("closeNoteStore", "void", "void", "void", "closeNoteStore");
    row("preChangeStore", "void", "void", "void", "preChangeStore");
    row("thumbnailNoteStore", "void", "void", "void", "thumbnailNoteStore");
    row("add2PoolList", "void", "void", "void", "add2PoolList thing");
    row("add2PoolList list", "void", "void", "void", "add2PoolList list");
    row("clearPoolList", "void", "void", "void", "clearPoolList");
    row("changeGuiStyle", "void", "void", "void", "changeGuiStyle wood");
    // Adders answer 0 whatever the window answered.
    row("addCustomToolButton", "int:0", "int:0", "int:0", "addCustomToolButton cmd");
    // The recording window answers 5 here as well, yet 0 is expected through the broker. The last
    // column still requires that the window was called.
    row("addTab2Left", "int:0", "int:0", "int:0", "addTab2Left tab");
    row("addTab2Center", "int:0", "int:0", "int:0", "addTab2Center tab");
    row("addTab2Right", "int:0", "int:0", "int:0", "addTab2Right tab");
    row("addWidget2Right", "int:0", "int:0", "int:0", "addWidget2Right tab");
    row("removeWidget2Right", "int:0", "int:0", "int:0", "removeWidget2Right panel");
    // The window's answer, -1 while there is none.
    row("runScript", "int:0", "int:-1", "int:5", "runScript 1+1");
    // Three different numbers show where an answer came from: 0 from the interface's default, -1
    // from the broker without a window, 5 from the recording window.
    row("runScriptFile", "int:0", "int:-1", "int:5", "runScriptFile a.js");
    row("openCenterTab", "int:0", "int:-1", "int:5", "openCenterTab thing para");
    row("switchCenterTab", "int:0", "int:-1", "int:5", "switchCenterTab thing");
    row("openRightPanel", "int:0", "int:-1", "int:5", "openRightPanel Links");
    row("pasteText", "int:0", "int:-1", "int:5", "pasteText text");
    row("addSettingPanel", "int:0", "int:-1", "int:5", "addSettingPanel node");
    row("onMessage", "int:0", "int:-1", "int:5", "onMessage hello v");
    // Pointers are compared only as null or set, so a bare window and a missing one look alike in
    // these rows.
    row("getStatusBar", "ptr:null", "ptr:null", "ptr:set", "getStatusBar");
    row("loadNoteStore", "ptr:null", "ptr:null", "ptr:set", "loadNoteStore s.zns");
    row("getCurrCategory", "ptr:null", "ptr:null", "ptr:set", "getCurrCategory");
    row("getCurrNote", "ptr:null", "ptr:null", "ptr:set", "getCurrNote");
    row("getCurrTag", "ptr:null", "ptr:null", "ptr:set", "getCurrTag");
    row("getPoolList", "list:0", "list:0", "list:2", "getPoolList");
}

void TestZNoteGuiBroker::operations()
{
    QFETCH(QString, op);
    QFETCH(QString, bare);
    QFETCH(QString, noWindow);
    QFETCH(QString, withWindow);
    QFETCH(QString, windowCall);

    // The leading :: is needed because inside the class the plain name means the test slot, which
    // returns void. A row whose op has no entry gets an empty function, and the QVERIFY below
    // stops there before it is called.
    const Call call = ::operations().value(op);
    QVERIFY(call);
    Fixture fixture;

    BareWindow bareWindow;
    QCOMPARE(call(&bareWindow, fixture), bare);

    RecordingWindow window;
    // The window exists already but is not registered, so this call must leave no trace in it; the
    // exact list compared further down would show an extra entry.
    QCOMPARE(call(m_broker, fixture), noWindow);

    m_broker->target = &window;
    QCOMPARE(call(m_broker, fixture), withWindow);
    // Comparing the whole list checks the text and also that one broker call led to exactly one
    // window call.
    QCOMPARE(window.calls, QStringList{windowCall});

    // Unregistered again: the window hears nothing more.
    m_broker->target = nullptr;
    QCOMPARE(call(m_broker, fixture), noWindow);
    // Still 1 after the second unregistered call, so clearing target really cut the connection.
    QCOMPARE(window.calls.size(), 1);
}

void TestZNoteGuiBroker::everyOperationInTable()
{
    // 35 operations, the two pool adders told apart.
    QCOMPARE(::operations().size(), 35);
}

void TestZNoteGuiBroker::poolListIsACopy()
{
    RecordingWindow window;
    m_broker->target = &window;
    ZNote a;
    ZNote b;
    QList<ZNote*> list{&a, &b};
    m_broker->add2PoolList(list);
    // Emptying the caller's list after the call shows that the window's list does not depend on
    // it: both notes must still be there, in order.
    list.clear();
    // The parentheses are required: the preprocessor does not treat braces as grouping, so the
    // comma between the two notes would otherwise split the macro's arguments.
    QCOMPARE(window.pooledList, (QList<ZNote*>{&a, &b}));
}

// Supplies main and runs the slots. The moc include after it is needed because a class with
// Q_OBJECT is declared in a .cpp, so its generated code has to be compiled in the same unit.
QTEST_MAIN(TestZNoteGuiBroker)
#include "tst_znoteguibroker.moc"
