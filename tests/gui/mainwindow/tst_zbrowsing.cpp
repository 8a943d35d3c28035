// Browsing what the navigation views select, the centre note tabs and the
// title a note's tab shows.
#include "../notelist/framefixture.h"
#include "storesfixture.h"

#include "tolvarnoteplugininterface.h"
#include "tolvartableview.h"
#include "zcatalogproperty.h"
#include "zcatalogview.h"
#include "znewnoteplace.h"
#include "zcommandparam.h"
#include "zdateview.h"
#include "ztagview.h"
#include "zdockfloatpanel.h"
#include "zcollapsibleframe.h"
#include "zexactvariant.h"
#include "zglobalshortcut.h"
#include "zheldkey.h"
#include "zhtmlbutton.h"
#include "zhtmllabeleditor.h"
#include "zitemroles.h"
#include "znotecelldelegate.h"
#include "zzipengine.h"
#include "zmenuview.h"
#include "zextension.h"
#include "zextensionmanager.h"
#include "zlabelstatus.h"
#include "zlineeditor.h"
#include "zlogcapture.h"
#include "znotelistfilterproxymodel.h"
#include "znewnotetyping.h"
#include "znoteeditor.h"
#include "znotelistview.h"
#include "znotestoretestaccess.h"
#include "znotetablemodel.h"
#include "znotetemplate.h"
#include "zobjectpool.h"
#include "znotetag.h"
#include "znotesession.h"
#include "zscriptrunner.h"
#include <QScriptEngine>
#include "ztabbar.h"
#include "ztabmetadata.h"
#include "ztabtitle.h"
#include "ztabwidget.h"
#include "ztreeview.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringListModel>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <qpa/qplatforminputcontext.h>
#include <qpa/qwindowsysteminterface.h>

#include <functional>
#include <memory>

using namespace StoresFixture;

namespace {

// An extension that records the messages it is sent, as "<msg> <uid>".
class RecordingPlugin : public TolvarNotePluginInterface
{
public:
    bool install(const QString&) override { return true; }
    bool uninstall() override { return true; }
    bool startup(const QString&) override { return true; }
    bool shutdown() override { return true; }
    int onMessage(const QString& msg, const QMap<QString, QVariant>& params) override
    {
        messages << msg + QLatin1Char(' ') + params.value(QStringLiteral("uid")).toString();
        told << name + QLatin1Char(' ') + msg;
        return 0;
    }
    QStringList messages;
    QString name;
    // Every plug-in's messages in the order they came, "<name> <message>".
    static QStringList told;
};

QStringList RecordingPlugin::told;

// Typed on the keyboard: each key goes to the window the window system has
// given the keyboard at that moment, through the shortcuts.
void typeAtKeyboard(const QString& text)
{
    for (const QChar c : text) {
        QWindow* focused = QGuiApplication::focusWindow();
        QVERIFY(focused);
        QTest::keyClick(focused, c.toLatin1());
    }
}

} // namespace

class TestZBrowsing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void tabTitle_data();
    void tabTitle();

    void openSelectsExistingTab();
    void frameTypeFollowsContent_data();
    void frameTypeFollowsContent();
    void openedTabTakesKeys_data();
    void openedTabTakesKeys();
    void retitleAndIconOnEditorChange();
    void untitledNoteNamedAsItsTab_data();
    void untitledNoteNamedAsItsTab();
    void currentTabIsRed();
    void closingTabSavesDirtyNote();
    void editStatusFollowsFrontTab();
    void editStatusShowsNamesAsText();
    void switchAndCloseAfterMovedTabs();
    void switchAndCloseNull();

    void catalogSelectedNullWithoutStores();
    void catalogSelectedNullWithStore();
    void catalogStatusEscapesNames();
    void chooseCategoryShowsTheBrowsedOne();
    void chooseCategoryTakesNoteOutOfTrash_data();
    void chooseCategoryTakesNoteOutOfTrash();
    void noteWindowNamesRenamedCategory_data();
    void noteWindowNamesRenamedCategory();
    void listShowsTheMarkedCategory_data();
    void listShowsTheMarkedCategory();
    void statusForgetsAClosedStore();
    void flaggedCategoryIsLocked();
    void tagBrowse();
    void categoryChangesCoalesced();
    void noteTabTellsListeners();
    void noteListBackInFrontTellsItsNote_data();
    void noteListBackInFrontTellsItsNote();
    void exportCurrentNoteIsTheShownOne_data();
    void exportCurrentNoteIsTheShownOne();
    void extensionCommands();
    void messagesToTheWindow();
    void lazyDefaultPanels();
    void altNMakesTextNoteAnywhere_data();
    void altNMakesTextNoteAnywhere();
    void userMadeNoteOpensForTyping_data();
    void userMadeNoteOpensForTyping();
    void typingForNoNote_data();
    void typingForNoNote();
    void newNoteFromAnotherWindowTakesKeys_data();
    void newNoteFromAnotherWindowTakesKeys();
    void composedTypingReachesNewNote_data();
    void composedTypingReachesNewNote();
    void heldKeysWaitOutAScript();
    void ctrlNRightAfterNamingACategory_data();
    void ctrlNRightAfterNamingACategory();
    void clickInEmptyGridMakesOneNote();
    void switchingAndExitSave();

private:
    ZNoteStore* openStore(const QString& name, const QString& rootName = QString());
    ZNote* note(ZNoteStore* store, const QString& name, const QString& body, uint type = ZNOTE_TYPE_ZNF);
    ZNoteCellEditor* frameOf(ZNote* note) const;
    QList<ZNote*> shownNotes() const;
    ZNoteTableModel* gridModel() const;
    QString statusText() const;
    // Closes the note windows and brings the main window back, shown and
    // active.
    void closeAndShowMain(const QList<QPointer<ZNoteEditor>>& windows);
    // A running extension with that id, its messages recorded by plugin.
    ZExtension* startExtension(const QString& id, RecordingPlugin* plugin, bool running = true);

    QTemporaryDir m_dir;
    Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
    ZExtension* m_extension = nullptr;
    RecordingPlugin m_plugin;
    int m_stores = 0;
};

void TestZBrowsing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
    // A desktop with a tray: the main window can be hidden there.
    ZNoteMainGui::setTrayCheck([]() { return true; });
    m_win = new Window;
    installTabIconTheme(m_dir.path());
    QVERIFY(showAfterStartUp(m_win));
    QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());

    m_extension = new ZExtension;
    QMap<QString, QVariant> descriptor{{QStringLiteral("uid"), QStringLiteral("ext.recorder")},
                                       {QStringLiteral("name"), QStringLiteral("Recorder")}};
    m_extension->parseFromFile(descriptor);
    m_extension->setPluginInterface(&m_plugin);
    m_extension->setStatus(ZExtension::Running);
    ZExtensionManager::getInstance()->extensions.append(m_extension);
    m_win->gui->registZThingSelectedListener(QStringLiteral("ext.recorder"), QStringLiteral("ZNoteCategory"));
    m_win->gui->registZThingSelectedListener(QStringLiteral("ext.recorder"), QStringLiteral("ZNoteTag"));
    m_win->gui->registZThingSelectedListener(QStringLiteral("ext.recorder"), QStringLiteral("ZNote"));
    // A second registration of the same pair adds nothing.
    m_win->gui->registZThingSelectedListener(QStringLiteral("ext.recorder"), QStringLiteral("ZNote"));
}

void TestZBrowsing::cleanupTestCase()
{
    ZExtensionManager::getInstance()->extensions.removeAll(m_extension);
    delete m_extension;
    CatalogFixture::closeAllStores();
    delete m_win;
    delete m_dialogs;
    ZNoteMainGui::setTrayCheck(nullptr);
}

ZExtension* TestZBrowsing::startExtension(const QString& id, RecordingPlugin* plugin, bool running)
{
    auto* extension = new ZExtension;
    QMap<QString, QVariant> descriptor{{QStringLiteral("uid"), id}, {QStringLiteral("name"), id}};
    extension->parseFromFile(descriptor);
    extension->setPluginInterface(plugin);
    extension->setStatus(running ? ZExtension::Running : ZExtension::Disabled);
    plugin->name = id;
    ZExtensionManager::getInstance()->extensions.append(extension);
    return extension;
}

void TestZBrowsing::init()
{
    m_plugin.messages.clear();
}

void TestZBrowsing::cleanup()
{
    if (!m_win->gui)
        return;
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores)
        m_win->gui->closeNoteStore(store);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_win->gui->centerTabWidget()->count(), 1);
}

void TestZBrowsing::closeAndShowMain(const QList<QPointer<ZNoteEditor>>& windows)
{
    for (const QPointer<ZNoteEditor>& window : windows) {
        if (window)
            window->close();
    }
    if (!m_win->host->isVisible())
        m_win->gui->onShowHideMainGui();
    m_win->host->showNormal();
    m_win->host->activateWindow();
}

ZNoteStore* TestZBrowsing::openStore(const QString& name, const QString& rootName)
{
    const QString file = SessionFixture::makeStore(m_dir.path(), name + QString::number(++m_stores), rootName);
    return m_win->gui->loadNoteStore(file);
}

ZNote* TestZBrowsing::note(ZNoteStore* store, const QString& name, const QString& body, uint type)
{
    auto* n = new ZNote;
    n->setStore(store);
    n->setContentType(type);
    n->setName(name);
    n->setContent(body);
    n->setDigest(body);
    // Made as the user makes notes: the grid opens it in its cell.
    m_win->gui->noteListView()->openWhenAdded(n);
    if (!store->insertNote(n, store->getRootCategory()))
        return nullptr;
    return n;
}

ZNoteCellEditor* TestZBrowsing::frameOf(ZNote* note) const
{
    for (ZTabMetaData* meta : m_win->gui->centerTabs()) {
        if (zExactPointer<ZNote>(meta->getMetaData()) == note)
            return qobject_cast<ZNoteCellEditor*>(meta->getWidget());
    }
    return nullptr;
}

ZNoteTableModel* TestZBrowsing::gridModel() const
{
    return m_win->gui->noteListView()->findChild<ZNoteTableModel*>();
}

QList<ZNote*> TestZBrowsing::shownNotes() const
{
    ZNoteTableModel* model = gridModel();
    return model ? model->noteList() : QList<ZNote*>();
}

QString TestZBrowsing::statusText() const
{
    auto* box = m_win->host->statusBar()->findChild<ZLabelStatus*>(QStringLiteral("statusBox2"));
    return box ? box->text() : QString();
}

// --- The tab title ------------------------------------------------------------

void TestZBrowsing::tabTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<QString>("title");

    QTest::newRow("word and comma") << QString() << QStringLiteral("Groceries, milk and bread") << QStringLiteral("Groceries");
    QTest::newRow("leading full stop") << QString() << QStringLiteral(".Hello there. Bye") << QStringLiteral("Hello there");
    QTest::newRow("short first part") << QString() << QStringLiteral("A; plan for May") << QStringLiteral("A plan for May");
    QTest::newRow("fullwidth comma") << QString() << QStringLiteral("你好，世界") << QStringLiteral("你好");
    QTest::newRow("ideographic stop") << QString() << QStringLiteral("今天。明天") << QStringLiteral("今天");
    QTest::newRow("line break") << QString() << QStringLiteral("First line\nsecond") << QStringLiteral("First line");
    // 30 characters, no separator, last blank at 22: cut there.
    QTest::newRow("cut at last blank") << QString() << QStringLiteral("alpha beta gamma delta epsilon zeta")
                                       << QStringLiteral("alpha beta gamma delta");
    QTest::newRow("blank at 19 cuts") << QString() << QStringLiteral("abcdefghijklmnopqrs tuvwxyzabc")
                                      << QStringLiteral("abcdefghijklmnopqrs");
    QTest::newRow("blank at 18 stays") << QString() << QStringLiteral("abcdefghijklmnopqr stuvwxyzabcdef")
                                       << QStringLiteral("abcdefghijklmnopqr stuvwxyzabc");
    QTest::newRow("single character") << QString() << QStringLiteral("x") << QStringLiteral("x");
    QTest::newRow("single character, tab kept as blank") << QString() << QStringLiteral("\tx") << QStringLiteral(" x");
    QTest::newRow("named note untouched") << QStringLiteral("Plan, v2. A name longer than thirty characters")
                                          << QStringLiteral("digest, ignored")
                                          << QStringLiteral("Plan, v2. A name longer than thirty characters");
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestZBrowsing::tabTitle()
{
    QFETCH(QString, name);
    QFETCH(QString, digest);
    QFETCH(QString, title);
    QCOMPARE(ZTabTitle::forNote(name, digest), title);
}

// --- Centre tabs --------------------------------------------------------------

void TestZBrowsing::openSelectsExistingTab()
{
    ZNoteStore* store = openStore(QStringLiteral("open"));
    ZNote* a = note(store, QStringLiteral("Alpha"), QStringLiteral("<p>alpha body</p>"));
    ZNote* b = note(store, QStringLiteral("Beta"), QStringLiteral("<p>beta body</p>"));
    QVERIFY(a && b);
    ZTabWidget* tabs = m_win->gui->centerTabWidget();

    QCOMPARE(m_win->gui->openCenterTab(nullptr, QString()), -1);
    QCOMPARE(m_win->gui->openCenterTab(a, QString()), 0);
    QCOMPARE(m_win->gui->openCenterTab(b, QString()), 0);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->currentWidget(), frameOf(b));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Alpha"));
    QCOMPARE(frameOf(a)->getNote(), a);

    // Opening it again selects its tab, pastes the text there and opens no
    // second tab.
    ZLogCapture log(ZLogging::WarnLevel);
    QCOMPARE(m_win->gui->openCenterTab(a, QStringLiteral("pasted words")), 1);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->currentWidget(), frameOf(a));
    QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("widget Selected")));
    QVERIFY(log.contains(QStringLiteral("ZNoteCellEditor")));
    QTRY_VERIFY(frameOf(a)->getEditor()->htmlString().contains(QStringLiteral("pasted words")));
    QVERIFY(!frameOf(b)->getEditor()->htmlString().contains(QStringLiteral("pasted words")));
    QVERIFY(frameOf(a)->getEditor()->htmlString().contains(QStringLiteral("alpha body")));

    // The switch list knows both.
    QCOMPARE(m_win->gui->centerTabs().size(), 3);
}

