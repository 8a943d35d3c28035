// No key runs two commands at once. From each place the keyboard can be in
// (the main window's trees, grid, search box, editors and name editors, a
// note's own window, the dialogs), every shortcut of every action, button
// and shortcut object of the program is pressed, and Qt's own shortcut map
// decides, by its context rules, which commands the key reaches there: two
// enabled ones (Qt's "Ambiguous shortcut overload", which runs neither) fail
// the place. Nothing runs meanwhile: the commands and the keys the map does
// not take are held back.
#include "../notelist/framefixture.h"
#include "storesfixture.h"

#include "tolvartableview.h"
#include "tolvartexteditor.h"
#include "zcatalogview.h"
#include "zdateview.h"
#include "zitemroles.h"
#include "znotecelldelegate.h"
#include "znotecelleditor.h"
#include "znoteeditor.h"
#include "znotehistory.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotesearchbox.h"
#include "znotetablemodel.h"
#include "znotetag.h"
#include "zsearchbox.h"
#include "zstyleeditor.h"
#include "ztabwidget.h"
#include "ztagview.h"
#include "ztreeview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QShortcutEvent>
#include <QtTest>

#include <functional>
#include <memory>

using namespace StoresFixture;

namespace {

// Catches what a key press sets off while installed: each shortcut event
// (with the object it was for and whether Qt found the key ambiguous) is
// recorded and held back, and so is every key press and release, so that
// no command runs and no widget acts on a key.
class ShortcutWatch : public QObject
{
public:
    // The owner is kept as a bare pointer, so a hit should be read soon after the press that made
    // it, while the object still lives.
    struct Hit {
        QObject* owner;
        bool ambiguous;
    };
    // A filter on the application object sees an event before its receiver does. It stays in force
    // only for this object's lifetime, so the scope of the variable decides which presses are held
    // back.
    ShortcutWatch() { qApp->installEventFilter(this); }
    ~ShortcutWatch() override { qApp->removeEventFilter(this); }
    QList<Hit> hits;

protected:
    // Returning true ends the event here. ShortcutOverride falls under the default and goes
    // through, so a focused editor can still claim a key for itself before the shortcut map is
    // asked, as it does in normal use.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Shortcut:
            hits.append({watched, static_cast<QShortcutEvent*>(event)->isAmbiguous()});
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return false;
        }
    }
};

// Builds the text a failure shows for one object: class, visible text, object name and nearest
// named ancestor. An action with the text Save, named a, below a parent named b, reads QAction
// "Save" (a, in b).
QString describe(QObject* owner)
{
    if (!owner)
        return QStringLiteral("(gone)");
    QString text;
    if (auto* action = qobject_cast<QAction*>(owner))
        text = action->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(owner))
        text = button->text();
    QString parents;
    // The walk starts at the parent and stops at the first ancestor with a name. If none has one,
    // the last part stays empty.
    for (QObject* up = owner->parent(); up; up = up->parent()) {
        if (!up->objectName().isEmpty()) {
            parents = up->objectName();
            break;
        }
    }
    return QStringLiteral("%1 \"%2\" (%3, in %4)")
        .arg(QLatin1String(owner->metaObject()->className()), text, owner->objectName(), parents);
}

// Every one-chord key combination some action, button or shortcut object
// of the program's windows carries.
QList<QKeySequence> programKeys()
{
    QList<QKeySequence> keys;
    // An empty sequence has a count of 0 and a multi-chord one a count above 1, so both drop out.
    // The contains check keeps a key shared by several owners from being pressed once for each of
    // them.
    const auto add = [&keys](const QKeySequence& key) {
        if (key.count() == 1 && !keys.contains(key))
            keys << key;
    };
    QList<QObject*> owners;
    // Hidden windows are in this list too. The result depends on which windows exist at the time
    // of the call, so it has to be made after a place's own window or dialog has been created.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        owners << top;
        owners += top->findChildren<QObject*>();
    }
    for (QObject* object : qAsConst(owners)) {
        if (auto* action = qobject_cast<QAction*>(object)) {
            for (const QKeySequence& key : action->shortcuts())
                add(key);
        } else if (auto* shortcut = qobject_cast<QShortcut*>(object)) {
            add(shortcut->key());
        } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            add(button->shortcut());
        }
        // This is a separate test, not another else branch, because a button is a widget too and
        // may carry actions. An action added to a widget need not be its child, so the search
        // through children alone could miss it.
        if (auto* widget = qobject_cast<QWidget*>(object)) {
            for (QAction* action : widget->actions()) {
                for (const QKeySequence& key : action->shortcuts())
                    add(key);
            }
        }
    }
    return keys;
}

} // namespace

