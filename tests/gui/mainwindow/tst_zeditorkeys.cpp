// Keys typed in an open note editor go where the user is typing: every key
// that edits, moves or selects in the text stays in the editor, in both
// kinds of editor and in every frame (a grid cell, a tab, a note window);
// only the program's commands act from inside it, and a command that shows
// the note elsewhere takes the editor's text with it. A note's tab brought
// back to the front takes the keys, with the caret where the user left it;
// a note just opened takes them whatever its first element.
#include "../notelist/framefixture.h"
#include "storesfixture.h"

#include "importdialog.h"
#include "tolvartableview.h"
#include "zcatalogview.h"
#include "zexactvariant.h"
#include "zhtmlbutton.h"
#include "zitemroles.h"
#include "zmenuview.h"
#include "znotecelldelegate.h"
#include "znoteeditor.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotesearchbox.h"
#include "znotetablemodel.h"
#include "znotetag.h"
#include "zobjectpool.h"
#include "zsearchbox.h"
#include "ztabbar.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztreeview.h"
#include "zzipengine.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

using namespace StoresFixture;

class TestZEditorKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void keysStayInTheEditor_data();
    void keysStayInTheEditor();
    void tabBackInFrontTakesKeys_data();
    void tabBackInFrontTakesKeys();
    void reloadKeepsTheCaret_data();
    void reloadKeepsTheCaret();
    void keysGoIntoANoteJustOpened_data();
    void keysGoIntoANoteJustOpened();
    void commandInTabOrWindowKeepsKeys_data();
    void commandInTabOrWindowKeepsKeys();
    void closedCellEditorHandsKeysToGrid_data();
    void closedCellEditorHandsKeysToGrid();
    void programRefreshLeavesFrontAndKeys_data();
    void programRefreshLeavesFrontAndKeys();
    void storeAddedNoteLeavesListAndKeys_data();
    void storeAddedNoteLeavesListAndKeys();
    void searchNextWithNothingToFind_data();
    void searchNextWithNothingToFind();

private:
    ZNoteStore* openStore(const QString& name);
    ZNote* note(ZNoteStore* store, const QString& name, const QString& body, uint type);
    ZNoteCellEditor* tabFrameOf(ZNote* note) const;
    // "Mountain lake weekend" (plain or rich, two lines) and the rich
    // "Packing list" made in the current category, the grid done opening
    // the last, the main window active. False when any of it failed.
    bool listLakeAndPackingList(ZNoteStore* store, bool plain, ZNote** lake, ZNote** other);
    // The note opened in a window of its own, which has the keyboard; null
    // when it did not come up so.
    ZNoteEditor* openWindowWithKeys(ZNote* note);
    // Opens the note in its grid cell's editor, the cell current.
    ZNoteCellEditor* openInCell(ZNote* note);
    QModelIndex cellOf(ZNote* note) const;
    // The notes kept beside the store's notes as conflicting copies.
    int conflictingCopies(ZNoteStore* store) const;
    // The note's body as stored now.
    QString storedText(ZNote* note) const;
    // The main window's action of that object name.
    QAction* windowAction(const char* name) const;
    // Writes a file below the test's folder; its path.
    QString writeFile(const QString& path, const QByteArray& bytes) const;
    // The categories Travel and Ideas made in the store's root, the
    // catalog browsing Travel. False when any of it failed.
    bool browseTravel(ZNoteStore* store, ZNoteCategory** travel, ZNoteCategory** ideas);

    // Where a test types: the editor open on the note, the note's window of
    // its own when it has one, the window with the keyboard and the
    // editor's text widget in it, and the centre page in front.
    struct Typing
    {
        ZNoteCellEditor* editor = nullptr;
        QPointer<ZNoteEditor> noteWindow;
        QWindow* window = nullptr;
        QWidget* inner = nullptr;
        QWidget* front = nullptr;
    };
    // Opens the note at `place`: in its tab ("tab"), its grid cell (a
    // place starting "cell") or a window of its own ("note window"; with
    // inFront, that note's tab in front of the main window meanwhile), and
    // types kBefore in it: the text has it and the keyboard stays in the
    // editor. Checked with QtTest.
    void openAndType(const QString& place, ZNote* note, ZNote* inFront, Typing* typing);
    // The same page still in front and the keyboard in the editor: kAfter
    // typed at once lands in the note, whose text then holds `expected`,
    // and is saved with it. Checked with QtTest.
    void typeOnAndSave(const Typing& typing, ZNote* note, const QString& expected);

    QTemporaryDir m_dir;
    Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
    int m_stores = 0;
    QList<QPointer<ZNoteEditor>> m_windows;
};

namespace {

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

// A key pressed and let go at `window` with no turn of the event loop after
// it: nothing queued meanwhile runs before the next key.
void typeAtOnce(QWindow* window, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(window, QEvent::KeyPress, key,
                                                                                        modifiers, text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(window, QEvent::KeyRelease, key,
                                                                                        modifiers, text);
}

// A key posted to `widget`, as the window system hands it on: after what
// the event loop holds already.
void postKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

QString editorText(ZNoteCellEditor* frame)
{
    return frame->getEditor()->htmlDigestString();
}

const char kBefore[] = "typedbefore";
const char kAfter[] = "typedafter";

} // namespace

void TestZEditorKeys::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
    m_win = new Window;
    QVERIFY(showAfterStartUp(m_win));
    QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
}

void TestZEditorKeys::cleanupTestCase()
{
    CatalogFixture::closeAllStores();
    delete m_win;
    delete m_dialogs;
}

void TestZEditorKeys::cleanup()
{
    for (const QPointer<ZNoteEditor>& window : qAsConst(m_windows)) {
        if (window)
            window->close();
    }
    m_windows.clear();
    if (!m_win->gui)
        return;
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores)
        m_win->gui->closeNoteStore(store);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_win->gui->centerTabWidget()->count(), 1);
    m_win->host->activateWindow();
}

ZNoteStore* TestZEditorKeys::openStore(const QString& name)
{
    const QString file = SessionFixture::makeStore(m_dir.path(), name + QString::number(++m_stores));
    return m_win->gui->loadNoteStore(file);
}

ZNote* TestZEditorKeys::note(ZNoteStore* store, const QString& name, const QString& body, uint type)
{
    auto* n = new ZNote;
    n->setStore(store);
    n->setContentType(type);
    n->setName(name);
    n->setContent(body);
    n->setDigest(body);
    ZNoteCategory* category = m_win->gui->getCurrCategory();
    // Made as the user makes notes: the grid opens each in its cell.
    m_win->gui->noteListView()->openWhenAdded(n);
    if (!category || category->getStore() != store || !store->insertNote(n, category))
        return nullptr;
    return n;
}

ZNoteCellEditor* TestZEditorKeys::tabFrameOf(ZNote* note) const
{
    for (ZTabMetaData* meta : m_win->gui->centerTabs()) {
        if (zExactPointer<ZNote>(meta->getMetaData()) == note)
            return qobject_cast<ZNoteCellEditor*>(meta->getWidget());
    }
    return nullptr;
}

bool TestZEditorKeys::listLakeAndPackingList(ZNoteStore* store, bool plain, ZNote** lake, ZNote** other)
{
    *lake = note(store, QStringLiteral("Mountain lake weekend"),
                 plain ? QStringLiteral("Two days by the lake\nThe ridge walk")
                       : QStringLiteral("<p>Two days by the lake</p><p>The ridge walk</p>"),
                 plain ? ZNOTE_TYPE_TEXT : ZNOTE_TYPE_ZNF);
    *other = note(store, QStringLiteral("Packing list"), QStringLiteral("<p>Passport</p>"), ZNOTE_TYPE_ZNF);
    if (!*lake || !*other)
        return false;
    ZNoteListView* list = m_win->gui->noteListView();
    if (!QTest::qWaitFor([&]() { return list->cellDelegate()->editedNote() == *other; }, 10000)
        || !list->modelData().contains(*lake))
        return false;
    m_win->host->activateWindow();
    return QTest::qWaitForWindowActive(m_win->host);
}