void TestZBrowsing::frameTypeFollowsContent_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<bool>("plain");
    QTest::newRow("rich") << uint(ZNOTE_TYPE_ZNF) << false;
    QTest::newRow("plain text") << uint(ZNOTE_TYPE_TEXT) << true;
    QTest::newRow("single file") << uint(ZNOTE_TYPE_SINGLE) << false;
}

void TestZBrowsing::frameTypeFollowsContent()
{
    QFETCH(uint, type);
    QFETCH(bool, plain);
    ZNoteStore* store = openStore(QStringLiteral("type"));
    ZNote* n = note(store, QStringLiteral("Typed"), QStringLiteral("body"), type);
    QVERIFY(n);
    QCOMPARE(m_win->gui->openCenterTab(n, QString()), 0);
    ZNoteCellEditor* frame = frameOf(n);
    QVERIFY(frame);
    QCOMPARE(textEditor(*frame) != nullptr, plain);
    QCOMPARE(htmlEditor(*frame) != nullptr, !plain);
}

// A note opened in a tab, or its tab chosen again, has the keyboard: what is
// typed next, without a click, lands in the note at once.
void TestZBrowsing::openedTabTakesKeys_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<bool>("again");
    QTest::newRow("rich, new tab") << uint(ZNOTE_TYPE_ZNF) << false;
    QTest::newRow("plain text, new tab") << uint(ZNOTE_TYPE_TEXT) << false;
    QTest::newRow("rich, tab chosen again") << uint(ZNOTE_TYPE_ZNF) << true;
}

void TestZBrowsing::openedTabTakesKeys()
{
    QFETCH(uint, type);
    QFETCH(bool, again);
    ZNoteStore* store = openStore(QStringLiteral("keys"));
    ZNote* n = note(store, QStringLiteral("Keys"), QStringLiteral("<p>start</p>"), type);
    ZNote* other = note(store, QStringLiteral("Other"), QStringLiteral("<p>other</p>"));
    QVERIFY(n && other);
    QApplication::setActiveWindow(m_win->host);
    QCOMPARE(m_win->gui->openCenterTab(n, QString()), 0);
    if (again) {
        QCOMPARE(m_win->gui->openCenterTab(other, QString()), 0);
        QVERIFY(m_win->gui->openCenterTab(n, QString()) > 0);
    }
    ZNoteCellEditor* frame = frameOf(n);
    QVERIFY(frame);
    QWidget* inner = frame->getEditor()->getEditor();
    QTRY_COMPARE(QApplication::focusWidget(), inner);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("qwz"));
    QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QStringLiteral("qwz")));
    QVERIFY(frame->getEditor()->htmlDigestString().contains(QStringLiteral("start")));
    if (again)
        QVERIFY(!frameOf(other)->getEditor()->htmlDigestString().contains(QStringLiteral("qwz")));
}

void TestZBrowsing::retitleAndIconOnEditorChange()
{
    ZNoteStore* store = openStore(QStringLiteral("retitle"));
    ZNote* a = note(store, QString(), QStringLiteral("Shopping list, eggs"));
    ZNote* b = note(store, QStringLiteral("Other"), QStringLiteral("other"));
    QVERIFY(a && b);
    m_win->gui->openCenterTab(a, QString());
    m_win->gui->openCenterTab(b, QString());
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    const int ia = tabs->indexOf(frameOf(a));
    const int ib = tabs->indexOf(frameOf(b));
    QCOMPARE(tabs->tabText(ia), QStringLiteral("Shopping list"));
    ZTabMetaData* meta = ZTabMetaData::fromWidget(frameOf(a));
    QCOMPARE(meta->getIcon().name(), QStringLiteral("page"));
    QCOMPARE(meta->getType(), ZTabMeta_ThingEditor);
    QCOMPARE(meta->getMetaData().userType(), qMetaTypeId<ZNote*>());

    emit frameOf(a)->editorChanged(QVariant::fromValue(a), 1, QStringLiteral("Renamed, with more"));
    QCOMPARE(tabs->tabText(ia), QStringLiteral("Renamed"));
    QCOMPARE(meta->getName(), QStringLiteral("Renamed"));
    QCOMPARE(meta->getIcon().name(), QStringLiteral("page_dirty"));
    QCOMPARE(tabs->tabIcon(ia).name(), QStringLiteral("page_dirty"));
    QCOMPARE(tabs->tabText(ib), QStringLiteral("Other"));

    // Another status keeps the icon; status 0 puts the clean one back.
    emit frameOf(a)->editorChanged(QVariant::fromValue(a), 7, QStringLiteral("Again"));
    QCOMPARE(meta->getIcon().name(), QStringLiteral("page_dirty"));
    QCOMPARE(tabs->tabText(ia), QStringLiteral("Again"));
    emit frameOf(a)->editorChanged(QVariant::fromValue(a), 0, QStringLiteral("Again"));
    QCOMPARE(tabs->tabIcon(ia).name(), QStringLiteral("page"));

    // Typing really marks the tab dirty.
    typeInto(*frameOf(a), QStringLiteral("typed"));
    QTRY_COMPARE(tabs->tabIcon(ia).name(), QStringLiteral("page_dirty"));
}

void TestZBrowsing::untitledNoteNamedAsItsTab_data()
{
    QTest::addColumn<uint>("type");
    QTest::newRow("rich text") << uint(ZNOTE_TYPE_ZNF);
    QTest::newRow("plain text") << uint(ZNOTE_TYPE_TEXT);
}

// A save that fails names an untitled note as its tab does, by the start of
// the text its editor holds: in the message, the status line, and the
// question asked when its tab is closed.
void TestZBrowsing::untitledNoteNamedAsItsTab()
{
    QFETCH(uint, type);
    ZNoteStore* store = openStore(QStringLiteral("untitled"));
    ZNote* n = note(store, QString(), type == ZNOTE_TYPE_TEXT ? QString() : QStringLiteral("<p></p>"), type);
    QVERIFY(n);
    m_win->gui->openCenterTab(n, QString());
    ZNoteCellEditor* frame = frameOf(n);
    QVERIFY(frame);
    typeInto(*frame, QStringLiteral("Groceries, milk and bread"));
    QTRY_VERIFY(frame->getEditor()->isDirty());

    QSqlQuery fail(ZNoteStoreTestAccess::database(store));
    QVERIFY(fail.exec(QStringLiteral("CREATE TRIGGER test_fail BEFORE UPDATE ON note "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const int warnings = m_dialogs->warnings;
    QVERIFY(!frame->saveData());
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    QCOMPARE(tabs->tabText(tabs->indexOf(frame)), QStringLiteral("Groceries"));
    QCOMPARE(m_dialogs->warnings, warnings + 1);
    QVERIFY2(m_dialogs->lastWarning.contains(QStringLiteral("\"Groceries\"")), qPrintable(m_dialogs->lastWarning));
    QVERIFY2(frame->lastError().contains(QStringLiteral("\"Groceries\"")), qPrintable(frame->lastError()));

    QString question;
    m_dialogs->answer = [&](QDialog* dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            question = box->text();
        return int(QMessageBox::Cancel);
    };
    QCOMPARE(m_win->gui->closeCenterTab(n), -1);
    m_dialogs->answer = nullptr;
    QVERIFY2(question.contains(QStringLiteral("\"Groceries\"")), qPrintable(question));

    QVERIFY(fail.exec(QStringLiteral("DROP TRIGGER test_fail")));
    QVERIFY(frame->saveData());
    QCOMPARE(m_win->gui->closeCenterTab(n), 0);
}

void TestZBrowsing::currentTabIsRed()
{
    ZNoteStore* store = openStore(QStringLiteral("red"));
    ZNote* a = note(store, QStringLiteral("A"), QStringLiteral("a"));
    ZNote* b = note(store, QStringLiteral("B"), QStringLiteral("b"));
    m_win->gui->openCenterTab(a, QString());
    m_win->gui->openCenterTab(b, QString());
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    for (int current = 0; current < tabs->count(); ++current) {
        tabs->setCurrentIndex(current);
        for (int i = 0; i < tabs->count(); ++i)
            QCOMPARE(tabs->getTabBar()->tabTextColor(i), QColor(i == current ? Qt::red : Qt::black));
    }
}

void TestZBrowsing::closingTabSavesDirtyNote()
{
    ZNoteStore* store = openStore(QStringLiteral("close"));
    ZNote* a = note(store, QStringLiteral("Closing"), QStringLiteral("<p>start</p>"));
    QVERIFY(a);
    m_win->gui->openCenterTab(a, QString());
    ZNoteCellEditor* frame = frameOf(a);
    QPointer<ZNoteCellEditor> guard(frame);
    typeInto(*frame, QStringLiteral("kept words"));
    QVERIFY(frame->getEditor()->isDirty());

    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    tabs->closeTab(tabs->indexOf(frame));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(m_win->gui->centerTabs().size(), 1);
    QVERIFY(a->getContent(true).contains(QStringLiteral("kept words")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

// The edit status box speaks of the tab in front: a text editor's caret
// line goes with its tab, and another tab or the note list shows its own.
void TestZBrowsing::editStatusFollowsFrontTab()
{
    ZNoteStore* store = openStore(QStringLiteral("status"), QStringLiteral("Status store"));
    ZNote* plain = note(store, QStringLiteral("Plain"), QStringLiteral("one two three"), ZNOTE_TYPE_TEXT);
    ZNote* rich = note(store, QStringLiteral("Rich"), QStringLiteral("<p>rich</p>"));
    QVERIFY(plain && rich);
    m_win->gui->onCatalogSelected(store->getRootCategory());
    const QString summary = statusText();
    QVERIFY2(summary.contains(QStringLiteral("Status store")), qPrintable(summary));

    m_win->gui->openCenterTab(rich, QString());
    m_win->gui->openCenterTab(plain, QString());
    ZNoteCellEditor* frame = frameOf(plain);
    QVERIFY(textEditor(*frame));
    QTextEdit* edit = textEditor(*frame)->textEdit();
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(7);
    edit->setTextCursor(cursor);
    const QString caret = QStringLiteral("Line:0,Col:7");
    QCOMPARE(statusText(), caret);

    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    tabs->setCurrentWidget(frameOf(rich));
    QCOMPARE(statusText(), summary);
    tabs->setCurrentWidget(frame);
    QCOMPARE(statusText(), caret);

    tabs->closeTab(tabs->indexOf(frame));
    QVERIFY(tabs->currentWidget() != frame);
    QCOMPARE(statusText(), summary);
    tabs->closeTab(tabs->indexOf(frameOf(rich)));
    QCOMPARE(tabs->currentWidget(), m_win->gui->noteListView());
    QCOMPARE(statusText(), summary);
}

// An editor's status names its note as it is written: markup in the name
// (a note from elsewhere) is shown as text, not as formatting or pictures.
void TestZBrowsing::editStatusShowsNamesAsText()
{
    ZNoteStore* store = openStore(QStringLiteral("names"), QStringLiteral("Names store"));
    const QString name = QStringLiteral("<b>Plan</b> & <img src='x.png'> ") + QString(300, QLatin1Char('n'));
    ZNote* named = note(store, name, QStringLiteral("<p>text</p>"));
    QVERIFY(named);
    m_win->gui->openCenterTab(named, QString());
    ZNoteCellEditor* frame = frameOf(named);
    QVERIFY(frame);
    const QString text = QStringLiteral("Could not save note \"%1\".").arg(name);
    emit frame->statusChanged(text);
    QTextDocument shown;
    shown.setHtml(statusText());
    QCOMPARE(shown.toPlainText(), text);
}

// Tabs are found by their page, whatever their position, and by any of the
// thing types a tab can hold.
void TestZBrowsing::switchAndCloseAfterMovedTabs()
{
    ZNoteStore* store = openStore(QStringLiteral("moved"));
    ZNote* a = note(store, QStringLiteral("A"), QStringLiteral("a"));
    ZNote* b = note(store, QStringLiteral("B"), QStringLiteral("b"));
    ZNote* c = note(store, QStringLiteral("C"), QStringLiteral("c"));
    m_win->gui->openCenterTab(a, QString());
    m_win->gui->openCenterTab(b, QString());
    m_win->gui->openCenterTab(c, QString());
    ZNoteCategory* root = store->getRootCategory();
    auto* categoryPage = new QLabel(QStringLiteral("category page"));
    auto* meta = new ZTabMetaData;
    meta->setName(QStringLiteral("root"));
    meta->setMetaData(QVariant::fromValue(root));
    meta->setWidget(categoryPage);
    m_win->gui->addTab2Center(meta);

    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    // The user drags A to the end and C to the front of the note tabs.
    tabs->getTabBar()->moveTab(1, 4);
    tabs->getTabBar()->moveTab(2, 1);
    QVERIFY(tabs->indexOf(frameOf(a)) != 1);

    for (ZNote* n : {a, b, c}) {
        tabs->setCurrentIndex(0);
        QCOMPARE(m_win->gui->switchCenterTab(n), 0);
        QCOMPARE(tabs->currentWidget(), frameOf(n));
    }
    QCOMPARE(m_win->gui->switchCenterTab(root), 0);
    QCOMPARE(tabs->currentWidget(), categoryPage);
    QCOMPARE(m_win->gui->switchCenterTab(store->getRootTag()), -1);

    // Closing B removes B's page, whatever stands at its old place.
    QPointer<ZNoteCellEditor> pageB(frameOf(b));
    QCOMPARE(m_win->gui->closeCenterTab(b), 0);
    QCOMPARE(tabs->indexOf(pageB), -1);
    QCOMPARE(tabs->count(), 4);
    QVERIFY(frameOf(a) && frameOf(c));
    QCOMPARE(m_win->gui->closeCenterTab(b), -1);
    QCOMPARE(m_win->gui->closeCenterTab(root), 0);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(m_win->gui->centerTabs().size(), 3);
}

void TestZBrowsing::switchAndCloseNull()
{
    ZNoteStore* store = openStore(QStringLiteral("null"));
    ZNote* a = note(store, QStringLiteral("A"), QStringLiteral("a"));
    m_win->gui->openCenterTab(a, QString());
    QCOMPARE(m_win->gui->closeCenterTab(nullptr), -1);
    QCOMPARE(m_win->gui->switchCenterTab(nullptr), 0);
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), m_win->gui->noteListView());
    QCOMPARE(m_win->gui->centerTabWidget()->count(), 2);
}

// --- Browsing -----------------------------------------------------------------

void TestZBrowsing::catalogSelectedNullWithoutStores()
{
    ZNoteStore* store = openStore(QStringLiteral("before"));
    QVERIFY(note(store, QStringLiteral("shown"), QStringLiteral("x")));
    m_win->gui->onCatalogSelected(store->getRootCategory());
    QCOMPARE(shownNotes().size(), 1);
    ZNote* a = shownNotes().first();
    m_win->gui->openCenterTab(a, QString());

    m_win->gui->closeNoteStore(store);
    m_plugin.messages.clear();
    m_win->gui->onCatalogSelected(nullptr);
    QVERIFY(shownNotes().isEmpty());
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), m_win->gui->noteListView());
    QVERIFY(m_plugin.messages.isEmpty());
}

void TestZBrowsing::catalogSelectedNullWithStore()
{
    ZNoteStore* store = openStore(QStringLiteral("first"), QStringLiteral("First store"));
    QVERIFY(note(store, QStringLiteral("one"), QStringLiteral("1")));
    QVERIFY(note(store, QStringLiteral("two"), QStringLiteral("2")));
    CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("child"));
    m_win->gui->openCenterTab(shownNotes().value(0, store->fetchNoteList().first()), QString());
    m_plugin.messages.clear();

    QSignalSpy selected(m_win->gui.data(), &ZNoteMainGui::zthingSelected);
    m_win->gui->onCatalogSelected(nullptr);
    ZNoteCategory* root = store->getRootCategory();
    QCOMPARE(shownNotes().size(), 2);
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), m_win->gui->noteListView());
    QCOMPARE(m_plugin.messages, QStringList{QStringLiteral("zthingSelected ") + root->getUid()});
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("ZNoteCategory"));
    QVERIFY(statusText().contains(QStringLiteral("<i>First store</i>")));
    QVERIFY(statusText().contains(QStringLiteral("2&nbsp;&nbsp;")));
    QVERIFY2(statusText().endsWith(QStringLiteral("Childs:") + QString::number(root->getChildNum())), qPrintable(statusText()));
}