// One window, one store and its two notes serve every row. Rows stay independent because cleanup()
// closes what enter() opened and brings back the first left tab and the main window.
class TestZShortcutPlaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void noKeyReachesTwoCommands_data();
    void noKeyReachesTwoCommands();

private:
    // Puts the keyboard in the place the row names; the widget that has it.
    QWidget* enter(const QString& place);
    // The index belongs to the grid's proxy model and is invalid if the note has no row there.
    QModelIndex gridCell(ZNote* note) const;
    // Returns null if the note has no cell or if the open editor belongs to another note.
    ZNoteCellEditor* openInGrid(ZNote* note);

    QTemporaryDir m_dir;
    Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_category = nullptr;
    ZNote* m_rich = nullptr;
    ZNote* m_plain = nullptr;
    ZNoteTag* m_tag = nullptr;
    // Windows a row opened, closed after it.
    QList<QPointer<QWidget>> m_opened;
};

// Builds the shared data: a category with a rich and a plain note, and a tag on the rich one. A
// failed check here leaves the function at once, and Qt Test then skips the rows, so they need no
// null checks for these members.
void TestZShortcutPlaces::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
    // Set before the window is built and cleared only after it is deleted, so the replaced check
    // holds for the window's whole life.
    ZNoteMainGui::setTrayCheck([]() { return true; });
    m_win = new Window;
    QVERIFY(showAfterStartUp(m_win));
    m_store = m_win->gui->loadNoteStore(makeStoreFile(m_dir.path() + QStringLiteral("/places")));
    QVERIFY(m_store);
    m_category = CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Travel"));
    QVERIFY(m_category);
    m_rich = CatalogFixture::addNote(m_store, m_category, QStringLiteral("Mountain lake weekend"));
    QVERIFY(m_rich);
    m_rich->setContent(QStringLiteral("<p>Tent</p>"));
    m_plain = CatalogFixture::addNote(m_store, m_category, QStringLiteral("Packing list"));
    QVERIFY(m_plain);
    // The content type separates the two notes: focusEditor() later takes the text editor if the
    // frame has one and the web view otherwise.
    m_plain->setContentType(ZNOTE_TYPE_TEXT);
    m_plain->setContent(QStringLiteral("Socks"));
    QVERIFY(m_plain->saveNote());
    m_tag = new ZNoteTag;
    m_tag->setStore(m_store);
    m_tag->setName(QStringLiteral("Summer"));
    QVERIFY(m_store->insertTag(m_tag));
    QVERIFY(m_store->tagNote(m_rich, m_tag));
    // The category was added directly to the store, so the view is refreshed before its row is
    // looked up.
    m_win->gui->catalogView()->onRefreshAction();
    const QModelIndex row = m_win->gui->catalogView()->findItemById(m_category->getUid());
    QVERIFY(row.isValid());
    // The current row matters beyond this function: the name editor rows press F2 on whatever row
    // the tree has current.
    m_win->gui->catalogView()->treeView()->setCurrentIndex(row);
    QCOMPARE(m_win->gui->getCurrCategory(), m_category);
    m_win->gui->onCatalogSelected(m_category);
    // Waits until the list holds the note, since gridCell() can find only notes that are in the
    // grid's model.
    QTRY_VERIFY(m_win->gui->noteListView()->modelData().contains(m_plain));
}

void TestZShortcutPlaces::cleanupTestCase()
{
    CatalogFixture::closeAllStores();
    delete m_win;
    delete m_dialogs;
    ZNoteMainGui::setTrayCheck(nullptr);
}