ZNoteEditor* TestZEditorKeys::openWindowWithKeys(ZNote* note)
{
    QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(note);
    m_windows << window;
    if (!window)
        return nullptr;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) ? window.data() : nullptr;
}

QModelIndex TestZEditorKeys::cellOf(ZNote* note) const
{
    ZNoteListView* list = m_win->gui->noteListView();
    const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, note->getUid());
    return found.size() == 1 ? list->proxyModel()->mapFromSource(found.first()) : QModelIndex();
}

ZNoteCellEditor* TestZEditorKeys::openInCell(ZNote* note)
{
    ZNoteListView* list = m_win->gui->noteListView();
    const QModelIndex cell = cellOf(note);
    if (!cell.isValid())
        return nullptr;
    list->tableView()->setCurrentIndex(cell);
    list->cellDelegate()->onOpenEditor(cell);
    ZNoteCellEditor* frame = list->cellDelegate()->currentFrame();
    return frame && frame->getNote() == note ? frame : nullptr;
}

int TestZEditorKeys::conflictingCopies(ZNoteStore* store) const
{
    int copies = 0;
    for (ZNote* n : store->fetchNoteList(m_win->gui->getCurrCategory())) {
        if (n->getName().contains(QLatin1String("conflicting copy")))
            ++copies;
    }
    return copies;
}

QString TestZEditorKeys::storedText(ZNote* note) const
{
    ZNoteStore* store = note->getStore();
    ZNote* stored = store ? store->loadNote(note->getUid()) : nullptr;
    return stored ? stored->getContent(true) : QString();
}

QAction* TestZEditorKeys::windowAction(const char* name) const
{
    return m_win->host->findChild<QAction*>(QLatin1String(name));
}

QString TestZEditorKeys::writeFile(const QString& path, const QByteArray& bytes) const
{
    const QString full = m_dir.path() + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return full;
}

bool TestZEditorKeys::browseTravel(ZNoteStore* store, ZNoteCategory** travel, ZNoteCategory** ideas)
{
    *travel = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Travel"));
    *ideas = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Ideas"));
    if (!*travel || !*ideas)
        return false;
    ZCatalogView* catalog = m_win->gui->catalogView();
    catalog->onRefreshAction();
    return catalog->selectCatalog(*travel);
}

void TestZEditorKeys::openAndType(const QString& place, ZNote* note, ZNote* inFront, Typing* typing)
{
    typing->window = m_win->host->windowHandle();
    if (place == QLatin1String("tab")) {
        QCOMPARE(m_win->gui->openCenterTab(note, QString()), 0);
        typing->editor = tabFrameOf(note);
    } else if (place.startsWith(QLatin1String("cell"))) {
        typing->editor = openInCell(note);
    } else {
        if (inFront)
            QCOMPARE(m_win->gui->openCenterTab(inFront, QString()), 0);
        typing->noteWindow = openWindowWithKeys(note);
        QVERIFY(typing->noteWindow);
        typing->window = typing->noteWindow->windowHandle();
        typing->editor = typing->noteWindow->frame();
    }
    QVERIFY(typing->editor);
    typing->front = m_win->gui->centerTabWidget()->currentWidget();
    typeInto(*typing->editor, QString::fromLatin1(kBefore));
    QTRY_VERIFY(editorText(typing->editor).contains(QLatin1String(kBefore)));
    typing->inner = typing->editor->getEditor()->getEditor();
    QCOMPARE(QApplication::focusWidget(), typing->inner);
    QTRY_COMPARE(QGuiApplication::focusWindow(), typing->window);
}

void TestZEditorKeys::typeOnAndSave(const Typing& typing, ZNote* note, const QString& expected)
{
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    QCOMPARE(tabs->currentWidget(), typing.front);
    if (typing.noteWindow)
        QVERIFY(typing.noteWindow->isVisible());
    QTRY_COMPARE(QGuiApplication::focusWindow(), typing.window);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused == typing.inner,
             focused ? qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(focused->metaObject()->className()),
                                                             focused->objectName()))
                     : "nothing");
    typeAtKeyboard(QString::fromLatin1(kAfter));
    QTRY_VERIFY2(editorText(typing.editor).contains(expected), qPrintable(editorText(typing.editor)));
    QCOMPARE(tabs->currentWidget(), typing.front);
    QVERIFY(typing.editor->saveData());
    QVERIFY2(storedText(note).contains(expected), qPrintable(storedText(note)));
}

// --- Keys typed in an editor ------------------------------------------------

void TestZEditorKeys::keysStayInTheEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("frame");
    // Where the note is shown after the key: "here" where it was, or in the
    // "tab" or "window" a command opened for it.
    QTest::addColumn<QString>("shownIn");
    // Where in the editor the key is typed: in the "text", or in the "font
    // box" of its tool bar.
    QTest::addColumn<QString>("at");

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_Left, Qt::AltModifier},
        {Qt::Key_Right, Qt::AltModifier},
        {Qt::Key_Up, Qt::ControlModifier},
        {Qt::Key_Down, Qt::ControlModifier},
        {Qt::Key_Up, Qt::AltModifier},
        {Qt::Key_Down, Qt::AltModifier},
        {Qt::Key_PageUp, Qt::ControlModifier},
        {Qt::Key_PageDown, Qt::ControlModifier},
        {Qt::Key_Home, Qt::AltModifier},
        {Qt::Key_End, Qt::MetaModifier},
        {Qt::Key_Delete, Qt::AltModifier},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Delete, Qt::MetaModifier},
        {Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier},
        {Qt::Key_Return, Qt::MetaModifier},
        {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier},
        // Shift+Tab, as the window system gives it: it never moves the
        // keyboard on to the widget before the editor.
        {Qt::Key_Backtab, Qt::ShiftModifier},
        // The grid's own key that links the pool's notes to its note: an
        // editor in a cell leaves it alone, and it goes past the grid.
        {Qt::Key_D, Qt::ControlModifier},
        // The commands that show the note elsewhere, Open In Tab and Open
        // In Window: in a cell only; elsewhere their keys are the text's.
        {Qt::Key_Return, Qt::ControlModifier},
        {Qt::Key_Return, Qt::AltModifier},
    };
    for (const auto& k : keys) {
        const QString name = QKeySequence(k.key | int(k.modifiers)).toString();
        for (const bool plain : {true, false}) {
            for (const QString& frame : {QStringLiteral("cell"), QStringLiteral("tab"), QStringLiteral("window")}) {
                QString shownIn = QStringLiteral("here");
                if (frame == QLatin1String("cell") && k.key == Qt::Key_Return
                    && k.modifiers == Qt::ControlModifier)
                    shownIn = QStringLiteral("tab");
                if (frame == QLatin1String("cell") && k.key == Qt::Key_Return && k.modifiers == Qt::AltModifier)
                    shownIn = QStringLiteral("window");
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 editor, %3")
                                             .arg(name, plain ? QStringLiteral("plain") : QStringLiteral("rich"),
                                                  frame)))
                    << k.key << int(k.modifiers) << plain << frame << shownIn << QStringLiteral("text");
            }
        }
    }
    // The editor's own widgets are the text's too: Delete in its font box,
    // which leaves it alone, is no Delete of the note around it.
    for (const bool plain : {true, false}) {
        for (const QString& frame : {QStringLiteral("cell"), QStringLiteral("tab"), QStringLiteral("window")}) {
            QTest::newRow(qPrintable(QStringLiteral("Del in the font box, %1 editor, %2")
                                         .arg(plain ? QStringLiteral("plain") : QStringLiteral("rich"), frame)))
                << int(Qt::Key_Delete) << int(Qt::NoModifier) << plain << frame << QStringLiteral("here")
                << QStringLiteral("font box");
        }
    }
}