// A note moved away with "Choose category" leaves the list of the category
// the tree marks; the list does not jump to the store's root.
void TestZBrowsing::chooseCategoryShowsTheBrowsedOne()
{
    ZNoteStore* store = openStore(QStringLiteral("choose"));
    ZNoteCategory* travel = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Travel"));
    ZNoteCategory* ideas = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Ideas"));
    QVERIFY(travel && ideas);
    QVERIFY(CatalogFixture::addNote(store, travel, QStringLiteral("Lake")));
    QVERIFY(CatalogFixture::addNote(store, travel, QStringLiteral("Packing")));
    ZCatalogView* catalog = m_win->gui->catalogView();
    catalog->onRefreshAction();
    const QModelIndex row = catalog->findItemById(travel->getUid());
    QVERIFY(row.isValid());
    catalog->treeView()->setCurrentIndex(row);
    catalog->onCategorylistPressed(row);
    QCOMPARE(m_win->gui->getCurrCategory(), travel);
    QCOMPARE(shownNotes().size(), 2);

    ZNoteListView* list = m_win->gui->noteListView();
    list->tableView()->setCurrentIndex(list->proxyModel()->index(0, 0));
    ZNote* moved = list->getCurrNote();
    QVERIFY(moved);
    QScopedPointer<QMenu> menu(list->createNoteContextMenu());
    QVERIFY(menu);
    QAction* entry = nullptr;
    emit list->catalogMenu()->aboutToShow();
    for (QAction* action : list->catalogMenu()->actions()) {
        if (action->text() == QLatin1String("Ideas"))
            entry = action;
    }
    QVERIFY(entry);
    entry->trigger();

    QCOMPARE(moved->getCategoryId(), ideas->getUid());
    QCOMPARE(m_win->gui->getCurrCategory(), travel);
    QCOMPARE(shownNotes().size(), 1);
    QVERIFY(shownNotes().first()->getUid() != moved->getUid());
    QVERIFY2(statusText().contains(QStringLiteral("<i>Travel</i>")), qPrintable(statusText()));
}

// Choose category on a note in the Trash moves it and takes it out of the
// Trash on every road: the grid, a tab, a note window and the object pool.
// The list showing the Trash, and the count the status bar gives of it,
// follow.
void TestZBrowsing::chooseCategoryTakesNoteOutOfTrash_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("grid") << "grid";
    QTest::newRow("tab") << "tab";
    QTest::newRow("note window") << "window";
    QTest::newRow("object pool") << "pool";
}

void TestZBrowsing::chooseCategoryTakesNoteOutOfTrash()
{
    QFETCH(QString, road);
    ZNoteStore* store = openStore(QStringLiteral("trashchoose"));
    QVERIFY(store);
    ZNoteCategory* travel = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Travel"));
    ZNoteCategory* ideas = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Ideas"));
    QVERIFY(travel && ideas);
    ZNote* lake = CatalogFixture::addNote(store, travel, QStringLiteral("Lake"));
    QVERIFY(lake);
    const QString uid = lake->getUid();
    QVERIFY(store->deleteNote(lake));
    // The grid is done with the deletion before it shows the Trash.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZNoteCategory* trash = store->getTrashCategory();
    QVERIFY(trash);
    ZCatalogView* catalog = m_win->gui->catalogView();
    catalog->onRefreshAction();
    QVERIFY(catalog->selectCatalog(trash));
    QCOMPARE(m_win->gui->getCurrCategory(), trash);
    QCOMPARE(shownNotes().size(), 1);
    ZNote* trashed = shownNotes().first();
    QCOMPARE(trashed->getUid(), uid);
    QVERIFY2(statusText().contains(QStringLiteral("Notes:1&")), qPrintable(statusText()));

    QList<QPointer<ZNoteEditor>> windows;
    const std::unique_ptr<QObject, std::function<void(QObject*)>> closeWindows(
        this, [&](QObject*) { closeAndShowMain(windows); });
    const auto rowOfIdeas = [](QAbstractItemModel* model) {
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == QLatin1String("Ideas"))
                return model->index(i, 0);
        }
        return QModelIndex();
    };
    if (road == QLatin1String("grid")) {
        ZNoteListView* list = m_win->gui->noteListView();
        list->tableView()->setCurrentIndex(list->proxyModel()->index(0, 0));
        QCOMPARE(list->getCurrNote(), trashed);
        QScopedPointer<QMenu> menu(list->createNoteContextMenu());
        emit list->catalogMenu()->aboutToShow();
        QAction* entry = nullptr;
        for (QAction* action : list->catalogMenu()->actions()) {
            if (action->text() == QLatin1String("Ideas"))
                entry = action;
        }
        QVERIFY(entry);
        entry->trigger();
    } else if (road == QLatin1String("tab")) {
        QVERIFY(m_win->gui->openCenterTab(trashed, QString()) >= 0);
        auto* frame = qobject_cast<ZNoteCellEditor*>(m_win->gui->centerTabWidget()->currentWidget());
        QVERIFY(frame && frame->getNote() == trashed);
        const QModelIndex row = rowOfIdeas(frame->categoryModel());
        QVERIFY(row.isValid());
        m_plugin.messages.clear();
        frame->onCatalogMenuTriggered(row);
        // The list behind follows; the tab stays in front with the keyboard,
        // its note the selected thing (the Trash is not announced again).
        QTRY_VERIFY(shownNotes().isEmpty());
        QVERIFY2(!m_plugin.messages.contains(QStringLiteral("zthingSelected ") + trash->getUid()),
                 qPrintable(m_plugin.messages.join(QLatin1Char('\n'))));
        QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), frame);
        QTRY_COMPARE(QApplication::focusWidget(), frame->getEditor()->getEditor());
        typeAtKeyboard(QStringLiteral("zqx"));
        QTRY_VERIFY2(frame->getEditor()->htmlDigestString().contains(QLatin1String("zqx")),
                     qPrintable(frame->getEditor()->htmlDigestString()));
        QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), frame);
        m_win->gui->centerTabWidget()->closeTab(m_win->gui->centerTabWidget()->currentIndex());
    } else if (road == QLatin1String("window")) {
        QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(trashed);
        QVERIFY(window);
        windows << window;
        const QModelIndex row = rowOfIdeas(window->categoryModel());
        QVERIFY(row.isValid());
        window->onCatalogMenuTriggered(row);
    } else {
        m_win->gui->add2PoolList(QList<ZNote*>{trashed});
        ZMenuView* menu = m_win->gui->objectPool()->categoryMenu();
        emit menu->aboutToShow();
        QAction* entry = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QLatin1String("Ideas"))
                entry = action;
        }
        QVERIFY(entry);
        entry->trigger();
    }

    QSqlQuery row(ZNoteStoreTestAccess::database(store));
    QVERIFY(row.exec(QStringLiteral("SELECT noteflag, categoryId FROM note WHERE uid = '%1'").arg(uid)) && row.next());
    QCOMPARE(row.value(0).toInt(), 0);
    QCOMPARE(row.value(1).toString(), ideas->getUid());
    QCOMPARE(trashed->getCategoryId(), ideas->getUid());
    QCOMPARE(trashed->getNoteflag() & 1, 0);
    QVERIFY(store->fetchNoteList(trash).isEmpty());
    QCOMPARE(store->fetchNoteList(ideas).size(), 1);
    QCOMPARE(m_win->gui->getCurrCategory(), trash);
    QTRY_VERIFY(shownNotes().isEmpty());
    QTRY_VERIFY2(statusText().contains(QStringLiteral("Notes:0&")), qPrintable(statusText()));
}

// A note open in its own window while its category is renamed elsewhere (in
// the tree with F2, on the category's property page, or its store's root
// with F2): the window's category button names the category as it is now.
void TestZBrowsing::noteWindowNamesRenamedCategory_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("root");
    QTest::newRow("F2 in the tree") << "F2" << false;
    QTest::newRow("the category's property page") << "page" << false;
    QTest::newRow("the store's root, F2 in the tree") << "F2" << true;
}

void TestZBrowsing::noteWindowNamesRenamedCategory()
{
    QFETCH(QString, road);
    QFETCH(bool, root);
    ZNoteStore* store = openStore(QStringLiteral("renamed"), QStringLiteral("Mine"));
    QVERIFY(store);
    ZNoteCategory* travel = root ? store->getRootCategory()
                                 : CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Travel"));
    QVERIFY(travel);
    ZNote* lake = CatalogFixture::addNote(store, travel, QStringLiteral("Lake"));
    QVERIFY(lake);
    ZCatalogView* catalog = m_win->gui->catalogView();
    m_win->gui->leftTabWidget()->setCurrentWidget(catalog);
    catalog->onRefreshAction();
    QVERIFY(catalog->selectCatalog(travel));

    QList<QPointer<ZNoteEditor>> windows;
    const std::unique_ptr<QObject, std::function<void(QObject*)>> closeWindows(
        this, [&](QObject*) { closeAndShowMain(windows); });
    QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(lake);
    QVERIFY(window);
    windows << window;
    ZHtmlButton* button = window->categoryButton();
    QVERIFY(button->text().contains(travel->getName()));
    // The window's note is up, its editor with the keyboard.
    QTRY_COMPARE(QApplication::focusWidget(), window->frame()->getEditor()->getEditor());

    // The rename, in the main window.
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    const QString renamed = QStringLiteral("Journeys");
    if (road == QLatin1String("F2")) {
        // What F2 in the tree runs.
        ZTreeView* tree = catalog->treeView();
        catalog->onSetTitleAction();
        QTRY_VERIFY(tree->isEditing());
        ZHtmlLabelEditor* opened = nullptr;
        QTRY_VERIFY((opened = tree->viewport()->findChild<ZHtmlLabelEditor*>()) != nullptr);
        ZLineEditor* line = opened->lineEditor();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, renamed);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY(!tree->isEditing());
    } else {
        catalog->onPropertyAction();
        auto* page = qobject_cast<ZCatalogProperty*>(m_win->gui->centerTabWidget()->currentWidget());
        QVERIFY(page);
        ZLineEditor* line = page->nameEditor()->lineEditor();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, renamed);
        page->onOkClicked();
        page->onCloseClicked();
    }
    QCOMPARE(travel->getName(), renamed);

    QTRY_VERIFY2(button->text().contains(renamed), qPrintable(button->text()));
    QCOMPARE(zExactPointer<ZNoteCategory>(button->userData), travel);
}

// The list shows what the category the tree marks holds: back at the tree
// after a tag's or a day's notes, and after a sub-category was added (the
// tree marks the new one, open for its name).
void TestZBrowsing::listShowsTheMarkedCategory_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("Tag tab and back") << "tag";
    QTest::newRow("Date tab and back") << "date";
    QTest::newRow("sub-category added") << "child";
    QTest::newRow("sibling added") << "sibling";
}