// Runs after each row, failed ones included, so it assumes nothing about how far enter() got.
void TestZShortcutPlaces::cleanup()
{
    // A dialog that deletes itself on close, or a window already gone, leaves a null pointer here
    // and is passed over.
    for (const QPointer<QWidget>& window : qAsConst(m_opened)) {
        if (window)
            window->close();
    }
    m_opened.clear();
    // A name editor left open closes unchanged.
    for (QTreeView* tree : {static_cast<QTreeView*>(m_win->gui->catalogView()->treeView()),
                            static_cast<QTreeView*>(m_win->gui->tagView()->treeView())}) {
        // Focus on a widget inside the tree, but not on the tree itself, is taken as an open name
        // editor. nameEditor in enter() uses the same test.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus != tree && tree->isAncestorOf(focus))
            QTest::keyClick(focus, Qt::Key_Escape);
    }
    ZNoteListView* list = m_win->gui->noteListView();
    list->cellDelegate()->commitAndCloseEditor();
    // The first tab stays. Closing index 1 moves the later tabs down, so the loop ends when only
    // tab 0 is left.
    while (m_win->gui->centerTabWidget()->count() > 1)
        m_win->gui->centerTabWidget()->closeTab(1);
    m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->catalogView());
    m_win->host->activateWindow();
}

QModelIndex TestZShortcutPlaces::gridCell(ZNote* note) const
{
    ZNoteListView* list = m_win->gui->noteListView();
    const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, note->getUid());
    // The search runs on the source model while the table shows the proxy, so the index must be
    // mapped. A note that the proxy filters out gives an invalid index.
    return found.isEmpty() ? QModelIndex() : list->proxyModel()->mapFromSource(found.first());
}

ZNoteCellEditor* TestZShortcutPlaces::openInGrid(ZNote* note)
{
    ZNoteListView* list = m_win->gui->noteListView();
    const QModelIndex cell = gridCell(note);
    if (!cell.isValid())
        return nullptr;
    list->tableView()->setCurrentIndex(cell);
    list->cellDelegate()->onOpenEditor(cell);
    ZNoteCellEditor* frame = list->cellDelegate()->currentFrame();
    // Comparing the note keeps an editor still open on another note from being taken for the one
    // asked for.
    return frame && frame->getNote() == note ? frame : nullptr;
}

// The editor's own text widget, given the keyboard.
static QWidget* focusEditor(ZNoteCellEditor* frame)
{
    if (!frame)
        return nullptr;
    // The casts give both branches one common type, which the conditional operator needs.
    QWidget* text = textEditor(*frame) ? static_cast<QWidget*>(textEditor(*frame)->textEdit())
                                       : static_cast<QWidget*>(htmlEditor(*frame)->webView());
    text->setFocus(Qt::OtherFocusReason);
    return text;
}