// The note stands in the middle of the grid, so that every arrow could move
// it; a word is typed at its end, then the key, then a word at once.
void TestZEditorKeys::keysStayInTheEditor()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, plain);
    QFETCH(QString, frame);
    QFETCH(QString, shownIn);
    QFETCH(QString, at);

    ZNoteStore* store = openStore(QStringLiteral("keys"));
    QVERIFY(store);
    const uint type = plain ? ZNOTE_TYPE_TEXT : ZNOTE_TYPE_ZNF;
    ZNote* edited = nullptr;
    ZNote* first = nullptr;
    ZNote* last = nullptr;
    for (int i = 0; i < 9; ++i) {
        const QString name = i == 4 ? QStringLiteral("Packing list") : QStringLiteral("Card %1").arg(i);
        const QString body = plain ? QStringLiteral("Passport\nTickets\nBoots") : QStringLiteral("<p>Passport</p><p>Tickets</p><p>Boots</p>");
        ZNote* n = note(store, name, body, type);
        QVERIFY(n);
        if (i == 4)
            edited = n;
        if (!first)
            first = n;
        last = n;
    }
    ZNoteCategory* category = m_win->gui->getCurrCategory();
    QVERIFY(category && category->getStore() == store);
    ZNoteListView* list = m_win->gui->noteListView();
    // The grid is done listing the notes and opening the last one added.
    QTRY_COMPARE(list->cellDelegate()->editedNote(), last);
    QVERIFY(list->modelData().contains(edited));
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));

    ZNoteCellEditor* editor = nullptr;
    QWindow* window = m_win->host->windowHandle();
    QPointer<ZNoteEditor> noteWindow;
    if (frame == QLatin1String("cell")) {
        editor = openInCell(edited);
    } else if (frame == QLatin1String("tab")) {
        QCOMPARE(m_win->gui->openCenterTab(edited, QString()), 0);
        editor = tabFrameOf(edited);
    } else {
        noteWindow = openWindowWithKeys(edited);
        QVERIFY(noteWindow);
        window = noteWindow->windowHandle();
        editor = noteWindow->frame();
    }
    QVERIFY(editor);
    QPointer<ZNoteCellEditor> frameShown(editor);
    const QModelIndex cell = cellOf(edited);
    QVERIFY(cell.isValid());
    if (frame != QLatin1String("cell"))
        list->tableView()->setCurrentIndex(cell);
    const int notes = store->fetchNoteList(category).size();

    // Another note waits in the pool.
    m_win->gui->clearPoolList();
    m_win->gui->add2PoolList(first);

    typeInto(*editor, QString::fromLatin1(kBefore));
    QTRY_VERIFY(editorText(editor).contains(QLatin1String(kBefore)));
    QWidget* inner = editor->getEditor()->getEditor();
    QCOMPARE(QApplication::focusWidget(), inner);
    QTRY_COMPARE(QGuiApplication::focusWindow(), window);
    QWidget* typedAt = inner;
    if (at == QLatin1String("font box")) {
        typedAt = editor->getEditor()->findChild<QFontComboBox*>();
        // Shown once the editor's tool bar is laid out in its cell.
        QTRY_VERIFY(typedAt && typedAt->isVisible());
        typedAt->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), typedAt);
    }

    if (shownIn == QLatin1String("window")) {
        // A window manager gives the new window the keyboard a while after
        // it asked for it: what is typed at once still reaches the main
        // window, and goes on to the note's window once that has it.
        typeAtOnce(window, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QGuiApplication::focusWindow(), window);
        for (const QChar c : QString::fromLatin1(kAfter))
            typeAtOnce(window, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, QString(c));
    } else {
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (typedAt == inner)
            typeAtKeyboard(QString::fromLatin1(kAfter));
    }

    // Nothing moved under the editor: the note is neither in the trash nor
    // out of its place, the grid's current card is the note, the pool holds
    // what it held and the note links none of it.
    QVERIFY(!store->isNoteRowTrashed(edited->getUid()));
    QCOMPARE(list->getCurrNote(), edited);
    QCOMPARE(m_win->gui->getPoolList(), QList<ZThing*>{first});
    QVERIFY(store->queryExtDataBySrc(edited->getUid(), 1).isEmpty());
    ZNoteCellEditor* typedIn = editor;
    if (shownIn == QLatin1String("here")) {
        QVERIFY(frameShown);
        QCOMPARE(QApplication::focusWidget(), typedAt);
        if (frame == QLatin1String("cell")) {
            QCOMPARE(list->cellDelegate()->editedNote(), edited);
            QCOMPARE(list->cellDelegate()->currentFrame(), editor);
            QVERIFY(editor->isVisible());
        } else if (frame == QLatin1String("tab")) {
            QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), editor);
        } else {
            QVERIFY(noteWindow && noteWindow->isVisible());
            QCOMPARE(noteWindow->getNote(), edited);
        }
        // Back in the text, the word goes on where it was.
        if (typedAt != inner) {
            inner->setFocus(Qt::MouseFocusReason);
            typeAtKeyboard(QString::fromLatin1(kAfter));
        }
    } else if (shownIn == QLatin1String("tab")) {
        // The command took the text typed in the cell with it.
        typedIn = tabFrameOf(edited);
        QVERIFY(typedIn);
        QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), typedIn);
    } else {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* opened = qobject_cast<ZNoteEditor*>(top);
            if (opened && opened->isVisible() && opened->getNote() == edited) {
                m_windows << opened;
                typedIn = opened->frame();
            }
        }
        QVERIFY(typedIn != editor);
    }
    QTRY_VERIFY2(editorText(typedIn).contains(QLatin1String(kAfter)), qPrintable(editorText(typedIn)));
    QVERIFY(editorText(typedIn).contains(QLatin1String(kBefore)));
    // Shift+Tab types a tab in both editors.
    if (key == Qt::Key_Backtab)
        QVERIFY2(editorText(typedIn).contains(QLatin1String(kBefore) + QLatin1Char('\t') + QLatin1String(kAfter)),
                 qPrintable(editorText(typedIn)));
    // Shown elsewhere, the note goes on where the caret was in the cell.
    if (typedIn != editor)
        QVERIFY2(editorText(typedIn).contains(QLatin1String(kBefore) + QLatin1String(kAfter)),
                 qPrintable(editorText(typedIn)));
    QVERIFY(typedIn->saveData());
    if (typedIn != editor)
        QVERIFY(editor->saveData());
    const QString stored = storedText(edited);
    QVERIFY2(stored.contains(QLatin1String(kBefore)) && stored.contains(QLatin1String(kAfter)), qPrintable(stored));
    // One note, one text: no version of it was kept aside.
    QCOMPARE(conflictingCopies(store), 0);
    QCOMPARE(store->fetchNoteList(category).size(), notes);
    QVERIFY(!store->isNoteRowTrashed(edited->getUid()));
}

// --- A tab brought back to the front ----------------------------------------

void TestZEditorKeys::tabBackInFrontTakesKeys_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("edited");
    for (const bool plain : {false, true}) {
        const QString kind = plain ? QStringLiteral("plain") : QStringLiteral("rich");
        for (const QString& road : {QStringLiteral("click on its tab"), QStringLiteral("Ctrl+Shift+Tab"),
                                   QStringLiteral("Ctrl+Tab"), QStringLiteral("Ctrl+2")}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, edited in its cell, %2").arg(kind, road)))
                << plain << road << true;
        }
        QTest::newRow(qPrintable(QStringLiteral("%1, cell opened unedited, click on its tab").arg(kind)))
            << plain << QStringLiteral("click on its tab") << false;
        // The page in front had no keyboard to hand on to the tab.
        QTest::newRow(qPrintable(QStringLiteral("%1, edited in its cell, keyboard in the category tree, click on its tab")
                                     .arg(kind)))
            << plain << QStringLiteral("click on its tab from the category tree") << true;
    }
}