void TestZBrowsing::listShowsTheMarkedCategory()
{
    QFETCH(QString, road);
    ZNoteStore* store = openStore(QStringLiteral("marked") + road);
    ZNoteCategory* work = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Work"));
    ZNoteCategory* home = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Home"));
    QVERIFY(work && home);
    ZNote* report = CatalogFixture::addNote(store, work, QStringLiteral("Report"));
    ZNote* budget = CatalogFixture::addNote(store, work, QStringLiteral("Budget"));
    ZNote* garden = CatalogFixture::addNote(store, home, QStringLiteral("Garden"));
    QVERIFY(report && budget && garden);
    auto* tag = new ZNoteTag;
    tag->setName(QStringLiteral("urgent"));
    tag->setStore(store);
    QVERIFY(store->insertTag(tag));
    QVERIFY(store->tagNote(report, tag));

    ZCatalogView* catalog = m_win->gui->catalogView();
    ZTabWidget* left = m_win->gui->leftTabWidget();
    left->setCurrentWidget(catalog);
    catalog->onRefreshAction();
    QVERIFY(catalog->selectCatalog(home));
    QCOMPARE(shownNotes(), QList<ZNote*>{garden});

    ZNoteCategory* marked = home;
    if (road == "tag" || road == "date") {
        left->setCurrentWidget(road == "tag" ? static_cast<QWidget*>(m_win->gui->tagView())
                                             : static_cast<QWidget*>(m_win->gui->dateView()));
        if (road == "tag")
            m_win->gui->onTagBrowse(tag, 0);
        else
            m_win->gui->onNoteListBrowse({report, budget});
        QCOMPARE(shownNotes().size(), road == "tag" ? 1 : 2);
        left->setCurrentWidget(catalog);
    } else {
        const int before = store->fetchCategoryByType(0).size();
        if (road == "child")
            catalog->onAddChildAction();
        else
            catalog->onAddSiblingAction();
        QCOMPARE(store->fetchCategoryByType(0).size(), before + 1);
        marked = m_win->gui->getCurrCategory();
        QVERIFY(marked && marked != home && marked != work);
        QCOMPARE(marked->getParentUid(), road == "child" ? home->getUid() : store->getRootCategory()->getUid());
        QTRY_VERIFY(catalog->treeView()->isEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!catalog->treeView()->isEditing());
    }

    QCOMPARE(m_win->gui->getCurrCategory(), marked);
    QList<ZNote*> held = marked->fetchNoteList();
    QCOMPARE(shownNotes(), held);
    QVERIFY2(statusText().contains(QStringLiteral("<i>%1</i>").arg(marked->getName().toHtmlEscaped())),
             qPrintable(statusText()));
    QVERIFY2(statusText().contains(QStringLiteral("Notes:%1").arg(held.size())), qPrintable(statusText()));
}

// Once the browsed store is closed, the status box no longer names it.
void TestZBrowsing::statusForgetsAClosedStore()
{
    const QList<ZNoteStore*> open = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : open)
        m_win->gui->closeNoteStore(store);
    ZNoteStore* store = openStore(QStringLiteral("closing"), QStringLiteral("Closing store"));
    m_win->gui->onCatalogSelected(store->getRootCategory());
    QVERIFY(statusText().contains(QStringLiteral("Closing store")));
    m_win->gui->closeNoteStore(store);
    QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
    QVERIFY2(!statusText().contains(QStringLiteral("Closing store")), qPrintable(statusText()));
}

void TestZBrowsing::catalogStatusEscapesNames()
{
    ZNoteStore* store = openStore(QStringLiteral("escape"), QStringLiteral("<b>Mine & yours</b>"));
    ZNoteCategory* category =
        CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("a<br>b %2 %4"));
    QVERIFY(category);
    CatalogFixture::addNote(store, category, QStringLiteral("n1"));
    CatalogFixture::addCategory(store, category, QStringLiteral("sub1"));
    CatalogFixture::addCategory(store, category, QStringLiteral("sub2"));
    category->fetchSubCategorys();

    m_win->gui->onCatalogSelected(category);
    const QString expected = QStringLiteral("NoteStore:<i>&lt;b&gt;Mine &amp; yours&lt;/b&gt;</i>&nbsp;&nbsp;&nbsp;&nbsp;"
                                            "Category:<i>a&lt;br&gt;b %2 %4</i>&nbsp;&nbsp;Notes:1&nbsp;&nbsp;Childs:2");
    QCOMPARE(statusText(), expected);
}

void TestZBrowsing::flaggedCategoryIsLocked()
{
    ZNoteStore* store = openStore(QStringLiteral("lock"));
    ZNoteCategory* plain = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("plain"));
    ZNoteCategory* locked = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("locked"), 8);
    QVERIFY(plain && locked);
    m_win->gui->onCatalogSelected(locked);
    QVERIFY(gridModel());
    QVERIFY(gridModel()->isListLocked());
    m_win->gui->onCatalogSelected(plain);
    QVERIFY(!gridModel()->isListLocked());
}

void TestZBrowsing::tagBrowse()
{
    ZNoteStore* store = openStore(QStringLiteral("tags"));
    ZNote* a = note(store, QStringLiteral("tagged"), QStringLiteral("t"));
    QVERIFY(note(store, QStringLiteral("untagged"), QStringLiteral("u")));
    auto* tag = new ZNoteTag;
    tag->setName(QStringLiteral("red"));
    tag->setStore(store);
    QVERIFY(store->insertTag(tag));
    QVERIFY(store->tagNote(a, tag));
    m_win->gui->onCatalogSelected(store->getRootCategory());
    QCOMPARE(shownNotes().size(), 2);

    {
        ZLogCapture log(ZLogging::WarnLevel);
        m_plugin.messages.clear();
        m_win->gui->onTagBrowse(nullptr);
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no ZNoteTag Selected")));
        QCOMPARE(shownNotes().size(), 2);
        QVERIFY(m_plugin.messages.isEmpty());
    }

    QVERIFY(statusText().contains(QStringLiteral("Category:")));
    m_win->gui->onTagSelected(tag);
    // The list shows a tag's notes: no category is named any more.
    QCOMPARE(statusText(), QString());
    QCOMPARE(shownNotes().size(), 1);
    QCOMPARE(shownNotes().first()->getUid(), a->getUid());
    QCOMPARE(m_plugin.messages, QStringList{QStringLiteral("zthingSelected ") + tag->getUid()});
}

void TestZBrowsing::categoryChangesCoalesced()
{
    ZNoteStore* store = openStore(QStringLiteral("coalesce"));
    ZNoteCategory* one = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("one"));
    ZNoteCategory* two = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("two"));
    QCoreApplication::processEvents();
    m_plugin.messages.clear();

    for (int i = 0; i < 5; ++i)
        emit store->categoryChanged(store, one);
    emit store->categoryAdded(store, two);
    emit store->categoryChanged(store, one);
    QVERIFY(m_plugin.messages.isEmpty());
    QTRY_COMPARE(m_plugin.messages.size(), 2);
    QCOMPARE(m_plugin.messages,
             (QStringList{QStringLiteral("zthingSelected ") + one->getUid(),
                          QStringLiteral("zthingSelected ") + two->getUid()}));
    QTest::qWait(50);
    QCOMPARE(m_plugin.messages.size(), 2);
}

void TestZBrowsing::noteTabTellsListeners()
{
    ZNoteStore* store = openStore(QStringLiteral("listen"));
    ZNote* a = note(store, QStringLiteral("A"), QStringLiteral("a"));
    m_win->gui->openCenterTab(a, QString());
    m_win->gui->onToNoteListView();
    m_plugin.messages.clear();
    QCOMPARE(m_win->gui->switchCenterTab(a), 0);
    QCOMPARE(m_plugin.messages, QStringList{QStringLiteral("zthingSelected ") + a->getUid()});

    // Listeners are told in ascending order of their ids, whatever the
    // order they registered in; a pair given twice is told once.
    RecordingPlugin early, late;
    QScopedPointer<ZExtension> z(startExtension(QStringLiteral("ext.zz"), &late));
    QScopedPointer<ZExtension> b(startExtension(QStringLiteral("ext.aa"), &early));
    m_plugin.name = QStringLiteral("ext.recorder");
    m_win->gui->registZThingSelectedListener(QStringLiteral("ext.zz"), QStringLiteral("ZNote"));
    m_win->gui->registZThingSelectedListener(QStringLiteral("ext.aa"), QStringLiteral("ZNote"));
    m_win->gui->registZThingSelectedListener(QStringLiteral("ext.aa"), QStringLiteral("ZNote"));
    m_win->gui->registZThingSelectedListener(QStringLiteral("ext.aa"), QStringLiteral("ZNoteTag"));
    RecordingPlugin::told.clear();
    QSignalSpy selected(m_win->gui.data(), &ZNoteMainGui::zthingSelected);
    m_win->gui->notifyZThingSelected(QStringLiteral("ZNote"), a->getUid());
    QCOMPARE(RecordingPlugin::told, (QStringList{"ext.aa zthingSelected", "ext.recorder zthingSelected",
                                                  "ext.zz zthingSelected"}));
    QCOMPARE(early.messages, QStringList{QStringLiteral("zthingSelected ") + a->getUid()});
    QCOMPARE(selected.count(), 1);
    ZExtensionManager::getInstance()->extensions.removeAll(z.data());
    ZExtensionManager::getInstance()->extensions.removeAll(b.data());
}

// A note open in a tab and another in the grid's cell: when the note list
// comes back to the front (its tab clicked, F5, the note's tab closed), the
// listeners (the property panel) are told of the note the user is on again,
// the one of the cell, else the list's current card, not left on the tab's.
void TestZBrowsing::noteListBackInFrontTellsItsNote_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("cell");
    QTest::newRow("the list's tab clicked") << "click" << true;
    QTest::newRow("Goto Note ListView") << "F5" << true;
    QTest::newRow("the note's tab closed") << "close" << true;
    QTest::newRow("the list's tab clicked, no cell open") << "click" << false;
}

void TestZBrowsing::noteListBackInFrontTellsItsNote()
{
    QFETCH(QString, road);
    QFETCH(bool, cell);
    ZNoteStore* store = openStore(QStringLiteral("front"));
    ZNote* inTab = note(store, QStringLiteral("In a tab"), QStringLiteral("<p>tab</p>"));
    ZNote* inCell = note(store, QStringLiteral("In the cell"), QStringLiteral("<p>cell</p>"));
    QVERIFY(inTab && inCell);
    m_win->gui->onCatalogSelected(store->getRootCategory());
    ZNoteListView* list = m_win->gui->noteListView();
    QTRY_VERIFY(list->modelData().contains(inCell));
    QCOMPARE(m_win->gui->openCenterTab(inTab, QString()), 0);
    m_win->gui->onToNoteListView();

    // The other note in the grid: opened in its cell, or its card current.
    QModelIndex card;
    for (int row = 0; row < list->proxyModel()->rowCount() && !card.isValid(); ++row) {
        const QModelIndex index = list->proxyModel()->index(row, 0);
        if (zExactPointer<ZNote>(index.data(ZItemRole)) == inCell)
            card = index;
    }
    QVERIFY(card.isValid());
    list->tableView()->setCurrentIndex(card);
    if (cell) {
        list->cellDelegate()->onOpenEditor(card);
        QTRY_COMPARE(list->cellDelegate()->editedNote(), inCell);
    }

    // The tab to the front: its note is the one told.
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    ZNoteCellEditor* tab = frameOf(inTab);
    QVERIFY(tab);
    m_plugin.messages.clear();
    tabs->setCurrentWidget(tab);
    QCOMPARE(m_plugin.messages, QStringList{QStringLiteral("zthingSelected ") + inTab->getUid()});

    // The list back in front.
    m_plugin.messages.clear();
    if (road == QLatin1String("click")) {
        ZTabBar* bar = tabs->getTabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tabs->indexOf(list)).center());
    } else if (road == QLatin1String("F5")) {
        m_win->gui->onToNoteListView();
    } else {
        tabs->closeTab(tabs->indexOf(tab));
    }
    QCOMPARE(tabs->currentWidget(), list);
    QVERIFY2(!m_plugin.messages.isEmpty(), "no note told");
    QCOMPARE(m_plugin.messages.last(), QStringLiteral("zthingSelected ") + inCell->getUid());
    if (cell)
        QCOMPARE(list->cellDelegate()->editedNote(), inCell);
}

// Commands of the Extensions menu and of the per-kind lists go to their
// extension; a disabled extension's command is listed but does nothing.
void TestZBrowsing::exportCurrentNoteIsTheShownOne_data()
{
    QTest::addColumn<bool>("listHasOther"); // the note list's current note is another one
    QTest::addColumn<bool>("listInFront");  // the note list is shown again after the search
    QTest::addColumn<bool>("noteGone");     // the tab's note object went, the tab stayed
    QTest::newRow("opened from a search, no note current in the list") << false << false << false;
    QTest::newRow("opened from a search, another note current in the list") << true << false << false;
    QTest::newRow("the list in front again") << true << true << false;
    QTest::newRow("the tab's note object gone") << true << false << true;
}

