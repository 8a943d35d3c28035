// The script editor plug-in as the extension host loads it: its tabs, and
// running the text, the selection and script files through the main window
// in a real script engine.
#include "../../gui/navigation/catalogfixture.h"

#include "tolvarnoteplugininterface.h"
#include "zmenuview.h"
#include "znoteguibroker.h"
#include "zscripteditor.h"
#include "zstylesheetdialog.h"
#include "ztabmetadata.h"

#include <QPluginLoader>
#include <QScriptEngine>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A main window stand-in that keeps the tabs it is given and runs scripts
// in its own engine, as the main window does in the session's.
class Gui : public ZNoteGui
{
public:
    // Registers itself as the broker's target, which is how calls from the plug-in arrive at this
    // object.
    Gui() { ZNoteGuiBroker::getInstance()->target = this; }
    ~Gui() override
    {
        // The target is cleared before the tabs go, so the broker no longer points here while
        // widgets are destroyed. The tabs belong to this object; each widget is fetched from its
        // metadata, so it must be deleted first.
        ZNoteGuiBroker::getInstance()->target = nullptr;
        for (ZTabMetaData* meta : tabs) {
            delete meta->getWidget();
            delete meta;
        }
    }
    int addTab2Center(ZTabMetaData* meta) override
    {
        tabs << meta;
        // The result is the index of the new tab: 0 for the first, 1 for the second.
        return tabs.size() - 1;
    }
    int runScript(const QString& script) override
    {
        // The call is recorded before the script runs, so a failing script is listed too.
        calls << QStringLiteral("runScript ") + script;
        engine.evaluate(script);
        // The exception flag has to be read before clearExceptions() resets it. Clearing keeps one
        // script's failure from staying on the engine, and the caller sees it only as -1.
        const bool failed = engine.hasUncaughtException();
        engine.clearExceptions();
        return failed ? -1 : 0;
    }
    int runScriptFile(const QString& file) override
    {
        // The path is only recorded and never opened, so a test can name a file that does not
        // exist.
        calls << QStringLiteral("runScriptFile ") + file;
        return 0;
    }

    QList<ZTabMetaData*> tabs;
    QStringList calls;
    // Globals set by one script stay here for the test to read, and vanish with this object.
    QScriptEngine engine;
};

} // namespace

class TestZScriptEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openMakesATabEachTime();
    void otherMessagesChangeNothing();
    void run();
    void runSelectedLines();
    void runSelectedNothing();
    void load();
    void variablesMenu();
    void insertStyle();

private:
    ZScriptEditor* open();

    QTemporaryDir m_dir;
    // The loader and the plug-in are set up once for all tests; the main window and the dialogs
    // below are made anew for each one.
    QPluginLoader* m_loader = nullptr;
    TolvarNotePluginInterface* m_plugin = nullptr;
    Gui* m_gui = nullptr;
    CatalogFixture::Dialogs* m_dialogs = nullptr;
};

void TestZScriptEditor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_loader = new QPluginLoader(QStringLiteral(EXTENSIONS_DIR "/TolvarNoteScriptEditor/libTolvarNoteScriptEditor.so"));
    // The cast gives null both when the library fails to load and when its root object lacks the
    // interface; the loader's error text is then printed.
    m_plugin = qobject_cast<TolvarNotePluginInterface*>(m_loader->instance());
    QVERIFY2(m_plugin, qPrintable(m_loader->errorString()));
    QVERIFY(m_plugin->startup(QString()));
    QFile descriptor(QStringLiteral(EXTENSIONS_DIR "/TolvarNoteScriptEditor/extension.json"));
    QVERIFY(descriptor.open(QIODevice::ReadOnly));
    // The descriptor is searched as raw bytes, not parsed. The quoted id is the one the tabs must
    // report in openMakesATabEachTime().
    QVERIFY(descriptor.readAll().contains("\"scriptEditor\""));
}