// The note in a tab behind, back to the grid; the same note edited in its
// cell and the cell left by a click on another card, so that the tab
// behind loads the note again; then the tab brought to the front and a word
// typed at once: it lands in the note, where the caret was.
void TestZEditorKeys::tabBackInFrontTakesKeys()
{
    QFETCH(bool, plain);
    QFETCH(QString, road);
    QFETCH(bool, edited);
    ZNoteStore* store = openStore(QStringLiteral("tabs"));
    QVERIFY(store);
    ZNote* lake = nullptr;
    ZNote* other = nullptr;
    QVERIFY(listLakeAndPackingList(store, plain, &lake, &other));
    ZNoteListView* list = m_win->gui->noteListView();
    QWindow* window = m_win->host->windowHandle();

    // Opened in a tab (Ctrl+Return on its card), a line typed at its end.
    list->tableView()->setCurrentIndex(cellOf(lake));
    list->tableView()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    ZNoteCellEditor* tab = tabFrameOf(lake);
    QVERIFY(tab);
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    QCOMPARE(tabs->currentWidget(), tab);
    QWidget* tabInner = tab->getEditor()->getEditor();
    QTRY_COMPARE(QApplication::focusWidget(), tabInner);
    typeInto(*tab, QStringLiteral(" tabline"));
    QTRY_VERIFY(editorText(tab).contains(QLatin1String("tabline")));
    QVERIFY(tab->saveData());

    // Back to the note list; the note edited in its cell, the cell left by
    // a click on the other card.
    m_win->gui->switchCenterTab(nullptr);
    QCOMPARE(tabs->currentWidget(), list);
    ZNoteCellEditor* cell = openInCell(lake);
    QVERIFY(cell);
    if (edited) {
        typeInto(*cell, QStringLiteral(" cellword"));
        QTRY_VERIFY(cell->getEditor()->isDirty());
    } else {
        cell->setFocus();
    }
    const QRect otherCard = list->tableView()->visualRect(cellOf(other));
    QVERIFY(otherCard.isValid());
    QTest::mouseClick(list->tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, otherCard.center());
    QTRY_VERIFY(list->cellDelegate()->editedNote() != lake);
    if (edited) {
        QTRY_VERIFY(storedText(lake).contains(QLatin1String("cellword")));
        // The tab behind shows the note as stored now.
        QTRY_VERIFY(editorText(tab).contains(QLatin1String("cellword")));
    }
    QVERIFY(!tab->getEditor()->isDirty());

    // The tab to the front, a word typed at once.
    const int index = tabs->indexOf(tab);
    QVERIFY(index > 0);
    if (road.startsWith(QLatin1String("click on its tab"))) {
        if (road.endsWith(QLatin1String("category tree"))) {
            QWidget* tree = m_win->gui->catalogView()->treeView();
            tree->setFocus(Qt::MouseFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), tree);
        }
        ZTabBar* bar = tabs->getTabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    } else if (road.contains(QLatin1String("Tab"))) {
        // Typed in the other card's editor: the keys that switch tabs are
        // the program's, and act from inside an editor. From the note list,
        // the tab after it is the note's, and so is the one before it (the
        // last).
        ZNoteCellEditor* otherCell = openInCell(other);
        QVERIFY(otherCell);
        otherCell->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), otherCell->getEditor()->getEditor());
        QCOMPARE(index, tabs->count() - 1);
        QCOMPARE(index, 1);
        if (road == QLatin1String("Ctrl+Shift+Tab"))
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
    } else {
        QCOMPARE(index, 1);
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    }
    QCOMPARE(tabs->currentWidget(), tab);
    typeAtKeyboard(QStringLiteral("zqx"));
    QTRY_VERIFY2(editorText(tab).contains(QLatin1String("zqx")), qPrintable(editorText(tab)));
    QCOMPARE(QApplication::focusWidget(), tabInner);
    // Where the caret was: after the line typed into the tab before, not
    // at the top of the note.
    QVERIFY2(editorText(tab).contains(QLatin1String("tablinezqx")), qPrintable(editorText(tab)));
}

// --- A reload keeps the caret ------------------------------------------------

void TestZEditorKeys::reloadKeepsTheCaret_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("inFront");
    for (const bool plain : {false, true}) {
        for (const bool inFront : {true, false}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, tab %2")
                                         .arg(plain ? QStringLiteral("plain") : QStringLiteral("rich"),
                                              inFront ? QStringLiteral("in front") : QStringLiteral("behind"))))
                << plain << inFront;
        }
    }
}

// Another editor of the note writes it (a note window, here, with words
// added before the caret of the tab): the tab loads the note again, its
// caret by the words it stood by; a word typed in the tab lands there.
void TestZEditorKeys::reloadKeepsTheCaret()
{
    QFETCH(bool, plain);
    QFETCH(bool, inFront);
    ZNoteStore* store = openStore(QStringLiteral("reload"));
    QVERIFY(store);
    const uint type = plain ? ZNOTE_TYPE_TEXT : ZNOTE_TYPE_ZNF;
    ZNote* lake = note(store, QStringLiteral("Mountain lake weekend"),
                       plain ? QStringLiteral("Two days by the lake\nThe ridge walk\nBack by train")
                             : QStringLiteral("<p>Two days by the lake</p><p>The ridge walk</p><p>Back by train</p>"),
                       type);
    QVERIFY(lake);
    QTRY_COMPARE(m_win->gui->noteListView()->cellDelegate()->editedNote(), lake);
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    QCOMPARE(m_win->gui->openCenterTab(lake, QString()), 0);
    ZNoteCellEditor* tab = tabFrameOf(lake);
    QVERIFY(tab);
    QWidget* tabInner = tab->getEditor()->getEditor();
    QTRY_COMPARE(QApplication::focusWidget(), tabInner);
    // The caret in the tab after "ridge".
    if (TolvarTextEditor* text = textEditor(*tab)) {
        QTextCursor cursor = text->textEdit()->document()->find(QStringLiteral("ridge"));
        QVERIFY(!cursor.isNull());
        cursor.clearSelection();
        text->textEdit()->setTextCursor(cursor);
    } else {
        QTRY_VERIFY(!htmlEditor(*tab)->isLoading());
        js(*tab, QStringLiteral("var t=document.body.childNodes[1].firstChild;var r=document.createRange();"
                                "r.setStart(t,9);r.collapse(true);var s=window.getSelection();"
                                "s.removeAllRanges();s.addRange(r);document.body.focus();"));
    }
    if (!inFront)
        m_win->gui->switchCenterTab(nullptr);

    // The note written by its own window, with a line added at its top.
    QPointer<ZNoteEditor> noteWindow = ZNoteEditor::openInWindow(lake);
    m_windows << noteWindow;
    QVERIFY(noteWindow);
    ZNoteCellEditor* other = noteWindow->frame();
    if (TolvarTextEditor* text = textEditor(*other)) {
        text->textEdit()->setFocus();
        text->textEdit()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(text->textEdit(), QStringLiteral("Early start"));
        QTest::keyClick(text->textEdit(), Qt::Key_Return);
    } else {
        QTRY_VERIFY(!htmlEditor(*other)->isLoading());
        htmlEditor(*other)->webView()->setFocus();
        js(*other, QStringLiteral("var r=document.createRange();r.setStart(document.body.firstChild.firstChild,0);"
                                  "r.collapse(true);var s=window.getSelection();s.removeAllRanges();s.addRange(r);"
                                  "document.body.focus();"));
        QTest::keyClicks(htmlEditor(*other)->webView(), QStringLiteral("Early start "));
    }
    QTRY_VERIFY(editorText(other).contains(QLatin1String("Early start")));
    QVERIFY(other->saveData());
    QTRY_VERIFY(editorText(tab).contains(QLatin1String("Early start")));
    QVERIFY(!tab->getEditor()->isDirty());
    noteWindow->close();
    QTRY_VERIFY(!noteWindow);

    // Back to the main window and to the tab: the word lands after "ridge".
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    QTRY_COMPARE(QGuiApplication::focusWindow(), m_win->host->windowHandle());
    if (!inFront)
        QCOMPARE(m_win->gui->openCenterTab(lake, QString()), 1);
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), tab);
    QTRY_COMPARE(QApplication::focusWidget(), tabInner);
    typeAtKeyboard(QStringLiteral("zqx"));
    QTRY_VERIFY2(editorText(tab).contains(QLatin1String("ridgezqx")), qPrintable(editorText(tab)));
}