// Export Current Note exports the note the window shows: one opened from a
// search result in its tab, the list's current note when the list is in
// front.
void TestZBrowsing::exportCurrentNoteIsTheShownOne()
{
    QFETCH(bool, listHasOther);
    QFETCH(bool, listInFront);
    QFETCH(bool, noteGone);
    ZNoteStore* store = openStore(QStringLiteral("shown"));
    ZNote* found = note(store, QStringLiteral("Found"), QStringLiteral("<p>found by a search</p>"));
    ZNote* other = note(store, QStringLiteral("Other"), QStringLiteral("<p>the list's own</p>"));
    QVERIFY(found && other);
    m_win->gui->onCatalogSelected(store->getRootCategory());
    ZNoteListView* list = m_win->gui->noteListView();
    list->tableView()->setCurrentIndex(QModelIndex());
    // The grid's cells are searched for the other note.
    QAbstractItemModel* cells = list->proxyModel();
    for (int row = 0; listHasOther && row < cells->rowCount() && list->getCurrNote() != other; ++row) {
        for (int column = 0; column < cells->columnCount() && list->getCurrNote() != other; ++column)
            list->tableView()->setCurrentIndex(cells->index(row, column));
    }
    QCOMPARE(list->getCurrNote(), listHasOther ? other : nullptr);

    // A search result opens its note as the search box does.
    ZExtensionManager::getInstance()->sendMessage2Main(QStringLiteral("zthingSelected"),
                                                       {{QStringLiteral("thing"), QVariant::fromValue(found)}});
    QVERIFY(frameOf(found));
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), static_cast<QWidget*>(frameOf(found)));
    if (listInFront)
        m_win->gui->onToNoteListView();
    if (noteGone) {
        // As when the store's notes go (a full version replaces its
        // database) while the tab keeps an edit that could not be written.
        ZNoteCellEditor* frame = frameOf(found);
        QVERIFY(frame);
        store->closeDb();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frame->getNote());
        QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), static_cast<QWidget*>(frame));
    }

    auto* exportNote = m_win->host->findChild<QAction*>(QStringLiteral("actExportCurrNote"));
    QVERIFY(exportNote);
    const QString page = m_dir.path() + QStringLiteral("/shown%1.htm").arg(m_stores);
    m_dialogs->saveFile = page;
    const int warningsBefore = m_dialogs->warnings;
    exportNote->trigger();
    m_dialogs->saveFile.clear();
    if (noteGone) {
        // Told there is no note, and no other note exported in its place.
        QCOMPARE(m_dialogs->warnings, warningsBefore + 1);
        QVERIFY(!QFileInfo::exists(page));
        m_win->gui->centerTabWidget()->closeTab();
        return;
    }
    QCOMPARE(m_dialogs->warnings, warningsBefore);
    const QByteArray written = readAll(page);
    const QByteArray expected = listInFront ? "the list's own" : "found by a search";
    QVERIFY2(written.contains(expected), written.constData());
}

void TestZBrowsing::extensionCommands()
{
    RecordingPlugin off;
    QScopedPointer<ZExtension> disabled(startExtension(QStringLiteral("ext.off"), &off, false));
    m_plugin.name = QStringLiteral("ext.recorder");
    auto command = [](const QString& extension, const QString& name, const QString& display) {
        auto* c = new ZCommandParam;
        c->setExtensionId(extension);
        c->setName(name);
        c->setDisplayName(display);
        return c;
    };
    QScopedPointer<ZCommandParam> run(command(QStringLiteral("ext.recorder"), QStringLiteral("run"), QStringLiteral("Run It")));
    QScopedPointer<ZCommandParam> dead(command(QStringLiteral("ext.off"), QStringLiteral("dead"), QStringLiteral("Sleeping")));
    m_win->gui->registExtensionMenu(run.data());
    m_win->gui->registExtensionMenu(nullptr);
    m_win->gui->registExtensionMenu(dead.data());
    ZMenuView* menu = m_win->gui->extensionsMenu();
    emit menu->aboutToShow();
    QStringList shown;
    for (QAction* a : menu->actions())
        shown << a->text();
    QVERIFY(shown.mid(shown.size() - 2) == QStringList({"Run It", "Sleeping"}));
    RecordingPlugin::told.clear();
    menu->actions().at(shown.indexOf(QStringLiteral("Sleeping")))->trigger();
    QVERIFY(RecordingPlugin::told.isEmpty());
    menu->actions().at(shown.indexOf(QStringLiteral("Run It")))->trigger();
    QCOMPARE(RecordingPlugin::told, QStringList{"ext.recorder run"});
    emit menu->aboutToHide();

    // The per-kind lists: "ZTag" is the tag list's key, "ZNoteTag" none.
    RecordingPlugin::told.clear();
    m_win->gui->registZThingContextMenu(QStringLiteral("ZNoteTag"), run.data());
    m_win->gui->registZThingContextMenu(QStringLiteral("ZNote"), nullptr);
    m_win->gui->registZThingContextMenu(QStringLiteral("ZNote"), run.data());
    QStringListModel rows(QStringList{"a", "b", "c"});
    m_win->gui->ontNoteMenuTriggered(rows.index(1));
    m_win->gui->ontTagMenuTriggered(rows.index(0));
    QVERIFY(RecordingPlugin::told.isEmpty());
    m_win->gui->ontNoteMenuTriggered(rows.index(0));
    QCOMPARE(RecordingPlugin::told, QStringList{"ext.recorder run"});
    ZExtensionManager::getInstance()->extensions.removeAll(disabled.data());
}

// "zthingSelected" browses a category or a tag (and shows its tab) or
// opens a note; any other message does nothing. A category with a password
// is asked for first.
void TestZBrowsing::messagesToTheWindow()
{
    ZNoteStore* store = openStore(QStringLiteral("messages"));
    ZNoteCategory* work = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Work"));
    ZNote* a = CatalogFixture::addNote(store, work, QStringLiteral("in work"));
    auto* tag = new ZNoteTag;
    tag->setName(QStringLiteral("blue"));
    tag->setStore(store);
    QVERIFY(store->insertTag(tag));
    ZTabWidget* left = m_win->gui->leftTabWidget();
    left->setCurrentIndex(2);

    using Params = QMap<QString, QVariant>;
    QCOMPARE(m_win->gui->onMessage(QStringLiteral("open"), Params{{"thing", QVariant::fromValue(work)}}), 0);
    QVERIFY(shownNotes().isEmpty() || !shownNotes().contains(a));
    QCOMPARE(m_win->gui->onMessage(QStringLiteral("zthingSelected"), Params{{"thing", QVariant::fromValue(work)}}), 0);
    QCOMPARE(shownNotes(), QList<ZNote*>{a});
    QCOMPARE(left->currentWidget(), static_cast<QWidget*>(m_win->gui->catalogView()));

    QCOMPARE(m_win->gui->onMessage(QStringLiteral("zthingSelected"), Params{{"thing", QVariant::fromValue(tag)}}), 0);
    QVERIFY(shownNotes().isEmpty());
    QCOMPARE(left->currentWidget(), static_cast<QWidget*>(m_win->gui->tagView()));

    QCOMPARE(m_win->gui->onMessage(QStringLiteral("zthingSelected"), Params{{"thing", QVariant::fromValue(a)}}), 0);
    QVERIFY(frameOf(a));
    // A thing of another type, or none, changes nothing.
    QCOMPARE(m_win->gui->onMessage(QStringLiteral("zthingSelected"),
                                   Params{{"thing", QVariant::fromValue(static_cast<ZThing*>(work))}}), 0);
    QVERIFY(shownNotes().isEmpty());

    // A category with a password is asked for; a refusal browses nothing.
    work->setPasswd(ZNoteStore::hashPassword(QStringLiteral("secret")));
    m_dialogs->dialogRuns = 0;
    m_dialogs->answer = nullptr;
    QCOMPARE(m_win->gui->onMessage(QStringLiteral("zthingSelected"), Params{{"thing", QVariant::fromValue(work)}}), 0);
    QCOMPARE(m_dialogs->dialogRuns, 1);
    QVERIFY(shownNotes().isEmpty());
}

void TestZBrowsing::lazyDefaultPanels()
{
    QStringList ids{QStringLiteral("ClipBoard"), QStringLiteral("TolvarNoteProperty")};
    QList<ZTabMetaData*> metas;
    for (const QString& id : ids) {
        auto* meta = new ZTabMetaData(m_win->gui);
        meta->setId(id);
        meta->setName(id);
        meta->setWidget(new QLabel(id));
        QCOMPARE(m_win->gui->addWidget2Right(meta), 0);
        m_win->gui->rightPanel()->collapse(id);
        QVERIFY(m_win->gui->rightPanel()->frame(id)->isCollapsed());
    }
    m_win->gui->onLazyDefaultExtension();
    for (const QString& id : ids)
        QVERIFY2(!m_win->gui->rightPanel()->frame(id)->isCollapsed(), qPrintable(id));
    for (const QString& id : ids)
        m_win->gui->removeWidget2Right(id);
}

// Alt+N makes a plain-text note in the current category wherever the focus
// is in the window, also while a note tab hides the grid.
void TestZBrowsing::altNMakesTextNoteAnywhere_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("category tree") << "tree";
    QTest::newRow("grid") << "grid";
    QTest::newRow("centre tab over the grid") << "tab";
}

void TestZBrowsing::altNMakesTextNoteAnywhere()
{
    QFETCH(QString, focus);
    ZNoteStore* store = openStore(QStringLiteral("altn"));
    QVERIFY(store);
    ZNoteCategory* category = m_win->gui->getCurrCategory();
    QVERIFY(category);
    QCOMPARE(category->getStore(), store);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));

    QWidget* target = nullptr;
    if (focus == QLatin1String("tree")) {
        target = m_win->gui->catalogView()->findChild<ZTreeView*>();
    } else if (focus == QLatin1String("grid")) {
        target = m_win->gui->noteListView()->tableView();
    } else {
        auto* meta = new ZTabMetaData;
        meta->setName(QStringLiteral("page"));
        meta->setWidget(new QTextEdit);
        QCOMPARE(m_win->gui->addTab2Center(meta), 1);
        target = meta->getWidget();
    }
    QVERIFY(target);
    target->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key_N, Qt::AltModifier);
    const QList<ZNote*> notes = store->fetchNoteList(category);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first()->getContentType() & ZNOTE_TYPE_TEXT, uint(ZNOTE_TYPE_TEXT));
    // The grid is in front to show it.
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), m_win->gui->noteListView());
    if (focus == QLatin1String("tab"))
        m_win->gui->centerTabWidget()->closeTab(1);
}

// Every road by which the user makes a note outside the grid opens it in the
// grid's editor, also while that editor is open on another note: the
// edit there is written first, and the line typed next lands in the new note.
namespace {
// Seen by a script as "pump": answers true once the events let through
// while the script runs have turned the event loop a few times, so a script
// looping on it lasts as long as a slow one would, whatever the machine.
class PumpProbe : public QObject
{
    Q_OBJECT
public:
    PumpProbe()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { ++m_turns; });
    }
    // Run at every ask while the script runs.
    std::function<void()> onAsk;
    // When set, turned() answers true only once this does too.
    std::function<bool()> until;
    Q_INVOKABLE bool turned()
    {
        if (onAsk)
            onAsk();
        if (!m_timer.isActive()) {
            m_turns = 0;
            m_timer.start();
        }
        if (m_turns < 3 || (until && !until()))
            return false;
        m_timer.stop();
        return true;
    }

private:
    QTimer m_timer;
    int m_turns = 0;
};

// Seen by a script as "probe": hands the script's note to the test.
class NoteProbe : public QObject
{
    Q_OBJECT
public:
    std::function<void(ZNote*)> onAsk;
    Q_INVOKABLE void ask(QObject* note)
    {
        if (onAsk)
            onAsk(qobject_cast<ZNote*>(note));
    }
};

// The row of a tree model whose thing has the uid, searched breadth first
// below the top rows.
QModelIndex rowOf(QAbstractItemModel* model, const QString& uid)
{
    QModelIndexList queue{QModelIndex()};
    while (!queue.isEmpty()) {
        const QModelIndex parent = queue.takeFirst();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex row = model->index(r, 0, parent);
            if (row.data(ZUidRole).toString() == uid && parent.isValid())
                return row;
            queue << row;
        }
    }
    return QModelIndex();
}

// Text an input method commits into `widget`.
void commitInput(QWidget* widget, const QString& text)
{
    QInputMethodEvent input;
    input.setCommitString(text);
    QCoreApplication::sendEvent(widget, &input);
}

// Keys typed on the keyboard: queued for `widget` as the window system
// queues them, to arrive when the event loop next runs.
// The rows of the note table in the store file, read on a connection of
// its own.
int noteRowsInFile(const QString& file)
{
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("noteRowsInFile"));
        db.setDatabaseName(file);
        QSqlQuery count(db);
        if (db.open() && count.exec(QStringLiteral("SELECT count(*) FROM note")) && count.next())
            rows = count.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("noteRowsInFile"));
    return rows;
}

void postTyping(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        const int key = Qt::Key_A + (c.toLower().unicode() - 'a');
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
}

// A template "Slow" in `folder` whose script runs until the script's
// "pump" says so; null when it cannot be written or read.
std::unique_ptr<ZNoteTemplate> slowTemplate(const QString& folder)
{
    QDir().mkpath(folder);
    const auto write = [&folder](const QString& name, const QByteArray& bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (!write(QStringLiteral("tolvarnote_template.json"), R"({ "templeName" : "Slow", "templeIcon" : "icon.png" })")
        || !write(QStringLiteral("index.htm"), "<p>Agenda</p>")
        || !write(QStringLiteral("tolvarnote_template.js"), "(function () { while (!pump.turned()) {} })"))
        return nullptr;
    auto temple = std::make_unique<ZNoteTemplate>();
    if (!temple->loadFromFolder(folder))
        return nullptr;
    return temple;
}

// Keys of a compose sequence as the X keyboard sends them (the key symbol
// as the native key), queued for `widget`: "'e" after Multi_key (^)
// composes é, "\"i" composes ï. A letter beyond ASCII is what an input
// method that composed it commits.
// With `now`, they are sent at once instead, as typing the window system
// delivers before anything queued.
void postComposeTyping(QWidget* widget, const QString& keys, bool now = false)
{
    const auto send = [widget, now](QEvent* event) {
        if (!now) {
            QCoreApplication::postEvent(widget, event);
            return;
        }
        QCoreApplication::sendEvent(widget, event);
        delete event;
    };
    for (const QChar c : keys) {
        if (c.unicode() > 127) {
            auto* input = new QInputMethodEvent;
            input->setCommitString(QString(c));
            send(input);
            continue;
        }
        int key = 0;
        quint32 symbol = c.unicode();
        QString text(c);
        if (c == QLatin1Char('^')) {
            key = Qt::Key_Multi_key;
            symbol = 0xff20;
            text.clear();
        } else if (c == QLatin1Char('\'')) {
            key = Qt::Key_Apostrophe;
        } else if (c == QLatin1Char('"')) {
            key = Qt::Key_QuoteDbl;
        } else if (c == QLatin1Char(' ')) {
            key = Qt::Key_Space;
        } else {
            key = Qt::Key_A + (c.unicode() - 'a');
        }
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            send(new QKeyEvent(type, key, Qt::NoModifier, 0, symbol, 0, text));
    }
}

// An input method composing as the X compose tables do, for two
// sequences: Multi_key ' e and Multi_key " i, while the object with the
// keyboard takes an input method's text (as Qt last heard). What it
// composes goes to that object.
class ComposeMethod : public QPlatformInputContext
{
public:
    bool isValid() const override { return true; }
    bool filterEvent(const QEvent* event) override
    {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->type() != QEvent::KeyPress || !inputMethodAccepted()
            || (m_sequence.isEmpty() && key->nativeVirtualKey() != 0xff20))
            return false;
        m_sequence << key->nativeVirtualKey();
        if (m_sequence.size() < 3)
            return true;
        const QString composed = m_sequence.at(1) == '\'' && m_sequence.at(2) == 'e' ? QStringLiteral("\u00e9")
                                 : m_sequence.at(1) == '"' && m_sequence.at(2) == 'i' ? QStringLiteral("\u00ef")
                                                                                       : QString();
        m_sequence.clear();
        if (composed.isEmpty())
            return false;
        QInputMethodEvent input;
        input.setCommitString(composed);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &input);
        return true;
    }