void TestZScriptEditor::init()
{
    // A new window per test means no tabs, no recorded calls and no script globals left from the
    // test before.
    m_gui = new Gui;
    m_dialogs = new CatalogFixture::Dialogs;
}

void TestZScriptEditor::cleanup()
{
    delete m_dialogs;
    // This also deletes the editors, so a pointer from open() is valid only within its own test.
    delete m_gui;
}

ZScriptEditor* TestZScriptEditor::open()
{
    const int before = m_gui->tabs.size();
    // Success takes both a result of 0 and exactly one more tab. Otherwise the caller gets null,
    // as it does when the new tab's widget is not a ZScriptEditor.
    if (m_plugin->onMessage(QStringLiteral("open"), {}) != 0 || m_gui->tabs.size() != before + 1)
        return nullptr;
    return qobject_cast<ZScriptEditor*>(m_gui->tabs.last()->getWidget());
}

void TestZScriptEditor::openMakesATabEachTime()
{
    ZScriptEditor* first = open();
    ZScriptEditor* second = open();
    QVERIFY(first && second && first != second);
    for (ZTabMetaData* meta : m_gui->tabs) {
        QCOMPARE(meta->getName(), QStringLiteral("Script Editor"));
        QCOMPARE(meta->getId(), QStringLiteral("scriptEditor"));
        QCOMPARE(meta->getType(), ZTabMeta_Extension);
    }
    // Parameters on the message make no difference: a third tab appears.
    QCOMPARE(m_plugin->onMessage(QStringLiteral("open"), {{QStringLiteral("a"), 1}}), 0);
    QCOMPARE(m_gui->tabs.size(), 3);
}

void TestZScriptEditor::otherMessagesChangeNothing()
{
    QCOMPARE(m_plugin->onMessage(QStringLiteral("zthingSelected"), {{QStringLiteral("uid"), QStringLiteral("x")}}), 0);
    QCOMPARE(m_gui->tabs.size(), 0);
    // Qt Test runs the slots in the order they are declared, so the tests after this one open
    // editors after shutdown() with no new startup().
    QVERIFY(m_plugin->shutdown());
}

void TestZScriptEditor::run()
{
    ZScriptEditor* editor = open();
    QVERIFY(editor);
    editor->textEdit()->setPlainText(QStringLiteral("var total = 0;\nfor (var i = 1; i <= 4; ++i) total += i;"));
    editor->runButton()->click();
    // The loop adds 1 + 2 + 3 + 4, and a top-level var becomes a property of the global object,
    // where 10 is read back.
    QCOMPARE(m_gui->engine.globalObject().property(QStringLiteral("total")).toInt32(), 10);
    QCOMPARE(m_gui->calls.size(), 1);
}

// The selection's line breaks come as U+2029: the engine reads them as line
// ends, so two selected lines run as two statements.
void TestZScriptEditor::runSelectedLines()
{
    ZScriptEditor* editor = open();
    QVERIFY(editor);
    editor->textEdit()->setPlainText(QStringLiteral("first = 1\nsecond = 2\nthird = 3"));
    QTextCursor cursor = editor->textEdit()->textCursor();
    cursor.setPosition(0);
    // Down extends the selection from position 0 into the second line and EndOfLine completes it,
    // leaving "third = 3" outside. textCursor() returned a copy, so the selection counts only
    // after setTextCursor().
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    editor->textEdit()->setTextCursor(cursor);
    editor->runSelectedButton()->click();
    QCOMPARE(m_gui->calls, QStringList{QStringLiteral("runScript first = 1") + QChar(0x2029) + QStringLiteral("second = 2")});
    QScriptValue global = m_gui->engine.globalObject();
    QCOMPARE(global.property(QStringLiteral("first")).toInt32(), 1);
    QCOMPARE(global.property(QStringLiteral("second")).toInt32(), 2);
    // A name that was never assigned gives an invalid value, which proves the third line did not
    // run.
    QVERIFY(!global.property(QStringLiteral("third")).isValid());
}