// --- A note just opened ------------------------------------------------------

void TestZEditorKeys::keysGoIntoANoteJustOpened_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("ctrlEnd");
    const QString picture = QStringLiteral("<img src=\"lake.png\" width=\"320\" height=\"200\">");
    const struct {
        const char* name;
        QString body;
    } bodies[] = {
        {"picture in a heading first", QStringLiteral("<h2>%1</h2><p>Two days by the lake</p>").arg(picture)},
        {"only a picture", picture},
        {"table first", QStringLiteral("<table border=\"1\"><tr><td>Tent</td><td>Stove</td></tr></table><p>Boots</p>")},
        {"list first", QStringLiteral("<ul><li>Passport</li><li>Tickets</li></ul>")},
        {"empty body", QString()},
        {"text", QStringLiteral("<p>Two days by the lake</p>")},
    };
    for (const auto& b : bodies) {
        for (const QString& frame : {QStringLiteral("cell"), QStringLiteral("tab"), QStringLiteral("window")}) {
            for (const bool ctrlEnd : {false, true}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2%3")
                                             .arg(QLatin1String(b.name), frame,
                                                  ctrlEnd ? QStringLiteral(", Ctrl+End") : QString())))
                    << b.body << frame << ctrlEnd;
            }
        }
    }
}

// A rich note opened (in its card, in a tab, in a window of its own) and a
// word typed at once, before the event loop turns again, also after
// Ctrl+End: the word is in the note, whatever its first element (a picture
// where a click near the top left would land, a table, a list, nothing).
void TestZEditorKeys::keysGoIntoANoteJustOpened()
{
    QFETCH(QString, body);
    QFETCH(QString, frame);
    QFETCH(bool, ctrlEnd);
    ZNoteStore* store = openStore(QStringLiteral("opened"));
    QVERIFY(store);
    ZNote* lake = note(store, QStringLiteral("Mountain lake weekend"), body, ZNOTE_TYPE_ZNF);
    ZNote* other = note(store, QStringLiteral("Packing list"), QStringLiteral("<p>Passport</p>"), ZNOTE_TYPE_ZNF);
    QVERIFY(lake && other);
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    QVERIFY(ZZipEngine::appendContentToArchive(store->noteArchivePath(lake->getUid()), png, QStringLiteral("lake.png")));
    ZNoteListView* list = m_win->gui->noteListView();
    QTRY_COMPARE(list->cellDelegate()->editedNote(), other);
    QVERIFY(list->modelData().contains(lake));
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    list->tableView()->setCurrentIndex(cellOf(lake));
    list->tableView()->setFocus(Qt::OtherFocusReason);

    ZNoteCellEditor* opened = nullptr;
    if (frame == QLatin1String("cell")) {
        opened = openInCell(lake);
    } else if (frame == QLatin1String("tab")) {
        QTest::keyClick(m_win->host->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        opened = tabFrameOf(lake);
    } else {
        QTest::keyClick(m_win->host->windowHandle(), Qt::Key_Return, Qt::AltModifier);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ZNoteEditor*>(top);
            if (window && window->isVisible() && window->getNote() == lake) {
                m_windows << window;
                opened = window->frame();
            }
        }
        QVERIFY(opened);
        QTRY_COMPARE(QApplication::activeWindow(), opened->window());
    }
    QVERIFY(opened);
    QWidget* typedAt = QApplication::focusWidget();
    QVERIFY(typedAt);
    QCOMPARE(typedAt, opened->getEditor()->getEditor());
    if (ctrlEnd)
        postKey(typedAt, Qt::Key_End, Qt::ControlModifier);
    for (const QChar c : QStringLiteral("zqx"))
        postKey(typedAt, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, QString(c));

    // At the start of the note, or at its end after Ctrl+End.
    QTRY_VERIFY2(editorText(opened).contains(QLatin1String("zqx")), qPrintable(opened->getEditor()->htmlString()));
    const QString text = editorText(opened).trimmed();
    QVERIFY2(ctrlEnd ? text.endsWith(QLatin1String("zqx")) : text.startsWith(QLatin1String("zqx")), qPrintable(text));
    QCOMPARE(QApplication::focusWidget(), typedAt);
    QVERIFY(opened->saveData());
    const QString stored = storedText(lake);
    QVERIFY2(stored.contains(QLatin1String("zqx")), qPrintable(stored));
    // Nothing of the note went: its picture, its table, its list.
    for (const char* part : {"lake.png", "<table", "<li>", "Boots"}) {
        if (body.contains(QLatin1String(part)))
            QVERIFY2(stored.contains(QLatin1String(part)), qPrintable(stored));
    }
}

// --- A command given in a tab or a note window --------------------------------

void TestZEditorKeys::commandInTabOrWindowKeepsKeys_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("place");
    for (const char* command : {"Choose category", "Add Tag", "colour", "Set As Title"}) {
        for (const bool plain : {false, true}) {
            for (const char* place : {"tab", "note window"}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 %3")
                                             .arg(QLatin1String(command),
                                                  plain ? QStringLiteral("plain") : QStringLiteral("rich"),
                                                  QLatin1String(place))))
                    << QString::fromLatin1(command) << plain << QString::fromLatin1(place);
            }
        }
    }
    QTest::newRow("Choose category by the note window's category button")
        << "category button" << false << "note window";
}