private:
    QList<quint32> m_sequence;
};
}

void TestZBrowsing::userMadeNoteOpensForTyping_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("new-note hot key") << "hot key";
    QTest::newRow("new-note hot key, an empty cell's menu open") << "hot key over a menu";
    QTest::newRow("tray menu's New Note") << "tray";
    QTest::newRow("Ctrl+N in the category tree") << "ctrl+n";
    QTest::newRow("category tree's New Note") << "tree";
    QTest::newRow("template opened from outside") << "template";
    QTest::newRow("grid's template menu, slow script") << "slow template";
    QTest::newRow("template menu entry clicked, slow script") << "slow template menu";
    QTest::newRow("grid's New Note under a tag with a slow script") << "slow tag";
    QTest::newRow("new-note hot key into a category with a slow script") << "slow category";
    QTest::newRow("File menu's New Note") << "file menu";
    QTest::newRow("Ctrl+N in the grid's editor") << "ctrl+n grid";
    QTest::newRow("Ctrl+N in the grid's editor of a plain text note") << "ctrl+n plain grid";
    QTest::newRow("empty area's menu, New Note chosen with Return") << "empty menu return";
    QTest::newRow("empty area's menu, New Note chosen with its Ctrl+N") << "empty menu ctrl+n";
    QTest::newRow("empty area's menu, New Note clicked") << "empty menu click";
}

void TestZBrowsing::userMadeNoteOpensForTyping()
{
    QFETCH(QString, road);
    ZNoteStore* store = openStore(QStringLiteral("made"));
    QVERIFY(store);
    ZNoteCategory* category = m_win->gui->getCurrCategory();
    QVERIFY(category);
    QCOMPARE(category->getStore(), store);
    auto* edited = new ZNote;
    edited->setStore(store);
    edited->setContentType(road.contains(QLatin1String("plain")) ? ZNOTE_TYPE_TEXT : ZNOTE_TYPE_ZNF);
    edited->setName(QStringLiteral("Plan"));
    edited->setContent(QStringLiteral("<p>Milk</p>"));
    QVERIFY(store->insertNote(edited, category));
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));

    ZNoteListView* list = m_win->gui->noteListView();
    m_win->gui->onCatalogSelected(category);
    QTRY_VERIFY(list->modelData().contains(edited));
    const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, edited->getUid());
    QCOMPARE(found.size(), 1);
    const QModelIndex cell = list->proxyModel()->mapFromSource(found.first());
    list->tableView()->setCurrentIndex(cell);
    list->cellDelegate()->onOpenEditor(cell);
    QPointer<ZNoteCellEditor> grid = list->cellDelegate()->currentFrame();
    QVERIFY(grid && grid->getNote() == edited);
    typeInto(*grid, QStringLiteral(" and eggs"));
    QVERIFY(grid->getEditor()->isDirty());
    // A script the road runs is done with the new note before an editor
    // shows it: the grid's editor stays where it was while the script runs.
    bool editorMovedDuringRun = false;
    // What the user types while a script runs is for the new note as well.
    bool typedDuringRun = false;
    // Text an input method committed while the note was coming.
    QString committed;
    const auto typeDuringRun = [&] {
        if (!typedDuringRun && QApplication::focusWidget())
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("held"));
        typedDuringRun = true;
    };
    // Typed as the run ends, before what it held is passed on: after it.
    bool typedAtRunEnd = false;
    const QMetaObject::Connection runEnd = connect(ZScriptRunner::instance(), &ZScriptRunner::finished, this, [&] {
        if (typedDuringRun && !typedAtRunEnd && QApplication::focusWidget()) {
            typedAtRunEnd = true;
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("late"));
        }
    });
    const std::unique_ptr<QObject, std::function<void(QObject*)>> runEndGoes(
        this, [runEnd](QObject*) { disconnect(runEnd); });

    if (road == QLatin1String("hot key")) {
        QVERIFY(m_win->gui->newNoteHotKey());
        emit m_win->gui->newNoteHotKey()->activated();
    } else if (road == QLatin1String("hot key over a menu")) {
        // A click in an empty cell of the grid left its menu open.
        QMenu* menu = list->createEmptyCellMenu(false);
        const std::unique_ptr<QMenu> menuGoes(menu);
        menu->popup(m_win->host->mapToGlobal(QPoint(300, 300)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        QVERIFY(m_win->gui->newNoteHotKey());
        emit m_win->gui->newNoteHotKey()->activated();
        // What is typed now goes where the window system sends it: to a
        // menu still open.
        QWidget* typedAt = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                             : QApplication::focusWidget();
        QVERIFY(typedAt);
        postTyping(typedAt, QStringLiteral("kept"));
        QCoreApplication::sendPostedEvents();
    } else if (road == QLatin1String("tray")) {
        QVERIFY(m_win->gui->trayMenu());
        const QList<QAction*> entries = m_win->gui->trayMenu()->actions();
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries.first()->objectName(), QStringLiteral("actNewNote"));
        entries.first()->trigger();
    } else if (road == QLatin1String("ctrl+n")) {
        auto* tree = m_win->gui->catalogView()->findChild<ZTreeView*>();
        QVERIFY(tree);
        tree->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), tree);
        QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
    } else if (road == QLatin1String("tree")) {
        m_win->gui->catalogView()->onNewExtNoteAction();
    } else if (road == QLatin1String("slow template") || road == QLatin1String("slow template menu")) {
        // Create > New Note From Templates with a template whose script
        // runs while the grid lists the note.
        // Listed in the menu for the rest of the process once added there.
        std::unique_ptr<ZNoteTemplate> own = slowTemplate(m_dir.path() + QStringLiteral("/slowtemplate"));
        QVERIFY(own);
        ZNoteTemplate* temple = own.get();
        PumpProbe probe;
        probe.onAsk = [&] {
            editorMovedDuringRun |= list->cellDelegate()->editedNote() != edited;
            typeDuringRun();
        };
        QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
        QVERIFY(engine);
        engine->globalObject().setProperty(QStringLiteral("pump"), engine->newQObject(&probe));
        if (road == QLatin1String("slow template")) {
            list->newNoteAction(ZNOTE_TYPE_ZNF, temple);
        } else {
            // Its entry clicked in the menu: the menu lets go of its
            // entries while the script runs.
            ZNoteTemplate::AddTemple(own.release());
            ZMenuView* menu = list->templeMenu();
            menu->popup(m_win->host->mapToGlobal(QPoint(300, 200)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            QAction* entry = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == QLatin1String("Slow"))
                    entry = action;
            }
            QVERIFY(entry);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
            // An input method's text committed before the note is made.
            QVERIFY(QApplication::focusWidget());
            commitInput(QApplication::focusWidget(), QStringLiteral("ime"));
            committed = QStringLiteral("ime");
            QTRY_COMPARE(store->fetchNoteList(category).size(), 2);
            QTRY_VERIFY(!ZScriptRunner::instance()->isRunning());
        }
        engine->globalObject().setProperty(QStringLiteral("pump"), QScriptValue());
    } else if (road == QLatin1String("slow tag")) {
        // The grid's New Note while a tag is chosen in the tag panel: the
        // note is tagged, and the tag's script runs while the grid lists it.
        const QString script = QStringLiteral("(function () { while (!pump.turned()) {} })");
        auto* tag = new ZNoteTag;
        tag->setStore(store);
        tag->setName(QStringLiteral("Slow"));
        tag->setScript(script);
        QVERIFY(store->insertTag(tag));
        QVERIFY(store->approveScript(script));
        ZTagView* tags = m_win->gui->tagView();
        m_win->gui->leftTabWidget()->setCurrentWidget(tags);
        QTRY_VERIFY(tags->isVisible());
        tags->onRefreshAction();
        const QModelIndex tagRow = rowOf(tags->treeView()->model(), tag->getUid());
        QVERIFY(tagRow.isValid());
        tags->treeView()->selectionModel()->setCurrentIndex(tagRow, QItemSelectionModel::ClearAndSelect);
        QCOMPARE(m_win->gui->getCurrTag(), tag);
        QCOMPARE(m_win->gui->getCurrCategory(), category);
        PumpProbe probe;
        probe.onAsk = [&] {
            editorMovedDuringRun |= list->cellDelegate()->editedNote() != edited;
            typeDuringRun();
        };
        QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
        QVERIFY(engine);
        engine->globalObject().setProperty(QStringLiteral("pump"), engine->newQObject(&probe));
        list->onNewExtNoteAction();
        engine->globalObject().setProperty(QStringLiteral("pump"), QScriptValue());
        m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->catalogView());
    } else if (road == QLatin1String("slow category")) {
        const QString script = QStringLiteral("(function () { while (!pump.turned()) {} })");
        category->setScript(script);
        QVERIFY(store->approveScript(script));
        PumpProbe probe;
        probe.onAsk = [&] {
            editorMovedDuringRun |= list->cellDelegate()->editedNote() != edited;
            typeDuringRun();
        };
        QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
        QVERIFY(engine);
        engine->globalObject().setProperty(QStringLiteral("pump"), engine->newQObject(&probe));
        QVERIFY(m_win->gui->newNoteHotKey());
        emit m_win->gui->newNoteHotKey()->activated();
        engine->globalObject().setProperty(QStringLiteral("pump"), QScriptValue());
        QVERIFY(typedDuringRun);
    } else if (road == QLatin1String("file menu")) {
        QAction* entry = list->findChild<QAction*>(QStringLiteral("actNewExtNote"));
        QVERIFY(entry);
        entry->trigger();
    } else if (road.startsWith(QLatin1String("empty menu"))) {
        // The one-entry menu a click on the grid's empty area opens, its
        // entry chosen by a key, by the key it shows or by the mouse.
        QMenu* menu = list->createEmptyCellMenu(false);
        const std::unique_ptr<QMenu> menuGoes(menu);
        menu->popup(m_win->host->mapToGlobal(QPoint(300, 300)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        QCOMPARE(menu->actions().size(), 1);
        QAction* entry = menu->actions().first();
        QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        if (road == QLatin1String("empty menu return")) {
            menu->setActiveAction(entry);
            QTest::keyClick(menu, Qt::Key_Return);
        } else if (road == QLatin1String("empty menu ctrl+n")) {
            QTest::keyClick(menu, Qt::Key_N, Qt::ControlModifier);
        } else {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        }
        QTRY_VERIFY(!menu->isVisible());
    } else if (road == QLatin1String("ctrl+n grid") || road == QLatin1String("ctrl+n plain grid")) {
        QTRY_VERIFY(grid->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    } else {
        const QString path = m_dir.path() + QStringLiteral("/outside/shopping.znt");
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QVERIFY(ZZipEngine::appendContentToArchive(
            path, QByteArray(R"({ "templeName" : "Shopping", "templeIcon" : "icon.png" })"),
            QStringLiteral("tolvarnote_template.json")));
        QVERIFY(ZZipEngine::appendContentToArchive(path, QByteArray("<p>List</p>"), QStringLiteral("index.htm")));
        m_win->gui->onMainAppMsg(path);
    }
    // Typed at once, before the event loop turns again: wherever the keys
    // land now, they are the new note's.
    if (road != QLatin1String("hot key over a menu")) {
        QWidget* typedAt = QApplication::focusWidget();
        QVERIFY(typedAt);
        postTyping(typedAt, QStringLiteral("kept"));
    }

    QList<ZNote*> made = store->fetchNoteList(category);
    made.removeAll(edited);
    QCOMPARE(made.size(), 1);
    ZNote* fresh = made.first();
    QTRY_COMPARE(list->cellDelegate()->editedNote(), fresh);
    // The note left was written before the grid's editor took the new one.
    QVERIFY(edited->getContent(true).contains(QStringLiteral("and eggs")));
    ZNoteCellEditor* frame = list->cellDelegate()->currentFrame();
    QVERIFY(frame && frame->getNote() == fresh);
    QTRY_VERIFY(frame->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(!editorMovedDuringRun);
    // The keys typed next go into it, where its editor put the caret. On
    // the roads that end their typing before the editor has it, what was
    // typed arrives without more.
    const bool typingGoesOn = road != QLatin1String("hot key over a menu") && road != QLatin1String("slow category");
    // In the order typed: during the script, right after the command, then
    // once the editor was in sight.
    const QString typed = committed + QString(typedDuringRun ? QStringLiteral("held") : QString())
                          + QString(typedAtRunEnd ? QStringLiteral("late") : QString()) + QStringLiteral("kept")
                          + QString(typingGoesOn ? QStringLiteral("jam") : QString());
    if (typingGoesOn) {
        QCoreApplication::sendPostedEvents();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("jam"));
        QTRY_VERIFY(frame->getEditor()->isDirty());
    } else {
        QTRY_VERIFY2(frame->getEditor()->htmlString().contains(typed), qPrintable(frame->getEditor()->htmlString()));
    }
    typeInto(*frame, QStringLiteral("bread"));
    QVERIFY(frame->saveData());
    QVERIFY(fresh->getContent(true).contains(QStringLiteral("bread")));
    QVERIFY2(fresh->getContent(true).contains(typed), qPrintable(fresh->getContent(true)));
    QVERIFY(!edited->getContent(true).contains(QStringLiteral("bread")));
    QVERIFY(!edited->getContent(true).contains(QStringLiteral("jam")));
    QVERIFY(!edited->getContent(true).contains(QStringLiteral("kept")));
    QVERIFY(!edited->getContent(true).contains(QStringLiteral("held")));
    QVERIFY(!edited->getContent(true).contains(QStringLiteral("late")));
    if (!committed.isEmpty())
        QVERIFY(!edited->getContent(true).contains(committed));
}

// Typing for a note that never comes: with no note made (the trash or a
// closed store chosen, the insert failing) the user is told why and the
// typing goes on to where it was typed, on every road that makes a note;
// for a note a script trashed, or past what is kept while a script runs,
// the window tells how many characters reached no note.
void TestZBrowsing::typingForNoNote_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("notKept");
    // File and Create > New Note, Ctrl+N in the grid; the tray menu, the
    // title row's menu and the new-note hot key; the tree's New Note and a
    // template opened from outside.
    const QStringList roads{QStringLiteral("list"), QStringLiteral("window"), QStringLiteral("tree")};
    for (const QString& road : roads) {
        QTest::addRow("refused in the trash, %s", qPrintable(road)) << "refused" << road << 0;
        QTest::addRow("store closed by a script, %s", qPrintable(road)) << "closed" << road << 0;
        QTest::addRow("insert fails, %s", qPrintable(road)) << "failed" << road << 0;
    }
    QTest::newRow("category script trashes the new note") << "trashed" << QString() << 4;
    QTest::newRow("typing past the cap during a category script") << "cap" << QString() << 2000;
}

void TestZBrowsing::typingForNoNote()
{
    QFETCH(QString, kind);
    QFETCH(QString, road);
    QFETCH(int, notKept);
    ZNoteStore* store = openStore(QStringLiteral("nonote"));
    QVERIFY(store);
    ZNoteCategory* home = m_win->gui->getCurrCategory();
    QVERIFY(home);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    m_win->host->statusBar()->clearMessage();
    ZNoteListView* list = m_win->gui->noteListView();

    if (!road.isEmpty()) {
        if (kind == QLatin1String("refused")) {
            ZNoteCategory* trash = store->getTrashCategory();
            QVERIFY(trash);
            auto* tree = m_win->gui->catalogView()->findChild<ZTreeView*>();
            QVERIFY(tree);
            const QModelIndex row = rowOf(tree->model(), trash->getUid());
            QVERIFY(row.isValid());
            tree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
            QCOMPARE(m_win->gui->getCurrCategory(), trash);
        } else if (kind == QLatin1String("closed")) {
            // As a script's closeDb() does: the store stays in the session.
            QVERIFY(store->closeDb());
            QTRY_VERIFY(m_win->gui->getCurrCategory());
            QCOMPARE(m_win->gui->getCurrCategory()->getStore(), store);
        } else {
            QSqlQuery fail(ZNoteStoreTestAccess::database(store));
            QVERIFY(fail.exec(QStringLiteral("CREATE TRIGGER test_fail BEFORE INSERT ON note "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        }
        auto* meta = new ZTabMetaData;
        meta->setName(QStringLiteral("page"));
        auto* line = new QLineEdit;
        meta->setWidget(line);
        QCOMPARE(m_win->gui->addTab2Center(meta), 1);
        line->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), line);
        // The page goes also when a check fails.
        const std::unique_ptr<QObject, std::function<void(QObject*)>> page(
            line, [this](QObject*) { m_win->gui->centerTabWidget()->closeTab(1); });
        // Typed while the failure or the refusal is told, and right after
        // the command.
        const auto typeDuringCommand = [line] {
            QTest::keyClicks(line, QStringLiteral("a"));
            commitInput(line, QStringLiteral("b"));
        };
        m_dialogs->warnings = 0;
        m_dialogs->onWarning = typeDuringCommand;
        const QMetaObject::Connection told
            = connect(ZNewNotePlace::instance(), &ZNewNotePlace::refused, line, typeDuringCommand);
        if (road == QLatin1String("list"))
            list->onNewExtNoteAction();
        else if (road == QLatin1String("window"))
            m_win->gui->onNewNoteWin();
        else
            m_win->gui->catalogView()->newNoteAction(ZNOTE_TYPE_ZNF);
        m_dialogs->onWarning = nullptr;
        disconnect(told);
        // A failed write is a box; a refusal is told in the status bar,
        // where no box catches what is typed next.
        QCOMPARE(m_dialogs->warnings, kind == QLatin1String("failed") ? 1 : 0);
        if (kind == QLatin1String("refused"))
            QCOMPARE(m_win->host->statusBar()->currentMessage(), ZNewNotePlace::tr("No new note in the Trash: choose a category."));
        else if (kind == QLatin1String("closed"))
            QVERIFY2(m_win->host->statusBar()->currentMessage().contains(QLatin1String("is closed")),
                     qPrintable(m_win->host->statusBar()->currentMessage()));
        postTyping(line, QStringLiteral("c"));
        QTRY_COMPARE(line->text(), QStringLiteral("abc"));
        // Read from the file: a closed store answers nothing.
        QCOMPARE(noteRowsInFile(store->getStoreFileFullName()), 0);
        return;
    }

    const QString script = QStringLiteral("(function () { probe.ask(this); })");
    home->setScript(script);
    QVERIFY(store->approveScript(script));
    auto* tree = m_win->gui->catalogView()->findChild<ZTreeView*>();
    QVERIFY(tree);
    tree->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), tree);
    QString text;
    while (text.size() < 12000)
        text += QStringLiteral("abcdefghi ");
    text.truncate(12000);
    NoteProbe probe;
    probe.onAsk = [&](ZNote* note) {
        // Typed while the script runs, into the tree that had the focus.
        if (kind == QLatin1String("trashed")) {
            QTest::keyClicks(tree, QStringLiteral("lost"));
            QVERIFY(note && store->deleteNote(note));
        } else {
            QTest::keyClicks(tree, text);
        }
    };
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    QVERIFY(engine);
    engine->globalObject().setProperty(QStringLiteral("probe"), engine->newQObject(&probe));
    if (kind == QLatin1String("trashed"))
        m_win->gui->onNewNoteWin();
    else
        list->onNewTextNoteAction();
    engine->globalObject().setProperty(QStringLiteral("probe"), QScriptValue());
    home->setScript(QString());

    const QString told = QStringLiteral("%1 typed characters were not kept.").arg(notKept);
    QTRY_COMPARE(m_win->host->statusBar()->currentMessage(), told);
    if (kind == QLatin1String("trashed")) {
        QVERIFY(store->fetchNoteList(home).isEmpty());
        return;
    }
    const QList<ZNote*> made = store->fetchNoteList(home);
    QCOMPARE(made.size(), 1);
    ZNote* fresh = made.first();
    QTRY_COMPARE(list->cellDelegate()->editedNote(), fresh);
    ZNoteCellEditor* frame = list->cellDelegate()->currentFrame();
    QVERIFY(frame);
    QVERIFY(frame->saveData());
    QVERIFY(fresh->getContent(true).contains(text.left(ZNewNoteTyping::kMostHeldKeys)));
    QVERIFY(!fresh->getContent(true).contains(text.left(ZNewNoteTyping::kMostHeldKeys + 1)));
}

