#ifndef EDITORKEYSFIXTURE_H
#define EDITORKEYSFIXTURE_H

// The main window and its stores for the tests of where the keys typed in
// an open note editor go: a test program derives its test class from Case
// and calls startWindow, closeWindow and cleanUpRow from its initTestCase,
// cleanupTestCase and cleanup. The rows of keys typed in an editor are
// split by the editor's frame (a grid cell, a tab, a note window), each
// frame a test program of its own.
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

namespace EditorKeysFixture {

// Typed on the keyboard: each key goes to the window the window system has
// given the keyboard at that moment, through the shortcuts.
inline void typeAtKeyboard(const QString& text)
{
    for (const QChar c : text) {
        QWindow* focused = QGuiApplication::focusWindow();
        QVERIFY(focused);
        QTest::keyClick(focused, c.toLatin1());
    }
}

// A key pressed and let go at `window` with no turn of the event loop after
// it: nothing queued meanwhile runs before the next key.
inline void typeAtOnce(QWindow* window, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(window, QEvent::KeyPress, key,
                                                                                        modifiers, text);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(window, QEvent::KeyRelease, key,
                                                                                        modifiers, text);
}

// A key posted to `widget`, as the window system hands it on: after what
// the event loop holds already.
inline void postKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
{
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

inline QString editorText(ZNoteCellEditor* frame)
{
    return frame->getEditor()->htmlDigestString();
}

const char kBefore[] = "typedbefore";
const char kAfter[] = "typedafter";


class Case : public QObject
{
protected:
    void startWindow();
    void closeWindow();
    // After each row: the note windows closed, the stores too, the main
    // window active.
    void cleanUpRow();
    // The rows of keysStayInTheEditor whose editor is in that frame only.
    static void keysStayInTheEditorRows(const QString& only);
    void keysStayInTheEditorRow();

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
    StoresFixture::Window* m_win = nullptr;
    StoresFixture::Dialogs* m_dialogs = nullptr;
    int m_stores = 0;
    QList<QPointer<ZNoteEditor>> m_windows;
};

inline void Case::startWindow()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new StoresFixture::Dialogs;
    m_win = new StoresFixture::Window;
    QVERIFY(StoresFixture::showAfterStartUp(m_win));
    QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
}

inline void Case::closeWindow()
{
    CatalogFixture::closeAllStores();
    delete m_win;
    delete m_dialogs;
}

inline void Case::cleanUpRow()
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

inline ZNoteStore* Case::openStore(const QString& name)
{
    const QString file = SessionFixture::makeStore(m_dir.path(), name + QString::number(++m_stores));
    return m_win->gui->loadNoteStore(file);
}

inline ZNote* Case::note(ZNoteStore* store, const QString& name, const QString& body, uint type)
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

inline ZNoteCellEditor* Case::tabFrameOf(ZNote* note) const
{
    for (ZTabMetaData* meta : m_win->gui->centerTabs()) {
        if (zExactPointer<ZNote>(meta->getMetaData()) == note)
            return qobject_cast<ZNoteCellEditor*>(meta->getWidget());
    }
    return nullptr;
}

inline bool Case::listLakeAndPackingList(ZNoteStore* store, bool plain, ZNote** lake, ZNote** other)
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

inline ZNoteEditor* Case::openWindowWithKeys(ZNote* note)
{
    QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(note);
    m_windows << window;
    if (!window)
        return nullptr;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) ? window.data() : nullptr;
}

inline QModelIndex Case::cellOf(ZNote* note) const
{
    ZNoteListView* list = m_win->gui->noteListView();
    const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, note->getUid());
    return found.size() == 1 ? list->proxyModel()->mapFromSource(found.first()) : QModelIndex();
}

inline ZNoteCellEditor* Case::openInCell(ZNote* note)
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

inline int Case::conflictingCopies(ZNoteStore* store) const
{
    int copies = 0;
    for (ZNote* n : store->fetchNoteList(m_win->gui->getCurrCategory())) {
        if (n->getName().contains(QLatin1String("conflicting copy")))
            ++copies;
    }
    return copies;
}

inline QString Case::storedText(ZNote* note) const
{
    ZNoteStore* store = note->getStore();
    ZNote* stored = store ? store->loadNote(note->getUid()) : nullptr;
    return stored ? stored->getContent(true) : QString();
}

inline QAction* Case::windowAction(const char* name) const
{
    return m_win->host->findChild<QAction*>(QLatin1String(name));
}

inline QString Case::writeFile(const QString& path, const QByteArray& bytes) const
{
    const QString full = m_dir.path() + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return full;
}

inline bool Case::browseTravel(ZNoteStore* store, ZNoteCategory** travel, ZNoteCategory** ideas)
{
    *travel = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Travel"));
    *ideas = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Ideas"));
    if (!*travel || !*ideas)
        return false;
    ZCatalogView* catalog = m_win->gui->catalogView();
    catalog->onRefreshAction();
    return catalog->selectCatalog(*travel);
}

inline void Case::openAndType(const QString& place, ZNote* note, ZNote* inFront, Typing* typing)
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

inline void Case::typeOnAndSave(const Typing& typing, ZNote* note, const QString& expected)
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

inline void Case::keysStayInTheEditorRows(const QString& only)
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
                if (frame != only)
                    continue;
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
            if (frame != only)
                continue;
            QTest::newRow(qPrintable(QStringLiteral("Del in the font box, %1 editor, %2")
                                         .arg(plain ? QStringLiteral("plain") : QStringLiteral("rich"), frame)))
                << int(Qt::Key_Delete) << int(Qt::NoModifier) << plain << frame << QStringLiteral("here")
                << QStringLiteral("font box");
        }
    }
}

// The note stands in the middle of the grid, so that every arrow could move
// it; a word is typed at its end, then the key, then a word at once.
inline void Case::keysStayInTheEditorRow()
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
        QVERIFY(typedAt);
        // The tool bar places its widgets once it is laid out at its width,
        // a while after the editor is shown.
        QTRY_VERIFY(typedAt->isVisible());
        typedAt->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), typedAt);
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

} // namespace EditorKeysFixture

#endif