// The note browsed in its category, open in a tab (or in its own window,
// with another note's tab in front of the main window); a word typed at its
// end, a command of its menus, and once the lists behind have followed, a
// word typed at once: the tab (or window) is still in front, its editor
// keeps the keyboard and the word lands in the note.
void TestZEditorKeys::commandInTabOrWindowKeepsKeys()
{
    QFETCH(QString, command);
    QFETCH(bool, plain);
    QFETCH(QString, place);
    ZNoteStore* store = openStore(QStringLiteral("command"));
    QVERIFY(store);
    auto* trip = new ZNoteTag;
    trip->setName(QStringLiteral("trip"));
    trip->setStore(store);
    QVERIFY(store->insertTag(trip));
    ZNoteCategory* travel = nullptr;
    ZNoteCategory* ideas = nullptr;
    QVERIFY(browseTravel(store, &travel, &ideas));
    ZNote* lake = nullptr;
    ZNote* other = nullptr;
    QVERIFY(listLakeAndPackingList(store, plain, &lake, &other));
    ZNoteListView* list = m_win->gui->noteListView();

    // In a note window, the main window has a tab of its own in front.
    Typing typing;
    openAndType(place, lake, other, &typing);
    if (QTest::currentTestFailed())
        return;
    ZNoteCellEditor* const editor = typing.editor;
    QPointer<ZNoteEditor> noteWindow = typing.noteWindow;
    QVERIFY(typing.front != list);

    const auto rowNamed = [](QAbstractItemModel* model, const QString& name) {
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->index(i, 0).data().toString() == name)
                return model->index(i, 0);
        }
        return QModelIndex();
    };
    if (command == QLatin1String("Choose category")) {
        const QModelIndex row = rowNamed(editor->categoryModel(), QStringLiteral("Ideas"));
        QVERIFY(row.isValid());
        editor->onCatalogMenuTriggered(row);
    } else if (command == QLatin1String("category button")) {
        // Clicked with the mouse; Ideas clicked in its menu once it is up.
        auto* button = noteWindow->findChild<ZHtmlButton*>();
        QVERIFY(button && button->menu());
        QMenu* menu = button->menu();
        QTimer chooser;
        connect(&chooser, &QTimer::timeout, this, [&]() {
            if (QApplication::activePopupWidget() != menu)
                return;
            chooser.stop();
            for (QAction* entry : menu->actions()) {
                if (entry->text() == QLatin1String("Ideas"))
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
            }
            menu->close();
        });
        chooser.start(10);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!chooser.isActive());
        // As a window manager does once the menu is gone (offscreen, the
        // keyboard stays with the menu's window).
        typing.window->requestActivate();
    } else if (command == QLatin1String("Add Tag")) {
        const QModelIndex row = rowNamed(editor->tagModel(), QStringLiteral("trip"));
        QVERIFY(row.isValid());
        editor->onTagMenuTriggered(row);
        QVERIFY(store->getNoteTagList(lake).contains(trip));
    } else if (command == QLatin1String("colour")) {
        QVERIFY(editor->colorModel()->rowCount() > 1);
        editor->onColorMenuTriggered(editor->colorModel()->index(1, 0));
        QVERIFY(lake->getStyle(QStringLiteral("znote_preview_style")).startsWith(QLatin1String("background-color :")));
    } else {
        if (TolvarTextEditor* text = textEditor(*editor)) {
            QTextCursor cursor = text->textEdit()->document()->find(QStringLiteral("ridge"));
            QVERIFY(!cursor.isNull());
            text->textEdit()->setTextCursor(cursor);
        } else {
            js(*editor, QStringLiteral("window.getSelection().removeAllRanges();window.find('ridge');"));
        }
        QCOMPARE(editor->getEditor()->getSelectedText(), QStringLiteral("ridge"));
        editor->onSetTitleThisAction();
        QCOMPARE(lake->getName(), QStringLiteral("ridge"));
    }
    if (command == QLatin1String("Choose category") || command == QLatin1String("category button")) {
        QCOMPARE(lake->getCategoryId(), ideas->getUid());
        // The list behind follows: the browsed category no longer holds it.
        QTRY_VERIFY(!list->modelData().contains(lake));
        QCOMPARE(m_win->gui->getCurrCategory(), travel);
        // A note window's category button names where the note now is.
        if (noteWindow) {
            auto* button = noteWindow->findChild<ZHtmlButton*>();
            QVERIFY(button);
            QCOMPARE(zExactPointer<ZNoteCategory>(button->userData), ideas);
        }
    }

    // Still in front, the editor with the keyboard; the word typed lands
    // where the caret was (Set As Title's word is typed over its selection).
    typeOnAndSave(typing, lake,
                  command == QLatin1String("Set As Title") ? QString::fromLatin1(kAfter)
                                                           : QLatin1String(kBefore) + QLatin1String(kAfter));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(conflictingCopies(store), 0);
}

// --- A cell's editor closed -------------------------------------------------

void TestZEditorKeys::closedCellEditorHandsKeysToGrid_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("maximised");
    for (const bool plain : {false, true}) {
        for (const bool maximised : {false, true}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 editor%2, its close button")
                                         .arg(plain ? QStringLiteral("plain") : QStringLiteral("rich"),
                                              maximised ? QStringLiteral(" maximised") : QString())))
                << plain << maximised;
        }
    }
}

// A word typed in a card's editor, the editor closed by its own close
// button (in its cell, or maximised over the grid): the grid has the
// keyboard, on that card; Space and a word typed next act on no button of
// the title row (Space there minimised the window) and go into no note.
void TestZEditorKeys::closedCellEditorHandsKeysToGrid()
{
    QFETCH(bool, plain);
    QFETCH(bool, maximised);
    ZNoteStore* store = openStore(QStringLiteral("closing"));
    QVERIFY(store);
    ZNote* lake = nullptr;
    ZNote* other = nullptr;
    QVERIFY(listLakeAndPackingList(store, plain, &lake, &other));
    ZNoteListView* list = m_win->gui->noteListView();
    QWindow* window = m_win->host->windowHandle();
    const Qt::WindowStates states = m_win->host->windowState();

    ZNoteCellEditor* editor = openInCell(lake);
    QVERIFY(editor);
    const QModelIndex card = cellOf(lake);
    // The grid lays its cards out a while after it is shown: the editor's
    // buttons are clicked once they are in sight.
    QTRY_VERIFY(!editor->maxMinButton()->visibleRegion().isEmpty());
    if (maximised) {
        QTest::mouseClick(editor->maxMinButton(), Qt::LeftButton);
        QTRY_VERIFY(!list->tableView()->isVisible());
        QVERIFY(editor->isVisible());
    }
    typeInto(*editor, QString::fromLatin1(kBefore));
    QTRY_VERIFY(editorText(editor).contains(QLatin1String(kBefore)));
    QCOMPARE(QApplication::focusWidget(), editor->getEditor()->getEditor());

    QTRY_VERIFY(!editor->closeButton()->visibleRegion().isEmpty());
    QTest::mouseClick(editor->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!editor->isVisible());
    QTRY_VERIFY(list->tableView()->isVisible());
    QWidget* focused = QApplication::focusWidget();
    QVERIFY2(focused == list->tableView(),
             focused ? qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(focused->metaObject()->className()),
                                                             focused->objectName()))
                     : "nothing");
    QCOMPARE(list->tableView()->currentIndex(), card);
    QVERIFY(storedText(lake).contains(QLatin1String(kBefore)));

    // Space and a word reach the grid, not a window button.
    typeAtKeyboard(QStringLiteral(" zqx"));
    QCOMPARE(m_win->host->windowState(), states);
    QVERIFY(m_win->host->isVisible());
    QCOMPARE(QGuiApplication::focusWindow(), window);
    QCOMPARE(QApplication::focusWidget(), list->tableView());
    QVERIFY(!storedText(lake).contains(QLatin1String("zqx")));
}

// --- A refresh the program starts -------------------------------------------

void TestZEditorKeys::programRefreshLeavesFrontAndKeys_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("place");
    for (const char* road : {"ENEX import", "file-system import", "HTML folder import", "pool paste", "pool move",
                             "script refresh"}) {
        for (const char* place : {"tab", "cell", "note window", "cell of a tag's list"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(road), QLatin1String(place))))
                << QString::fromLatin1(road) << QString::fromLatin1(place);
        }
    }
}