// Asked for from a note's own window, a new note comes up in front in its
// own window (the main window in the tray) or in the grid (the main window
// shown or minimised, brought up), and takes the keyboard: what is typed
// from the command on reaches it whole and in order, none of it the note
// the window showed.
void TestZBrowsing::newNoteFromAnotherWindowTakesKeys_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("main");
    // The window manager keeps the keyboard on the note window at first.
    QTest::addColumn<bool>("late");
    // The typing ends before the new note's window has the keyboard:
    // nothing typed there afterwards brings what was held along.
    QTest::addColumn<bool>("typingEnds");
    for (const char* main : {"shown", "in the tray", "minimised"}) {
        for (const char* road : {"tray menu", "hot key", "Ctrl+N", "Alt+N"})
            QTest::addRow("%s, main window %s", road, main) << road << main << false << false;
    }
    QTest::newRow("tray menu, main window in the tray, keyboard moved late")
        << "tray menu" << "in the tray" << true << false;
    QTest::newRow("Alt+N, main window shown, keyboard moved late") << "Alt+N" << "shown" << true << false;
    QTest::newRow("hot key, main window minimised, keyboard moved late") << "hot key" << "minimised" << true << false;
    for (const char* main : {"shown", "in the tray"}) {
        for (const char* road : {"tray menu", "hot key"}) {
            QTest::addRow("%s, main window %s, typing ends first", road, main) << road << main << false << true;
            QTest::addRow("%s, main window %s, keyboard moved late, typing ends first", road, main)
                << road << main << true << true;
        }
    }
}

void TestZBrowsing::newNoteFromAnotherWindowTakesKeys()
{
    QFETCH(QString, road);
    QFETCH(QString, main);
    QFETCH(bool, late);
    QFETCH(bool, typingEnds);
    ZNoteStore* store = openStore(QStringLiteral("windows"));
    QVERIFY(store);
    ZNoteCategory* category = m_win->gui->getCurrCategory();
    QVERIFY(category && category->getStore() == store);
    ZNote* older = note(store, QStringLiteral("Older"), QStringLiteral("<p>Milk</p>"));
    QVERIFY(older);
    // The grid is done opening the note it was given.
    QTRY_COMPARE(m_win->gui->noteListView()->cellDelegate()->editedNote(), older);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    QPointer<ZNoteEditor> olderWindow = ZNoteEditor::openInWindow(older);
    QList<QPointer<ZNoteEditor>> windows{olderWindow};
    // The window states and the note windows do not outlast the row.
    const std::unique_ptr<QObject, std::function<void(QObject*)>> restore(
        this, [&](QObject*) { closeAndShowMain(windows); });
    if (main == QLatin1String("in the tray")) {
        QVERIFY(m_win->gui->hasTrayIcon());
        m_win->gui->onHideMainGui();
        QVERIFY(!m_win->host->isVisible());
    } else if (main == QLatin1String("minimised")) {
        m_win->host->showMinimized();
        QTRY_VERIFY(m_win->host->isMinimized());
    }
    olderWindow->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), olderWindow->windowHandle());
    typeInto(*olderWindow->frame(), QStringLiteral(" and eggs"));

    // The window manager gives the keyboard back to the note window as
    // the command asked for ours: in the grid, while the note is being
    // added, before its editor opens (the command may let events through,
    // so after the command is too late); for a window of its own, once
    // the command is done and the window asked for the keyboard.
    const auto moveKeyboardBack = [&olderWindow] {
        QWindowSystemInterface::flushWindowSystemEvents();
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
            olderWindow->windowHandle());
        QCOMPARE(QGuiApplication::focusWindow(), olderWindow->windowHandle());
    };
    // Held keys go on once the window has the keyboard, not when the wait
    // for it runs out.
    auto* editorWait = ZNewNoteTyping::instance()->findChild<QTimer*>();
    QVERIFY(editorWait);
    int waitsOver = 0;
    const QMetaObject::Connection waited
        = connect(editorWait, &QTimer::timeout, this, [&waitsOver] { ++waitsOver; });
    const std::unique_ptr<QObject, std::function<void(QObject*)>> waitedGoes(
        this, [waited](QObject*) { disconnect(waited); });
    const bool lateInGrid = late && main == QLatin1String("shown");
    bool movedBack = false;
    const QMetaObject::Connection added = connect(store, &ZNoteStore::noteAdded, this, [&] {
        if (lateInGrid && !movedBack) {
            movedBack = true;
            moveKeyboardBack();
        }
    });
    const std::unique_ptr<QObject, std::function<void(QObject*)>> addedGoes(
        this, [added](QObject*) { disconnect(added); });
    if (road == QLatin1String("tray menu")) {
        m_win->gui->trayMenu()->actions().first()->trigger();
    } else if (road == QLatin1String("hot key")) {
        QVERIFY(m_win->gui->newNoteHotKey());
        emit m_win->gui->newNoteHotKey()->activated();
    } else {
        QTest::keyClick(olderWindow->windowHandle(), Qt::Key_N,
                        road == QLatin1String("Ctrl+N") ? Qt::ControlModifier : Qt::AltModifier);
    }
    if (late && !lateInGrid)
        moveKeyboardBack();
    QVERIFY(!late || !lateInGrid || movedBack);
    typeAtKeyboard(QStringLiteral("kept"));

    QList<ZNote*> made = store->fetchNoteList(category);
    made.removeAll(older);
    QCOMPARE(made.size(), 1);
    ZNote* fresh = made.first();
    QCOMPARE(bool(fresh->getContentType() & ZNOTE_TYPE_TEXT), road == QLatin1String("Alt+N"));
    ZNoteCellEditor* frame = nullptr;
    if (main == QLatin1String("in the tray")) {
        QVERIFY(!m_win->host->isVisible());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ZNoteEditor*>(top);
            if (window && window->isVisible() && window->getNote() == fresh) {
                windows << window;
                frame = window->frame();
            }
        }
    } else {
        ZNoteListView* list = m_win->gui->noteListView();
        QTRY_COMPARE(list->cellDelegate()->editedNote(), fresh);
        frame = list->cellDelegate()->currentFrame();
        QVERIFY(!m_win->host->isMinimized());
    }
    QVERIFY(frame && frame->getNote() == fresh);
    // The window system gave the new note's window the keyboard.
    QTRY_COMPARE(QGuiApplication::focusWindow(), frame->window()->windowHandle());
    QTRY_VERIFY(frame->isAncestorOf(QApplication::focusWidget()));
    if (!typingEnds)
        typeAtKeyboard(QStringLiteral("more"));
    const QString typed = typingEnds ? QStringLiteral("kept") : QStringLiteral("keptmore");
    // Everything typed is in the new note's editor: on a loaded machine its
    // page may take long to load and take in what it held meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(frame->getEditor()->htmlString().contains(typed), 30000);
    QVERIFY(frame->saveData());
    QVERIFY2(fresh->getContent(true).contains(typed), qPrintable(fresh->getContent(true)));
    QCOMPARE(waitsOver, 0);
    QVERIFY(olderWindow && olderWindow->frame()->saveData());
    const QString left = older->getContent(true);
    QVERIFY(left.contains(QStringLiteral("and eggs")));
    QVERIFY2(!left.contains(QStringLiteral("kept")) && !left.contains(QStringLiteral("more")), qPrintable(left));
}

