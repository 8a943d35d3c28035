// Keys typed in an open note editor go where the user is typing: a note's
// tab brought back to the front takes the keys, with the caret where the
// user left it, also after a reload; a command given in a tab or a note
// window, a cell's editor closed, a refresh the program starts and a search
// with nothing to find leave the keys where the user types. (Keys typed in
// an editor and a note just opened have test programs of their own.)
#include "editorkeysfixture.h"

using namespace EditorKeysFixture;
using namespace StoresFixture;

class TestZEditorKeys : public EditorKeysFixture::Case
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void tabBackInFrontTakesKeys_data();
    void tabBackInFrontTakesKeys();
    void reloadKeepsTheCaret_data();
    void reloadKeepsTheCaret();
    void commandInTabOrWindowKeepsKeys_data();
    void commandInTabOrWindowKeepsKeys();
    void closedCellEditorHandsKeysToGrid_data();
    void closedCellEditorHandsKeysToGrid();
    void programRefreshLeavesFrontAndKeys_data();
    void programRefreshLeavesFrontAndKeys();
    void searchNextWithNothingToFind_data();
    void searchNextWithNothingToFind();
};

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
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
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