// "Mountain lake weekend" open in a tab, in its grid cell (in the category
// the import goes to, or in the list of a tag it carries), or in its own
// window with another note's tab in front of the main window; a word typed
// in it. Then a refresh the program starts: an import from the File menu (an
// ENEX file, files, a folder of pages kept as categories), a pool action that
// copies or moves notes, a script asking for the lists to be read again. The
// lists behind follow (the category's shows what came in, a tag's list stays
// as the user chose it); the same page is still in front, the cell's editor
// still open on its note with its text, the keyboard in the editor, and a
// word typed at once lands in the note where the caret was.
void TestZEditorKeys::programRefreshLeavesFrontAndKeys()
{
    QFETCH(QString, road);
    QFETCH(QString, place);
    ZNoteStore* store = openStore(QStringLiteral("refresh"));
    QVERIFY(store);
    ZNoteCategory* travel = nullptr;
    ZNoteCategory* ideas = nullptr;
    QVERIFY(browseTravel(store, &travel, &ideas));
    ZCatalogView* catalog = m_win->gui->catalogView();
    ZNote* lake = nullptr;
    ZNote* other = nullptr;
    QVERIFY(listLakeAndPackingList(store, false, &lake, &other));
    ZNoteListView* list = m_win->gui->noteListView();

    const bool tagList = place == QLatin1String("cell of a tag's list");
    if (tagList) {
        auto* trip = new ZNoteTag;
        trip->setName(QStringLiteral("trip"));
        trip->setStore(store);
        QVERIFY(store->insertTag(trip));
        QVERIFY(store->tagNote(lake, trip));
        m_win->gui->onTagBrowse(trip, 0);
        QCOMPARE(list->modelData(), QList<ZNote*>{lake});
    }
    // In a note window, another note's tab is in front of the main window.
    Typing typing;
    openAndType(place, lake, other, &typing);
    if (QTest::currentTestFailed())
        return;
    ZNoteCellEditor* const editor = typing.editor;
    QWindow* const window = typing.window;
    QWidget* const front = typing.front;
    QCOMPARE(front == list, place.startsWith(QLatin1String("cell")));

    // What the lists behind show once they have followed.
    const int listed = list->modelData().size();
    const int held = travel->fetchNoteList().size();
    std::function<bool()> followed;
    const QString in = QStringLiteral("in%1/").arg(m_stores);
    if (road == QLatin1String("ENEX import")) {
        const QString enex = writeFile(in + QStringLiteral("trip.enex"),
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>"
                                       "<note><title>From elsewhere</title><content><![CDATA[<en-note>"
                                       "<div>imported words</div></en-note>]]></content></note></en-export>");
        QVERIFY(!enex.isEmpty());
        m_dialogs->openFile = enex;
        // The previews of the notes that came in are drawn as the dialog
        // is answered.
        m_dialogs->answer = [](QDialog*) { return int(QDialog::Accepted); };
        windowAction("actImportEverNote")->trigger();
        m_dialogs->answer = nullptr;
        m_dialogs->openFile.clear();
        followed = [&]() { return list->modelData().size() == listed + 1; };
    } else if (road.endsWith(QLatin1String("import"))) {
        const bool pages = road == QLatin1String("HTML folder import");
        const QString folder = QFileInfo(writeFile(in + QStringLiteral("Trip pages/day one.htm"),
                                                   "<p>the first day</p>"))
                                   .absolutePath();
        QVERIFY(!writeFile(in + QStringLiteral("Trip pages/maps/route.html"), "<p>the route</p>").isEmpty());
        QVERIFY(!writeFile(in + QStringLiteral("Trip pages/list.txt"), "rope\ntent").isEmpty());
        m_dialogs->keepShown = true;
        windowAction("actImportFromFs")->trigger();
        m_dialogs->keepShown = false;
        ImportDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<ImportDialog*>(widget); shown && shown->isVisible())
                dialog = shown;
        }
        QVERIFY(dialog);
        QCOMPARE(dialog->destination(), travel);
        // The folder with its sub folder as a category, or its files one
        // by one.
        QVERIFY(dialog->addFile2List(QFileInfo(folder), pages ? ImportDialog::ListRecursive
                                                                    | ImportDialog::ListKeepStructure
                                                              : 0)
                > 0);
        QSignalSpy done(dialog, &ImportDialog::noteImportDone);
        dialog->on_ApplyButton_clicked();
        QVERIFY(done.wait(20000));
        dialog->close();
        // The window the import was asked from has the keyboard again, as
        // the window manager gives it once the dialog is gone.
        window->requestActivate();
        // Its two files come into the category; with its structure kept,
        // its sub folder is a new category in it.
        followed = [&, pages]() {
            if (list->modelData().size() != listed + 2)
                return false;
            for (ZNoteCategory* made : store->fetchCategoryByType(0)) {
                if (made->getName() == QLatin1String("maps"))
                    return pages && made->getParentUid() == travel->getUid()
                           && catalog->findItemById(made->getUid()).isValid();
            }
            return !pages;
        };
    } else if (road.startsWith(QLatin1String("pool"))) {
        ZObjectPool* pool = m_win->gui->objectPool();
        QSignalSpy refreshed(pool, &ZObjectPool::catalogRefreshRequested);
        pool->add2PoolList(other);
        if (road == QLatin1String("pool paste")) {
            QAction* paste = nullptr;
            for (QAction* action : pool->toolActions()) {
                if (action->toolTip() == QLatin1String("Paste To Current Category"))
                    paste = action;
            }
            QVERIFY(paste && paste->isEnabled());
            paste->trigger();
            followed = [&]() { return list->modelData().size() == listed + 1; };
        } else {
            emit pool->categoryMenu()->aboutToShow();
            QAction* to = nullptr;
            for (QAction* action : pool->categoryMenu()->actions()) {
                if (action->text() == QLatin1String("Ideas"))
                    to = action;
            }
            QVERIFY(to);
            to->trigger();
            QCOMPARE(other->getCategoryId(), ideas->getUid());
            followed = [&]() { return !list->modelData().contains(other); };
        }
        pool->clearPoolList();
        QVERIFY(refreshed.count() > 0 || refreshed.wait());
    } else {
        // A note that came in unannounced; the script asks for the lists
        // to be read again.
        auto* quiet = new ZNote;
        quiet->setStore(store);
        quiet->setContentType(ZNOTE_TYPE_ZNF);
        quiet->setName(QStringLiteral("Came in quietly"));
        quiet->setContent(QStringLiteral("<p>quiet</p>"));
        QVERIFY(store->importNote(quiet, travel));
        QCOMPARE(list->modelData().size(), listed);
        QCOMPARE(m_win->gui->runScript(QStringLiteral("tolvarnotegui.onCatalogRefresh();")), 0);
        followed = [&]() { return list->modelData().size() == listed + 1; };
    }
    if (tagList) {
        // The category changed in the store; the tag's list shows what it
        // showed.
        QVERIFY(travel->fetchNoteList().size() != held);
        QCOMPARE(list->modelData(), QList<ZNote*>{lake});
    } else {
        QTRY_VERIFY(followed());
    }
    QCOMPARE(m_win->gui->getCurrCategory(), travel);

    // The same page in front, the editor open on its note with its text,
    // and the keyboard in it.
    QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), front);
    if (front == list) {
        QCOMPARE(list->cellDelegate()->currentFrame(), editor);
        QCOMPARE(list->cellDelegate()->editedNote(), lake);
    }
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->getNote(), lake);
    QVERIFY(editorText(editor).contains(QLatin1String(kBefore)));
    typeOnAndSave(typing, lake, QLatin1String(kBefore) + QLatin1String(kAfter));
}

// --- Notes the store adds by itself ----------------------------------------

void TestZEditorKeys::storeAddedNoteLeavesListAndKeys_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("road");
    for (const char* shown : {"category's list", "tag's list", "day's list", "search results"}) {
        for (const char* road : {"conflicting copy", "import", "script's note"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(shown), QLatin1String(road))))
                << QString::fromLatin1(shown) << QString::fromLatin1(road);
        }
    }
}