// Compose sequences typed at once after the command, while no editor had
// the keyboard, reach the new note composed when its editor takes them.
void TestZBrowsing::composedTypingReachesNewNote_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("keys");
    const QString sequences = QStringLiteral("caf^'e na^\"ive");
    QTest::newRow("hot key, grid") << "hot key" << sequences;
    QTest::newRow("hot key, main window in the tray") << "hot key in the tray" << sequences;
    QTest::newRow("grid's template menu, slow script") << "slow template" << sequences;
    QTest::newRow("grid's template menu, composed while the script runs")
        << "slow template" << QStringLiteral("caf\u00e9 na\u00efve");
    QTest::newRow("hot key, slow category script, typing on as the run ends") << "slow category" << sequences;
    QTest::newRow("hot key, slow category script, composed on as the run ends")
        << "slow category" << QStringLiteral("caf\u00e9 na\u00efve");
}

void TestZBrowsing::composedTypingReachesNewNote()
{
    QFETCH(QString, road);
    QFETCH(QString, keys);
    ZNoteStore* store = openStore(QStringLiteral("composed"));
    QVERIFY(store);
    ZNoteCategory* category = m_win->gui->getCurrCategory();
    QVERIFY(category);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    auto* tree = m_win->gui->catalogView()->findChild<ZTreeView*>();
    QVERIFY(tree);
    tree->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), tree);
    ComposeMethod method;
    ZHeldKey::setInputContext(&method);
    QList<QPointer<ZNoteEditor>> windows;
    const std::unique_ptr<QObject, std::function<void(QObject*)>> restore(this, [&](QObject*) {
        ZHeldKey::setInputContext(nullptr);
        closeAndShowMain(windows);
    });
    ZNoteListView* list = m_win->gui->noteListView();
    if (road == QLatin1String("slow template")) {
        std::unique_ptr<ZNoteTemplate> temple = slowTemplate(m_dir.path() + QStringLiteral("/composedtemplate"));
        QVERIFY(temple);
        // Typed while the template's script runs.
        bool typed = false;
        PumpProbe probe;
        probe.onAsk = [&] {
            if (!typed && QApplication::focusWidget())
                postComposeTyping(QApplication::focusWidget(), keys);
            typed = true;
        };
        QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
        QVERIFY(engine);
        engine->globalObject().setProperty(QStringLiteral("pump"), engine->newQObject(&probe));
        list->newNoteAction(ZNOTE_TYPE_ZNF, temple.get());
        engine->globalObject().setProperty(QStringLiteral("pump"), QScriptValue());
        QVERIFY(typed);
    } else if (road == QLatin1String("slow category")) {
        const QString script = QStringLiteral("(function () { while (!pump.turned()) {} })");
        category->setScript(script);
        QVERIFY(store->approveScript(script));
        // The first word typed while the script runs, the rest as it ends,
        // before what the run held is passed on.
        const int split = keys.indexOf(QLatin1Char(' '));
        bool typed = false;
        PumpProbe probe;
        probe.onAsk = [&] {
            if (!typed && QApplication::focusWidget())
                postComposeTyping(QApplication::focusWidget(), keys.left(split));
            typed = true;
        };
        bool typedAtEnd = false;
        const QMetaObject::Connection runEnd
            = connect(ZScriptRunner::instance(), &ZScriptRunner::finished, this, [&] {
                  if (typed && !typedAtEnd && QApplication::focusWidget()) {
                      typedAtEnd = true;
                      postComposeTyping(QApplication::focusWidget(), keys.mid(split), true);
                  }
              });
        QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
        QVERIFY(engine);
        engine->globalObject().setProperty(QStringLiteral("pump"), engine->newQObject(&probe));
        emit m_win->gui->newNoteHotKey()->activated();
        engine->globalObject().setProperty(QStringLiteral("pump"), QScriptValue());
        disconnect(runEnd);
        QVERIFY(typed && typedAtEnd);
    } else {
        if (road == QLatin1String("hot key in the tray"))
            m_win->gui->onHideMainGui();
        emit m_win->gui->newNoteHotKey()->activated();
        QVERIFY(QApplication::focusWidget());
        postComposeTyping(QApplication::focusWidget(), keys);
    }
    const QList<ZNote*> made = store->fetchNoteList(category);
    QCOMPARE(made.size(), 1);
    ZNote* fresh = made.first();
    ZNoteCellEditor* frame = nullptr;
    if (road == QLatin1String("hot key in the tray")) {
        QTRY_VERIFY(qobject_cast<ZNoteEditor*>(QApplication::activeWindow()));
        windows << qobject_cast<ZNoteEditor*>(QApplication::activeWindow());
        frame = windows.first()->frame();
    } else {
        QTRY_COMPARE(list->cellDelegate()->editedNote(), fresh);
        frame = list->cellDelegate()->currentFrame();
    }
    QVERIFY(frame && frame->getNote() == fresh);
    QTRY_VERIFY(frame->getEditor()->isDirty());
    QVERIFY(frame->saveData());
    const QString body = fresh->getContent(true);
    QVERIFY2(body.contains(QStringLiteral("caf\u00e9 na\u00efve")), qPrintable(body));
}

// Keys held for a new note wait for its editor as long as a script run
// holds the editor back, also past the editor wait.
void TestZBrowsing::heldKeysWaitOutAScript()
{
    ZNoteStore* store = openStore(QStringLiteral("outlasts"));
    QVERIFY(store);
    ZNoteCategory* category = m_win->gui->getCurrCategory();
    QVERIFY(category);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    auto* tree = m_win->gui->catalogView()->findChild<ZTreeView*>();
    QVERIFY(tree);
    tree->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), tree);
    auto* editorWait = ZNewNoteTyping::instance()->findChild<QTimer*>();
    QVERIFY(editorWait);
    int waitsOver = 0;
    const QMetaObject::Connection counting =
        connect(editorWait, &QTimer::timeout, this, [&waitsOver] { ++waitsOver; });
    ZNoteListView* list = m_win->gui->noteListView();
    list->onNewExtNoteAction();
    QList<ZNote*> made = store->fetchNoteList(category);
    QCOMPARE(made.size(), 1);
    ZNote* fresh = made.first();
    postTyping(tree, QStringLiteral("kept"));
    // A script the user runs before the new note's editor opened lasts
    // until the editor wait ran out; the user types meanwhile.
    bool typed = false;
    PumpProbe probe;
    probe.until = [&waitsOver] { return waitsOver > 0; };
    probe.onAsk = [&] {
        if (!typed)
            QTest::keyClicks(tree, QStringLiteral("during"));
        typed = true;
    };
    QScriptEngine* engine = ZNoteSession::getInstance()->getScriptEngine();
    QVERIFY(engine);
    engine->globalObject().setProperty(QStringLiteral("pump"), engine->newQObject(&probe));
    QVERIFY(list->cellDelegate()->editedNote() != fresh);
    m_win->gui->runScript(QStringLiteral("while (!pump.turned()) {}"));
    engine->globalObject().setProperty(QStringLiteral("pump"), QScriptValue());
    disconnect(counting);
    QVERIFY(typed);
    QVERIFY(waitsOver > 0);

    QTRY_COMPARE(list->cellDelegate()->editedNote(), fresh);
    ZNoteCellEditor* frame = list->cellDelegate()->currentFrame();
    QVERIFY(frame && frame->getNote() == fresh);
    QTRY_VERIFY(frame->getEditor()->isDirty());
    QVERIFY(frame->saveData());
    const QString body = fresh->getContent(true);
    QVERIFY2(body.contains(QStringLiteral("kept")) && body.contains(QStringLiteral("during")), qPrintable(body));
}

// Runs last: the exit takes the window down.
void TestZBrowsing::switchingAndExitSave()
{
    ZNoteStore* store = openStore(QStringLiteral("exit"));
    ZNote* a = note(store, QStringLiteral("A"), QStringLiteral("<p>a</p>"));
    ZNote* b = note(store, QStringLiteral("B"), QStringLiteral("<p>b</p>"));
    m_win->gui->openCenterTab(a, QString());
    m_win->gui->openCenterTab(b, QString());

    // Another tab in front: what was typed in A is written.
    m_win->gui->switchCenterTab(a);
    typeInto(*frameOf(a), QStringLiteral("first words"));
    QVERIFY(frameOf(a)->getEditor()->isDirty());
    m_win->gui->switchCenterTab(b);
    QVERIFY(!frameOf(a)->getEditor()->isDirty());
    QVERIFY(a->getContent(true).contains(QStringLiteral("first words")));

    // Exit writes the tab in front too.
    typeInto(*frameOf(b), QStringLiteral("last words"));
    QVERIFY(frameOf(b)->getEditor()->isDirty());
    m_win->gui->onMainExitAction();
    QVERIFY(b->getContent(true).contains(QStringLiteral("last words")));
    QTRY_VERIFY(!m_win->gui);
}

// Ctrl+N right after a category was named in the tree (renamed with F2,
// added as a child with Alt+C or as a sibling with Alt+S): the tree has the
// keyboard back once its name editor closed, so the key makes a note there
// and the line typed at once is in it.
void TestZBrowsing::ctrlNRightAfterNamingACategory_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("renamed with F2") << int(Qt::Key_F2) << int(Qt::NoModifier);
    QTest::newRow("child added with Alt+C") << int(Qt::Key_C) << int(Qt::AltModifier);
    QTest::newRow("sibling added with Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier);
}

void TestZBrowsing::ctrlNRightAfterNamingACategory()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ZNoteStore* store = openStore(QStringLiteral("naming"));
    QVERIFY(store);
    ZNoteCategory* trips = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Trips"));
    QVERIFY(trips);
    ZCatalogView* catalog = m_win->gui->catalogView();
    catalog->onRefreshAction();
    const QModelIndex row = catalog->findItemById(trips->getUid());
    QVERIFY(row.isValid());
    ZTreeView* tree = catalog->treeView();
    tree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(m_win->gui->getCurrCategory(), trips);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    tree->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), tree);

    QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QPointer<QWidget> nameField = QApplication::focusWidget();
    QVERIFY(nameField && nameField != tree && tree->isAncestorOf(nameField));
    QTest::keyClicks(nameField, QStringLiteral("Hikes"));
    QTest::keyClick(nameField, Qt::Key_Return);
    QTRY_VERIFY(!tree->isEditing());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    ZNoteCategory* named = m_win->gui->getCurrCategory();
    QVERIFY(named);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    postTyping(QApplication::focusWidget(), QStringLiteral("kept"));
    QTRY_COMPARE(store->fetchNoteList(named).size(), 1);
    ZNote* fresh = store->fetchNoteList(named).first();
    ZNoteListView* list = m_win->gui->noteListView();
    QTRY_COMPARE(list->cellDelegate()->editedNote(), fresh);
    ZNoteCellEditor* frame = list->cellDelegate()->currentFrame();
    QVERIFY(frame);
    QTRY_VERIFY(frame->getEditor()->isDirty());
    QVERIFY(frame->saveData());
    QVERIFY2(fresh->getContent(true).contains(QStringLiteral("kept")), qPrintable(fresh->getContent(true)));
}

// A click on an empty category's grid ("click here to new note") whose
// press and release come together does one thing: the press makes the
// note, and the release opens no menu over it.
void TestZBrowsing::clickInEmptyGridMakesOneNote()
{
    ZNoteStore* store = openStore(QStringLiteral("oneclick"));
    QVERIFY(store);
    ZNoteCategory* empty = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Empty"));
    QVERIFY(empty);
    ZCatalogView* catalog = m_win->gui->catalogView();
    catalog->onRefreshAction();
    const QModelIndex row = catalog->findItemById(empty->getUid());
    QVERIFY(row.isValid());
    catalog->treeView()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    QCOMPARE(m_win->gui->getCurrCategory(), empty);
    m_win->gui->onCatalogSelected(empty);
    ZNoteListView* list = m_win->gui->noteListView();
    QTRY_VERIFY(list->modelData().isEmpty());
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));

    const int menus = m_dialogs->menuRuns;
    QTableView* table = list->tableView();
    const QPoint first = table->visualRect(table->model()->index(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QCOMPARE(store->fetchNoteList(empty).size(), 1);
    QCOMPARE(m_dialogs->menuRuns, menus);
    QTRY_COMPARE(list->cellDelegate()->editedNote(), store->fetchNoteList(empty).first());
    QCOMPARE(m_dialogs->menuRuns, menus);
    QCOMPARE(store->fetchNoteList(empty).size(), 1);
}

QTEST_MAIN(TestZBrowsing)
#include "tst_zbrowsing.moc"