// Each branch sets up one place and returns the widget expected to have the keyboard. Null means
// the place was not reached or the name is unknown, and the test then fails instead of pressing
// keys elsewhere.
QWidget* TestZShortcutPlaces::enter(const QString& place)
{
    ZCatalogView* catalog = m_win->gui->catalogView();
    ZNoteListView* list = m_win->gui->noteListView();
    m_win->host->activateWindow();
    if (!QTest::qWaitForWindowActive(m_win->host))
        return nullptr;
    const auto inTree = [](QTreeView* tree) -> QWidget* {
        tree->setFocus(Qt::OtherFocusReason);
        return tree;
    };
    // A tree's name editor open on its current row (F2), with the keyboard.
    const auto nameEditor = [](QTreeView* tree) -> QWidget* {
        tree->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(tree, Qt::Key_F2);
        QWidget* focus = QApplication::focusWidget();
        return focus && focus != tree && tree->isAncestorOf(focus) ? focus : nullptr;
    };
    const auto showTags = [this]() -> QTreeView* {
        ZTagView* tags = m_win->gui->tagView();
        m_win->gui->leftTabWidget()->setCurrentWidget(tags);
        // The refresh comes before the search for the tag's row, and the row is made current
        // because F2 edits the current one.
        tags->onRefreshAction();
        QAbstractItemModel* model = tags->treeView()->model();
        // The tag's row, below its store's.
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex top = model->index(r, 0);
            for (int c = 0; c < model->rowCount(top); ++c) {
                const QModelIndex row = model->index(c, 0, top);
                if (row.data(ZUidRole).toString() == m_tag->getUid())
                    tags->treeView()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
            }
        }
        return tags->treeView();
    };
    // A window of its own, given the keyboard.
    const auto window = [this](QWidget* top, QWidget* focus) -> QWidget* {
        // Recorded before anything can fail, so cleanup() closes the window even if it does not
        // become active in time.
        m_opened << top;
        top->show();
        top->activateWindow();
        if (!QTest::qWaitForWindowActive(top))
            return nullptr;
        focus->setFocus(Qt::OtherFocusReason);
        return focus;
    };

    if (place == QLatin1String("category tree"))
        return inTree(catalog->treeView());
    if (place == QLatin1String("category tree's name editor"))
        return nameEditor(catalog->treeView());
    if (place == QLatin1String("category tree, name just given")) {
        QWidget* editor = nameEditor(catalog->treeView());
        if (!editor)
            return nullptr;
        // The tree closes its editor once the name is taken.
        const QPointer<QWidget> frame = editor->parentWidget();
        // The typed name is the one the category was created with.
        QTest::keyClicks(editor, QStringLiteral("Travel"));
        QTest::keyClick(editor, Qt::Key_Return);
        if (!QTest::qWaitFor([&frame] { return !frame || !frame->isVisible(); }))
            return nullptr;
        // The place tested is wherever the program leaves the keyboard after the rename, so the
        // focus is read and not set.
        return QApplication::focusWidget();
    }
    if (place == QLatin1String("tag tree"))
        return inTree(showTags());
    if (place == QLatin1String("tag tree's name editor"))
        return nameEditor(showTags());
    if (place == QLatin1String("date tree")) {
        m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->dateView());
        return inTree(m_win->gui->dateView()->findChild<QTreeView*>());
    }
    if (place == QLatin1String("grid")) {
        list->tableView()->setCurrentIndex(gridCell(m_rich));
        list->tableView()->setFocus(Qt::OtherFocusReason);
        return list->tableView();
    }
    if (place == QLatin1String("grid's rich editor"))
        return focusEditor(openInGrid(m_rich));
    if (place == QLatin1String("grid's plain editor"))
        return focusEditor(openInGrid(m_plain));
    if (place == QLatin1String("search box")) {
        list->searchBox()->setFocus(Qt::OtherFocusReason);
        return list->searchBox();
    }
    if (place == QLatin1String("note tab's rich editor") || place == QLatin1String("note tab's plain editor")) {
        ZNote* note = place.contains(QLatin1String("rich")) ? m_rich : m_plain;
        if (m_win->gui->openCenterTab(note, QString()) < 0)
            return nullptr;
        return focusEditor(qobject_cast<ZNoteCellEditor*>(m_win->gui->centerTabWidget()->currentWidget()));
    }
    if (place == QLatin1String("note window's editor")) {
        ZNoteEditor* note = ZNoteEditor::forNote(m_rich);
        return window(note, htmlEditor(*note->frame())->webView());
    }
    if (place == QLatin1String("rich editor's Find box") || place == QLatin1String("plain editor's Find box")) {
        ZNoteCellEditor* frame = openInGrid(place.contains(QLatin1String("rich")) ? m_rich : m_plain);
        if (!frame)
            return nullptr;
        ZSearchBox* box = nullptr;
        if (TolvarTextEditor* plain = textEditor(*frame)) {
            // The search action is run before the box is asked for, and a box that is still null
            // makes the place fail.
            plain->onSearchAction();
            box = plain->searchBox();
        } else {
            htmlEditor(*frame)->onSearchAction();
            box = htmlEditor(*frame)->searchBox();
        }
        return box ? window(box, box->searchField()) : nullptr;
    }
    if (place == QLatin1String("note style dialog")) {
        ZStyleEditor* dialog = ZNoteCellEditor::styleDialog();
        // Modality has to be set before the window is shown to take effect. An application-modal
        // dialog blocks the main window, and Qt's shortcut map then leaves out the shortcuts of
        // blocked windows, even application-wide ones.
        dialog->setWindowModality(Qt::ApplicationModal);
        return window(dialog, dialog->titleEdit);
    }
    if (place == QLatin1String("note history dialog")) {
        auto* dialog = new ZNoteHistory;
        // cleanup() only calls close(), so this attribute is what frees the dialog.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setNote(m_rich);
        dialog->setWindowModality(Qt::ApplicationModal);
        return window(dialog, dialog);
    }
    return nullptr;
}