// The list the user chose (Travel's, the list of a tag "Mountain lake
// weekend" carries, the day's notes, Travel's notes searched for
// "Mountain"), no editor open in the grid. Then the store adds a note the
// user did not make: the conflicting copy two note windows on the lake note
// leave, an import's note, a note a script adds. The list shown stays the
// one chosen; the note joins it only where it belongs (Travel's list, and
// its search results when it matches); no cell opens on it, and what is
// typed next in the list goes into no note.
void TestZEditorKeys::storeAddedNoteLeavesListAndKeys()
{
    QFETCH(QString, shown);
    QFETCH(QString, road);
    ZNoteStore* store = openStore(QStringLiteral("added"));
    QVERIFY(store);
    ZNoteCategory* travel = nullptr;
    ZNoteCategory* ideas = nullptr;
    QVERIFY(browseTravel(store, &travel, &ideas));
    ZNote* lake = nullptr;
    ZNote* other = nullptr;
    QVERIFY(listLakeAndPackingList(store, false, &lake, &other));
    ZNoteListView* list = m_win->gui->noteListView();
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    list->cellDelegate()->commitAndCloseEditor();
    QVERIFY(!list->cellDelegate()->editedNote());

    bool joins = false;
    if (shown == QLatin1String("tag's list")) {
        auto* trip = new ZNoteTag;
        trip->setName(QStringLiteral("trip"));
        trip->setStore(store);
        QVERIFY(store->insertTag(trip));
        QVERIFY(store->tagNote(lake, trip));
        m_win->gui->onTagBrowse(trip, 0);
    } else if (shown == QLatin1String("day's list")) {
        m_win->gui->onNoteListBrowse(QList<ZNote*>{other, lake});
    } else {
        joins = true;
        if (shown == QLatin1String("search results")) {
            list->searchBox()->setText(QStringLiteral("Mountain"));
            list->onSearchTitleAction();
            QTRY_COMPARE(list->proxyModel()->rowCount() > 0, true);
        }
    }
    QVERIFY(!list->cellDelegate()->editedNote());
    const auto listedUids = [list]() {
        QStringList uids;
        for (ZNote* n : list->modelData())
            uids << n->getUid();
        return uids;
    };
    const auto shownTitles = [list]() {
        QStringList titles;
        QAbstractItemModel* proxy = list->proxyModel();
        for (int row = 0; row < proxy->rowCount(); ++row) {
            for (int column = 0; column < proxy->columnCount(); ++column) {
                if (ZNote* n = zExactPointer<ZNote>(proxy->index(row, column).data(ZItemRole)))
                    titles << n->getName();
            }
        }
        return titles;
    };
    const QStringList before = listedUids();
    QVERIFY(before.contains(lake->getUid()));
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));

    QString added;
    if (road == QLatin1String("conflicting copy")) {
        QPointer<ZNoteEditor> first = openWindowWithKeys(lake);
        QPointer<ZNoteEditor> second = openWindowWithKeys(lake);
        QVERIFY(first && second && first != second);
        typeInto(*first->frame(), QStringLiteral(" first window"));
        typeInto(*second->frame(), QStringLiteral(" second window"));
        QVERIFY(first->frame()->saveData());
        QVERIFY(second->frame()->saveData());
        QCOMPARE(conflictingCopies(store), 1);
        for (ZNote* n : store->fetchNoteList(travel)) {
            if (n->getName().contains(QLatin1String("conflicting copy")))
                added = n->getUid();
        }
        first->close();
        second->close();
        m_win->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    } else if (road == QLatin1String("import")) {
        const QString enex = writeFile(QStringLiteral("in%1/mountain.enex").arg(m_stores),
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>"
                                       "<note><title>Mountain notes from elsewhere</title><content><![CDATA["
                                       "<en-note><div>imported words</div></en-note>]]></content></note>"
                                       "</en-export>");
        QVERIFY(!enex.isEmpty());
        m_dialogs->openFile = enex;
        m_dialogs->answer = [](QDialog*) { return int(QDialog::Accepted); };
        windowAction("actImportEverNote")->trigger();
        m_dialogs->answer = nullptr;
        m_dialogs->openFile.clear();
        for (ZNote* n : store->fetchNoteList(travel)) {
            if (n->getName() == QLatin1String("Mountain notes from elsewhere"))
                added = n->getUid();
        }
        m_win->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    } else {
        auto* made = new ZNote;
        made->setStore(store);
        made->setContentType(ZNOTE_TYPE_ZNF);
        made->setName(QStringLiteral("Mountain hut"));
        QVERIFY(store->insertNote(made, travel));
        added = made->getUid();
    }
    QVERIFY(!added.isEmpty());

    if (joins) {
        QTRY_VERIFY(listedUids().contains(added));
        QCOMPARE(listedUids().size(), before.size() + 1);
    }
    // An added note used to open in its cell a few ms after the list showed
    // it: give it the time.
    QTest::qWait(100);
    QCOMPARE(tabs->currentWidget(), static_cast<QWidget*>(list));
    if (!joins)
        QCOMPARE(listedUids(), before);
    if (shown == QLatin1String("search results")) {
        QVERIFY(!shownTitles().contains(QStringLiteral("Packing list")));
        QVERIFY(shownTitles().contains(lake->getName()));
    }
    QVERIFY(!list->cellDelegate()->editedNote());
    QVERIFY(!list->cellDelegate()->currentFrame() || !list->cellDelegate()->currentFrame()->isVisible());

    // What is typed next in the list goes into no note.
    list->tableView()->setFocus(Qt::OtherFocusReason);
    typeAtKeyboard(QStringLiteral("zqx"));
    QTest::qWait(50);
    ZNote* addedNote = store->loadNote(added);
    QVERIFY(addedNote);
    QVERIFY(!storedText(addedNote).contains(QLatin1String("zqx")));
    QVERIFY(!list->cellDelegate()->editedNote());
}

// --- Search Next with nothing to find ---------------------------------------

void TestZEditorKeys::searchNextWithNothingToFind_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("how");
    for (const char* place : {"tab", "cell", "note window"}) {
        for (const bool plain : {false, true}) {
            for (const char* how : {"F3", "context menu"}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                             .arg(QLatin1String(place),
                                                  plain ? QStringLiteral("plain") : QStringLiteral("rich"),
                                                  QLatin1String(how))))
                    << QString::fromLatin1(place) << plain << QString::fromLatin1(how);
            }
        }
    }
}

// No search made in the process yet and nothing selected: F3, or Search
// from the text's menu answered in its box with nothing to look for, finds
// nothing and leaves the caret where it was; the words typed next land
// there, in every frame and both editors.
void TestZEditorKeys::searchNextWithNothingToFind()
{
    QFETCH(QString, place);
    QFETCH(bool, plain);
    QFETCH(QString, how);
    ZNoteStore* store = openStore(QStringLiteral("searchnext"));
    QVERIFY(store);
    ZNote* lake = nullptr;
    ZNote* other = nullptr;
    QVERIFY(listLakeAndPackingList(store, plain, &lake, &other));
    Typing typing;
    openAndType(place, lake, nullptr, &typing);
    if (QTest::currentTestFailed())
        return;
    ZNoteCellEditor* const editor = typing.editor;
    QWindow* const window = typing.window;
    QVERIFY(editor->getEditor()->getSelectedText().isEmpty());

    if (how == QLatin1String("F3")) {
        QTest::keyClick(window, Qt::Key_F3);
    } else {
        QAction* search = nullptr;
        for (QMenu* menu : editor->findChildren<QMenu*>()) {
            for (QAction* action : menu->actions()) {
                if (action->text() == QLatin1String("Search"))
                    search = action;
            }
        }
        QVERIFY(search);
        if (TolvarHtmlEditor* rich = htmlEditor(*editor))
            QVERIFY(rich->prepareContextMenu());
        QVERIFY(search->isEnabled());
        search->trigger();
        ZSearchBox* box = plain ? textEditor(*editor)->searchBox() : htmlEditor(*editor)->searchBox();
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->searchField()->text(), QString());
        // Return in the box with nothing in its field, then Escape; the
        // window manager gives the keyboard back to the note's window.
        QTest::keyClick(box->searchField(), Qt::Key_Return);
        QTest::keyClick(box->searchField(), Qt::Key_Escape);
        QTRY_VERIFY(!box->isVisible());
        window->requestActivate();
    }

    typeOnAndSave(typing, lake, QLatin1String(kBefore) + QLatin1String(kAfter));
}

QTEST_MAIN(TestZEditorKeys)
#include "tst_zeditorkeys.moc"