void TestZScriptEditor::runSelectedNothing()
{
    ZScriptEditor* editor = open();
    QVERIFY(editor);
    editor->textEdit()->setPlainText(QStringLiteral("never = 1"));
    editor->runSelectedButton()->click();
    // With no selection the click still makes one call, with an empty script; the entry is just
    // the recorder's prefix. The whole text is not run in its place.
    QCOMPARE(m_gui->calls, QStringList{QStringLiteral("runScript ")});
}

void TestZScriptEditor::load()
{
    ZScriptEditor* editor = open();
    QVERIFY(editor);
    editor->textEdit()->setPlainText(QStringLiteral("kept"));
    m_dialogs->openFile = QStringLiteral("/tmp/some script.js");
    editor->loadButton()->click();
    QCOMPARE(m_dialogs->captions, QStringList{QStringLiteral("Open File...")});
    // The chosen path goes on unchanged, space included, and the file's text does not replace what
    // is in the editor.
    QCOMPARE(m_gui->calls, QStringList{QStringLiteral("runScriptFile /tmp/some script.js")});
    QCOMPARE(editor->textEdit()->toPlainText(), QStringLiteral("kept"));
    m_dialogs->openFile.clear();
    editor->loadButton()->click();
    // With no file chosen, the second click adds no call.
    QCOMPARE(m_gui->calls.size(), 1);
}

void TestZScriptEditor::variablesMenu()
{
    ZScriptEditor* editor = open();
    QVERIFY(editor);
    QCOMPARE(editor->globalNames(), QStringList({"tolvarnotestore", "tolvarnotegui", "tolvarnoteextensions"}));
    // Sent by hand, as it would be when the menu opens, so the entries can be read without showing
    // a popup.
    emit editor->varMenu()->aboutToShow();
    QStringList offered;
    QModelIndex guiRow;
    for (QAction* action : editor->varMenu()->actions()) {
        const QModelIndex index = editor->varMenu()->indexForAction(action);
        // Actions that stand for no model row, such as separators, have no valid index and are
        // skipped.
        if (!index.isValid())
            continue;
        offered << index.data().toString();
        // Row 1 is the second global name, "tolvarnotegui".
        if (index.row() == 1)
            guiRow = index;
    }
    QCOMPARE(offered, editor->globalNames());
    editor->textEdit()->setPlainText(QStringLiteral(".run();"));
    QTextCursor cursor = editor->textEdit()->textCursor();
    cursor.setPosition(0);
    editor->textEdit()->setTextCursor(cursor);
    emit editor->varMenu()->triggered(guiRow);
    // The name goes in at the cursor, here position 0, in front of the existing text.
    QCOMPARE(editor->textEdit()->toPlainText(), QStringLiteral("tolvarnotegui.run();"));
}

void TestZScriptEditor::insertStyle()
{
    ZScriptEditor* editor = open();
    QVERIFY(editor);
    // Called with the dialog that the click opens. The cast means only a style sheet dialog gets
    // the text; with another kind the editor would stay empty and the check below would fail.
    m_dialogs->answer = [](QDialog* dialog) {
        auto* styles = qobject_cast<ZStyleSheetDialog*>(dialog);
        if (styles)
            styles->setText(QStringLiteral("font-size: 9pt;"));
        return int(QDialog::Accepted);
    };
    editor->styleButton()->click();
    QCOMPARE(editor->textEdit()->toPlainText(), QStringLiteral("font-size: 9pt;"));
    // After a rejected dialog the text must hold the style once, not twice.
    m_dialogs->answer = [](QDialog*) { return int(QDialog::Rejected); };
    editor->styleButton()->click();
    QCOMPARE(editor->textEdit()->toPlainText(), QStringLiteral("font-size: 9pt;"));
}

QTEST_MAIN(TestZScriptEditor)
#include "tst_zscripteditor.moc"