void TestZShortcutPlaces::noKeyReachesTwoCommands_data()
{
    QTest::addColumn<QString>("place");
    // These texts must match the comparisons in enter() letter for letter. The last one is handled
    // in the test function itself, since it covers many widgets.
    for (const char* place :
         {"category tree", "category tree's name editor", "category tree, name just given", "tag tree",
          "tag tree's name editor", "date tree", "grid", "grid's rich editor", "grid's plain editor", "search box",
          "note tab's rich editor", "note tab's plain editor", "note window's editor", "rich editor's Find box",
          "plain editor's Find box", "note style dialog", "note history dialog",
          "every widget of the main window that takes the keyboard"})
        QTest::newRow(place) << QString::fromLatin1(place);
}

// Each program key pressed where `focus` has the keyboard: the keys that
// reached two commands there, with the commands they reached.
static QStringList keysReachingTwo(QWidget* focus, const QList<QKeySequence>& keys)
{
    QStringList twice;
    const QPointer<QWidget> place(focus);
    for (const QKeySequence& key : keys) {
        // A key pressed after the focus has moved would be judged for the wrong place. The loss is
        // reported as a finding, so it fails the row, and the remaining keys are skipped.
        if (!place || QApplication::focusWidget() != place) {
            twice << QStringLiteral("the keyboard left the place before %1").arg(key.toString());
            break;
        }
        // One integer holds the key and its modifiers. For Ctrl+F it is 0x04000046: masking the
        // modifiers out leaves 0x46, Qt::Key_F, and the mask alone leaves 0x04000000,
        // Qt::ControlModifier.
        const int code = key[0] & ~int(Qt::KeyboardModifierMask);
        const auto mods = Qt::KeyboardModifiers(key[0] & int(Qt::KeyboardModifierMask));
        // Qt hands an ambiguous key to each of its owners in turn, one
        // per press: pressed again, the next one is named.
        ShortcutWatch watch;
        // With owners A and B the presses reach A, B, A, B, and the list below keeps each name
        // once. Four presses can name at most four owners.
        for (int press = 0; press < 4; ++press)
            QTest::keyClick(place, Qt::Key(code), mods);
        QStringList owners;
        for (const ShortcutWatch::Hit& hit : qAsConst(watch.hits)) {
            const QString name = describe(hit.owner);
            // A hit that is not ambiguous means a single command was reached, which is the wanted
            // result.
            if (hit.ambiguous && !owners.contains(name))
                owners << name;
        }
        if (!owners.isEmpty())
            twice << key.toString() + QStringLiteral(": ") + owners.join(QStringLiteral(" and "));
    }
    return twice;
}

void TestZShortcutPlaces::noKeyReachesTwoCommands()
{
    QFETCH(QString, place);
    QStringList twice;
    if (place == QLatin1String("every widget of the main window that takes the keyboard")) {
        m_win->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_win->host));
        const QList<QKeySequence> keys = programKeys();
        const QList<QWidget*> widgets = m_win->host->findChildren<QWidget*>();
        int places = 0;
        for (QWidget* widget : widgets) {
            // Only widgets reachable by Tab count: StrongFocus contains the TabFocus bit,
            // ClickFocus does not. A widget with a focus proxy would pass the focus on, and
            // widgets in other windows are not part of this place.
            if (!widget->isVisible() || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus)
                || widget->focusProxy() || widget->window() != m_win->host)
                continue;
            widget->setFocus(Qt::TabFocusReason);
            // A widget that did not keep the focus is neither tested nor counted.
            if (QApplication::focusWidget() != widget)
                continue;
            ++places;
            for (const QString& found : keysReachingTwo(widget, keys))
                twice << describe(widget) + QStringLiteral(": ") + found;
        }
        // Without a lower limit the row would pass if no widget took the focus. At least six must
        // have been tested.
        QVERIFY(places > 5);
    } else {
        QPointer<QWidget> focus = enter(place);
        QVERIFY2(focus, "the keyboard could not be put there");
        // The focus may settle a little after enter() returns, so this waits for it before any key
        // is pressed.
        QTRY_COMPARE(QApplication::focusWidget(), focus.data());
        // Collected after enter(), so the shortcuts of a dialog or Find box it has just opened are
        // included.
        const QList<QKeySequence> keys = programKeys();
        QVERIFY(keys.size() > 10);
        twice = keysReachingTwo(focus, keys);
    }
    // All findings are joined into one message, so a single run shows every conflict found in the
    // row.
    QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestZShortcutPlaces)
#include "tst_zshortcutplaces.moc"
