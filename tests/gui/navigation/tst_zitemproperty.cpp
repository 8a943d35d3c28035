// The category and tag property pages: showing and unwrapping the stored
// script, Apply, the script tool bar, Close, and the approval of scripts
// that came with a store from elsewhere.
#include "../mainwindow/storesfixture.h"

#include "zcatalogproperty.h"
#include "zcatalogview.h"
#include "zhtmllabeleditor.h"
#include "zlineeditor.h"
#include "zmenuview.h"
#include "zstylesheetdialog.h"
#include "ztabmetadata.h"
#include "ztabwidget.h"
#include "ztagproperty.h"
#include "ztagview.h"
#include "ztreeview.h"
#include "zitemroles.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QWindow>
#include <QSettings>
#include <QSqlQuery>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

using namespace StoresFixture;

namespace {

// Returns the inserted tag, or nullptr when the store refuses it. The store is set on the tag
// before the insertion.
ZNoteTag* addTag(ZNoteStore* store, const QString& name)
{
    auto* tag = new ZNoteTag;
    tag->setName(name);
    tag->setStore(store);
    return store->insertTag(tag) ? tag : nullptr;
}

// One column of one row as the store's database holds it now.
QString stored(ZNoteStore* store, const QString& table, const QString& column, const QString& uid)
{
    // The store's connection is registered under its full file name, so this reads through the
    // same connection the store writes with. The false keeps the lookup from opening a connection
    // that is closed.
    QSqlQuery query(QSqlDatabase::database(store->getStoreFileFullName(), false));
    // Table and column names cannot be bound in SQL, so they are pasted in; the uid is a value and
    // is bound.
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE uid = :id").arg(column, table));
    query.bindValue(QStringLiteral(":id"), uid);
    // A missing row or a failed query gives "(none)", while an empty or NULL column gives an empty
    // string, so a test can tell the two apart.
    return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("(none)");
}

// Forgets every approval, as on a machine that never saw the store.
void forgetApprovals()
{
    // Opens the same ini file the application uses. Removing the group name removes every key
    // below it.
    QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
    settings.remove(QStringLiteral("ApprovedScripts"));
}

} // namespace

// Each test row works on a fresh store holding one category, Recipes, made in init and closed in
// cleanup. The tests change a page's controls, call onOkClicked or press its buttons, and then
// compare what the database holds through stored(), so a change kept only in memory does not pass.
class TestZItemProperty : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void unwrap_data();
    void unwrap();
    void showsTheCategory();
    void applySavesEverythingTogether_data();
    void applySavesEverythingTogether();
    void applyWithoutItem();
    void markupInAScriptStaysText();
    void variablesMenu();
    void insertStyle_data();
    void insertStyle();
    void closeClosesItsOwnTab();
    void propertyActionsOpenPages();
    void escapeGivesTheKeysBackToTheTree_data();
    void escapeGivesTheKeysBackToTheTree();
    void escapeAsksOverUnappliedChanges_data();
    void escapeAsksOverUnappliedChanges();
    void copiedTagScriptWaitsForApproval_data();
    void copiedTagScriptWaitsForApproval();
    void pictures();

private:
    // One folder for the whole run, holding the store of every row; it is removed with the test
    // object.
    QTemporaryDir m_dir;
    // Answers the dialogs a test opens and counts them in dialogRuns. Made anew for each row, so
    // the count starts from zero and no answer callback outlives the locals it captured.
    Dialogs* m_dialogs = nullptr;
    // Valid from init to cleanup only, as is the category below.
    ZNoteStore* m_store = nullptr;
    ZNoteCategory* m_category = nullptr;
};

void TestZItemProperty::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
}

void TestZItemProperty::init()
{
    m_dialogs = new Dialogs;
    // The time in milliseconds gives each row a store name of its own inside the shared folder.
    m_store = CatalogFixture::openNewStore(m_dir, QStringLiteral("store%1").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(m_store);
    m_category = CatalogFixture::addCategory(m_store, m_store->getRootCategory(), QStringLiteral("Recipes"));
    QVERIFY(m_category);
}

void TestZItemProperty::cleanup()
{
    // The stores are closed while the dialog handler is still in place, then the handler goes.
    CatalogFixture::closeAllStores();
    delete m_dialogs;
    m_dialogs = nullptr;
    // Objects handed to deleteLater wait for an event loop. Sending those events here destroys
    // them now, so none reaches into the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestZItemProperty::unwrap_data()
{
    QTest::addColumn<bool>("tag");
    QTest::addColumn<QString>("storedScript");
    QTest::addColumn<QString>("body");

    // For a category the blanks just inside the braces stay, so the expected body begins and ends
    // with a space.
    QTest::newRow("category body kept as is")
        << false << "(function(category){ this.setName('x'); })" << " this.setName('x'); ";
    // Blanks and line breaks around the whole script are cut before the wrapping is looked for;
    // otherwise the ending }) would not be found.
    QTest::newRow("category outer space trimmed")
        << false << "  \n(function(category){a()})\n " << "a()";
    // For a tag, white space after the opening brace goes as well. White space before the closing
    // }) stays, as the copied script test further down shows.
    QTest::newRow("tag body trimmed") << true << "(function(tag){  \n  a();})" << "a();";
    // The prefix is taken out wherever it occurs, even inside a string literal: s =
    // '(function(category){' is shown as s = ''. Apply then stores that shortened text.
    QTest::newRow("prefix occurrences all removed")
        << false << "(function(category){ s = '(function(category){'; })" << " s = ''; ";
    // Without a closing }) the prefix still goes and nothing is cut from the end.
    QTest::newRow("no trailing })") << false << "(function(category){ a();" << " a();";
    // A lone } is not the wrapping's ending, so it stays part of the body.
    QTest::newRow("tag no trailing })") << true << "(function(tag){ a(); }" << "a(); }";
    QTest::newRow("nothing stored") << false << "" << "";
    QTest::newRow("only the wrapping") << true << "(function(tag){})" << "";
}

void TestZItemProperty::unwrap()
{
    QFETCH(bool, tag);
    QFETCH(QString, storedScript);
    QFETCH(QString, body);

    const QString prefix = tag ? QStringLiteral("(function(tag){") : QStringLiteral("(function(category){");
    // The last argument selects the tag's handling, which drops the white space after the prefix.
    QCOMPARE(ZItemPropertyPage::unwrapScript(storedScript, prefix, tag), body);

    // The page shows the same, and Apply wraps it again.
    std::unique_ptr<ZItemPropertyPage> page;
    if (tag) {
        ZNoteTag* t = addTag(m_store, QStringLiteral("t"));
        t->setScript(storedScript);
        // The typed pointer is needed for setTag; after that the base class pointer owns the page
        // and the rest of the test treats both kinds alike.
        auto* p = new ZTagProperty;
        p->setTag(t);
        page.reset(p);
    } else {
        m_category->setScript(storedScript);
        auto* p = new ZCatalogProperty;
        p->setCategory(m_category);
        page.reset(p);
    }
    QCOMPARE(page->scriptEditor()->toPlainText(), body);
    // Apply is called without any edit, so the wrapping must be written even for an untouched
    // script.
    page->onOkClicked();
    const QString uid = tag ? static_cast<ZTagProperty*>(page.get())->tag()->getUid() : m_category->getUid();
    // Wrapping normalises the script: an empty one is stored as the bare prefix followed by }),
    // and one that lacked its ending gains it.
    QCOMPARE(stored(m_store, tag ? QStringLiteral("tag") : QStringLiteral("category"), QStringLiteral("script"), uid),
             prefix + body + QStringLiteral("})"));
}

void TestZItemProperty::showsTheCategory()
{
    for (const QString& title : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        QVERIFY(CatalogFixture::addNote(m_store, m_category, title));
    ZCatalogProperty page;
    page.setCategory(m_category);
    // The category was given no icon here, yet getIcon names one, and the page shows that default.
    QCOMPARE(page.iconPath(), m_category->getIcon());
    QVERIFY(!page.iconPath().isEmpty());
    QVERIFY(!page.iconButton()->icon().isNull());
    QCOMPARE(page.nameEditor()->getPlainText(), QStringLiteral("Recipes"));
    QCOMPARE(page.noteNumLabel()->text(), QStringLiteral("3"));
    QCOMPARE(page.timeLabel()->text(), QString());
    QVERIFY(page.scriptEditor()->toPlainText().isEmpty());
    // isHidden asks whether the label itself was hidden. isVisible would be false in any case,
    // since this page is never shown.
    QVERIFY(page.approvalLabel()->isHidden());
}

void TestZItemProperty::applySavesEverythingTogether_data()
{
    QTest::addColumn<bool>("tag");
    QTest::newRow("category") << false;
    QTest::newRow("tag") << true;
}

void TestZItemProperty::applySavesEverythingTogether()
{
    QFETCH(bool, tag);
    // Made in both rows to keep the setup the same; the category row leaves it alone.
    ZNoteTag* t = addTag(m_store, QStringLiteral("travel"));
    std::unique_ptr<ZItemPropertyPage> page;
    if (tag) {
        auto* p = new ZTagProperty;
        p->setTag(t);
        page.reset(p);
    } else {
        auto* p = new ZCatalogProperty;
        p->setCategory(m_category);
        page.reset(p);
    }
    // Read before Apply, so that the later check compares with the icon the page showed and not
    // with one Apply may have set.
    const QString defaultIcon = page->iconPath();
    page->nameEditor()->lineEditor()->setText(QStringLiteral("Renamed"));
    // Moving the size box counts as touching the style, which makes the editor produce markup for
    // Apply to store.
    page->nameEditor()->sizeBox()->setValue(14);
    page->scriptEditor()->setPlainText(QStringLiteral("this.setName('x');"));
    page->onOkClicked();

    // Table, uid and prefix differ between the two kinds; the checks that follow are shared.
    const QString table = tag ? QStringLiteral("tag") : QStringLiteral("category");
    const QString uid = tag ? t->getUid() : m_category->getUid();
    const QString prefix = tag ? QStringLiteral("(function(tag){") : QStringLiteral("(function(category){");
    QCOMPARE(stored(m_store, table, QStringLiteral("name"), uid), QStringLiteral("Renamed"));
    // The default icon shown becomes the item's own.
    QCOMPARE(stored(m_store, table, QStringLiteral("icon"), uid), defaultIcon);
    QCOMPARE(stored(m_store, table, QStringLiteral("script"), uid), prefix + QStringLiteral("this.setName('x');})"));
    const QString styles = stored(m_store, table, QStringLiteral("style"), uid);
    const QString key = tag ? QStringLiteral("tag_display_style") : QStringLiteral("category_display_style");
    // The column is searched as text for the style's key and the new size, so its exact layout is
    // not pinned down here.
    QVERIFY2(styles.contains(key) && styles.contains(QStringLiteral("14pt")), qPrintable(styles));
    // The style is stored as a template: its %1 is still open for the name, and Renamed is kept in
    // the name column alone.
    QVERIFY2(styles.contains(QStringLiteral("%1")) && !styles.contains(QStringLiteral("%5")), qPrintable(styles));
    // What the user applied may run.
    QVERIFY(m_store->isScriptApproved(prefix + QStringLiteral("this.setName('x');})")));
}

void TestZItemProperty::applyWithoutItem()
{
    ZCatalogProperty page;
    page.scriptEditor()->setPlainText(QStringLiteral("x"));
    page.onOkClicked(); // nothing to write to, nothing happens
    // An empty string and not "(none)" is expected: the row exists and its script is still empty.
    QCOMPARE(stored(m_store, QStringLiteral("category"), QStringLiteral("script"), m_category->getUid()),
             QString());
}

// A script that looks like HTML is still a script: shown and stored as text.
void TestZItemProperty::markupInAScriptStaysText()
{
    // Had the editor read this as rich text, the tags would vanish from toPlainText and Apply
    // would store a damaged script.
    const QString body = QStringLiteral("var html = '<b>bold</b><p>x</p>';");
    m_category->setScript(QStringLiteral("(function(category){") + body + QStringLiteral("})"));
    ZCatalogProperty page;
    page.setCategory(m_category);
    QCOMPARE(page.scriptEditor()->toPlainText(), body);
    page.onOkClicked();
    QCOMPARE(stored(m_store, QStringLiteral("category"), QStringLiteral("script"), m_category->getUid()),
             QStringLiteral("(function(category){") + body + QStringLiteral("})"));
}

void TestZItemProperty::variablesMenu()
{
    ZTagProperty page;
    // The menu's model is not handed out directly, so it is picked up from the index behind one of
    // the actions.
    QAbstractItemModel* model = nullptr;
    // The menu offers the three globals in order.
    emit page.varMenu()->aboutToShow();
    QStringList offered;
    for (QAction* action : page.varMenu()->actions()) {
        // An action without a model index is not one of the offered entries and is passed over.
        const QModelIndex index = page.varMenu()->indexForAction(action);
        if (index.isValid()) {
            offered << index.data().toString();
            // QModelIndex hands out a const model. The cast is needed to keep the pointer in a
            // non-const variable; the test does not change the model through it.
            model = const_cast<QAbstractItemModel*>(index.model());
        }
    }
    QCOMPARE(offered, QStringList({"tolvarnotestore", "tolvarnotegui", "tolvarnoteextensions"}));
    QVERIFY(model);
    page.scriptEditor()->setPlainText(QStringLiteral("a.b();"));
    QTextCursor cursor = page.scriptEditor()->textCursor();
    // Position 2 lies between "a." and "b", so the chosen name has to appear there and not at the
    // end.
    cursor.setPosition(2);
    page.scriptEditor()->setTextCursor(cursor);
    // Emits the signal a click would cause, without opening the menu. Row 1 is the second entry,
    // tolvarnotegui, giving a. + tolvarnotegui + b();.
    emit page.varMenu()->triggered(model->index(1, 0));
    QCOMPARE(page.scriptEditor()->toPlainText(), QStringLiteral("a.tolvarnoteguib();"));
    QVERIFY(page.varButton()->menu() == page.varMenu());
    QCOMPARE(page.varButton()->popupMode(), QToolButton::InstantPopup);
}

void TestZItemProperty::insertStyle_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("script");
    QTest::newRow("accepted") << true << "x = 'color: red;';";
    // The dialog's text is filled in here as well, so an unchanged script proves that Cancel
    // discards it.
    QTest::newRow("cancelled") << false << "x = '';";
}

void TestZItemProperty::insertStyle()
{
    QFETCH(bool, accept);
    QFETCH(QString, script);
    ZCatalogProperty page;
    page.scriptEditor()->setPlainText(QStringLiteral("x = '';"));
    QTextCursor cursor = page.scriptEditor()->textCursor();
    // Five characters, x = ' with its blanks, put the cursor between the two quotes, where the
    // style text belongs.
    cursor.setPosition(5);
    page.scriptEditor()->setTextCursor(cursor);
    m_dialogs->answer = [accept](QDialog* dialog) {
        auto* styles = qobject_cast<ZStyleSheetDialog*>(dialog);
        // Any other dialog is turned away, which leaves the script unchanged and fails the
        // accepted row.
        if (!styles)
            return int(QDialog::Rejected);
        styles->setText(QStringLiteral("color: red;"));
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    };
    page.styleButton()->click();
    QCOMPARE(m_dialogs->dialogRuns, 1);
    QCOMPARE(page.scriptEditor()->toPlainText(), script);
}

// Two pages of the same category: Close takes its own tab, never the other,
// and changes nothing.
void TestZItemProperty::closeClosesItsOwnTab()
{
    ZTabWidget tabs;
    // A plain tab in front, so the pages sit at 1 and 2 and a tab is left when one closes.
    tabs.addTab(new QWidget, QStringLiteral("list"));
    auto* first = new ZCatalogProperty;
    first->setCategory(m_category);
    auto* second = new ZCatalogProperty;
    second->setCategory(m_category);
    tabs.addTab(first, QStringLiteral("Recipes"));
    tabs.addTab(second, QStringLiteral("Recipes"));
    // The current tab is neither page, so a Close that went by the current tab would take the
    // wrong one.
    tabs.setCurrentIndex(0);
    QSignalSpy closed(&tabs, &ZTabWidget::tabClosed);

    // Close must drop this name. The check below finds Recipes still in the database.
    second->nameEditor()->lineEditor()->setText(QStringLiteral("Unapplied"));
    second->closeButton()->click();
    QCOMPARE(closed.count(), 1);
    // The signal carries the page itself, which is what tells the two tabs with the same title
    // apart.
    QCOMPARE(closed.at(0).at(0).value<QWidget*>(), static_cast<QWidget*>(second));
    QCOMPARE(tabs.count(), 2);
    QCOMPARE(tabs.indexOf(first), 1);
    QCOMPARE(stored(m_store, QStringLiteral("category"), QStringLiteral("name"), m_category->getUid()),
             QStringLiteral("Recipes"));
    // Closing takes the page out of the tab widget but leaves it alive, so it is deleted by hand
    // here.
    delete second;
    // A page in no tab: nothing to close.
    ZCatalogProperty loose;
    loose.closeButton()->click();
}

// In the program: Property on a category and on a tag opens a centre tab
// carrying the item; Close takes it away again.
void TestZItemProperty::propertyActionsOpenPages()
{
    // Added before the window is built, and the tag tree is refreshed later, so the tag has a row
    // to find.
    ZNoteTag* tag = addTag(m_store, QStringLiteral("travel"));
    Window win;
    ZTabWidget* center = win.gui->centerTabWidget();
    // The window may open with tabs of its own, so the counts are compared with this start value.
    const int before = center->count();

    ZTreeView* tree = win.gui->catalogView()->treeView();
    const QModelIndex categoryRow = win.gui->catalogView()->findItemById(m_category->getUid());
    QVERIFY(categoryRow.isValid());
    // The property action works on the tree's current row, so the row is selected first.
    tree->selectionModel()->setCurrentIndex(categoryRow, QItemSelectionModel::ClearAndSelect);
    win.gui->catalogView()->onPropertyAction();
    QCOMPARE(center->count(), before + 1);
    auto* page = qobject_cast<ZCatalogProperty*>(center->currentWidget());
    QVERIFY(page);
    QCOMPARE(page->category(), m_category);
    QCOMPARE(center->tabText(center->currentIndex()), QStringLiteral("Recipes"));
    ZTabMetaData* meta = ZTabMetaData::fromWidget(page);
    QVERIFY(meta);
    // The tab's data carries its kind and the item. Comparing userType checks that the item is
    // stored as a ZNoteCategory pointer, the type a reader has to ask for to get it back.
    QCOMPARE(meta->getType(), ZTabMeta_PropertyPage);
    QCOMPARE(meta->getMetaData().userType(), qMetaTypeId<ZNoteCategory*>());

    // Walk down the tag tree (loading it) to the tag's row.
    win.gui->tagView()->onRefreshAction();
    QAbstractItemModel* tags = win.gui->tagView()->treeView()->model();
    QModelIndex tagRow;
    // Breadth-first search. The invalid index stands for the root, so the first round visits the
    // top-level rows and later rounds their children.
    QModelIndexList queue{QModelIndex()};
    while (!queue.isEmpty() && !tagRow.isValid()) {
        const QModelIndex parent = queue.takeFirst();
        for (int r = 0; r < tags->rowCount(parent); ++r) {
            const QModelIndex row = tags->index(r, 0, parent);
            // The valid parent rules out top-level rows: the uid has to be found below one of
            // them.
            if (row.data(ZUidRole).toString() == tag->getUid() && parent.isValid())
                tagRow = row;
            queue << row;
        }
    }
    QVERIFY(tagRow.isValid());
    win.gui->tagView()->treeView()->selectionModel()->setCurrentIndex(tagRow, QItemSelectionModel::ClearAndSelect);
    win.gui->tagView()->onPropertyAction();
    QCOMPARE(center->count(), before + 2);
    auto* tagPage = qobject_cast<ZTagProperty*>(center->currentWidget());
    QVERIFY(tagPage);
    QCOMPARE(tagPage->tag(), tag);

    tagPage->closeButton()->click();
    page->closeButton()->click();
    QCOMPARE(center->count(), before);
    // The window keeps its own list of centre tabs beside the tab widget; both must shrink, or the
    // list would hold closed pages.
    QCOMPARE(win.gui->centerTabs().size(), before);
}

// Ctrl+P in a tree opens the item's page with the keyboard; Escape closes it
// as Close does and gives the keyboard back to the tree, where F2 and a name
// typed at once rename the item.
void TestZItemProperty::escapeGivesTheKeysBackToTheTree_data()
{
    QTest::addColumn<bool>("tag");
    QTest::newRow("category tree") << false;
    QTest::newRow("tag tree") << true;
}

void TestZItemProperty::escapeGivesTheKeysBackToTheTree()
{
    QFETCH(bool, tag);
    ZNoteTag* travel = addTag(m_store, QStringLiteral("travel"));
    QVERIFY(travel);
    Window win;
    QVERIFY(showAfterStartUp(&win));
    win.host->activateWindow();
    // Focus belongs to the active window, so the focus checks below mean nothing before it is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(win.host));
    // Keys go to the window and not to a chosen widget, so whichever widget has the focus receives
    // them. That is what this test is about: a key sent straight to the tree would pass even with
    // the focus lost.
    QWindow* keyboard = win.host->windowHandle();
    const auto typeAtKeyboard = [keyboard](const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(keyboard, c.toLatin1());
    };
    ZTabWidget* center = win.gui->centerTabWidget();
    const int before = center->count();

    ZTreeView* tree = nullptr;
    if (tag) {
        // The tree's tab has to be in front, as a hidden widget does not get the keyboard focus.
        win.gui->leftTabWidget()->setCurrentWidget(win.gui->tagView());
        win.gui->tagView()->onRefreshAction();
        tree = win.gui->tagView()->treeView();
        QAbstractItemModel* tags = tree->model();
        QModelIndex row;
        // The same walk as in propertyActionsOpenPages, from the root down and skipping matches at
        // the top level.
        QModelIndexList queue{QModelIndex()};
        while (!queue.isEmpty() && !row.isValid()) {
            const QModelIndex parent = queue.takeFirst();
            for (int r = 0; r < tags->rowCount(parent); ++r) {
                const QModelIndex index = tags->index(r, 0, parent);
                if (index.data(ZUidRole).toString() == travel->getUid() && parent.isValid())
                    row = index;
                queue << index;
            }
        }
        QVERIFY(row.isValid());
        tree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    } else {
        win.gui->leftTabWidget()->setCurrentWidget(win.gui->catalogView());
        tree = win.gui->catalogView()->treeView();
        const QModelIndex row = win.gui->catalogView()->findItemById(m_category->getUid());
        QVERIFY(row.isValid());
        tree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    }
    // The focus change may arrive through the event loop, hence the waiting comparison after it.
    tree->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), tree);

    QTest::keyClick(keyboard, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(center->count(), before + 1);
    auto* page = qobject_cast<ZItemPropertyPage*>(center->currentWidget());
    QVERIFY(page);
    // The focus may sit on the page or on one of its boxes. Either way Escape reaches the page,
    // since an unused key travels up to the parent.
    QTRY_VERIFY(QApplication::focusWidget() == page || page->isAncestorOf(QApplication::focusWidget()));

    QTest::keyClick(keyboard, Qt::Key_Escape);
    QCOMPARE(center->count(), before);
    // Used as an address to look up only; the page is not touched after its tab has closed.
    QCOMPARE(center->indexOf(page), -1);
    QTRY_COMPARE(QApplication::focusWidget(), tree);

    QTest::keyClick(keyboard, Qt::Key_F2);
    QTRY_VERIFY(tree->isEditing());
    // Selects the whole name in the row editor, so the typed one replaces it instead of being
    // added to it.
    QTest::keyClick(keyboard, Qt::Key_A, Qt::ControlModifier);
    typeAtKeyboard(QStringLiteral("Journeys"));
    QTest::keyClick(keyboard, Qt::Key_Return);
    // The editor closes after Return is handled; reading the name earlier could find the old one.
    QTRY_VERIFY(!tree->isEditing());
    // Checks the object in memory and then the database, since a rename must reach both.
    QCOMPARE(tag ? travel->getName() : m_category->getName(), QStringLiteral("Journeys"));
    QCOMPARE(stored(m_store, tag ? QStringLiteral("tag") : QStringLiteral("category"), QStringLiteral("name"),
                    tag ? travel->getUid() : m_category->getUid()),
             QStringLiteral("Journeys"));
}

// Escape closes a page at once only when nothing on it changed since it was
// filled or last applied. Over a script or a name typed and not applied it
// asks: Apply writes and closes, Discard closes, Go On Editing (and Escape
// in the question) leaves the page open with what was typed.
void TestZItemProperty::escapeAsksOverUnappliedChanges_data()
{
    // field picks the script or the name box, and typed is entered there key by key, \b meaning
    // Backspace. answer says what the user does at the question, asked whether it appears at all,
    // closes whether the tab goes, and written whether the database column changes.
    QTest::addColumn<bool>("tag");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("written");
    const QString script = QStringLiteral("category.setName('x');");
    QTest::newRow("category, nothing typed") << false << "script" << "" << "" << false << true << false;
    QTest::newRow("tag, nothing typed") << true << "name" << "" << "" << false << true << false;
    // Two letters typed and two taken back leave the text as filled. Changes are judged by the
    // content, so no question appears.
    QTest::newRow("category script typed and taken back")
        << false << "script" << "ab\b\b" << "" << false << true << false;
    // Apply is pressed before Escape and makes the applied text the new starting point: written,
    // and closed without a question.
    QTest::newRow("category script applied before Escape")
        << false << "script" << script << "applied" << false << true << true;
    QTest::newRow("category script, Apply") << false << "script" << script << "apply" << true << true << true;
    // The store cannot write (its disk full): the page stays as it was.
    QTest::newRow("category script, Apply refused")
        << false << "script" << script << "apply refused" << true << false << false;
    QTest::newRow("category script, Discard") << false << "script" << script << "discard" << true << true << false;
    QTest::newRow("category script, Go On Editing")
        << false << "script" << script << "keep" << true << false << false;
    QTest::newRow("category script, Escape in the question")
        << false << "script" << script << "escape" << true << false << false;
    QTest::newRow("tag script, Apply") << true << "script" << script << "apply" << true << true << true;
    QTest::newRow("tag script, Go On Editing") << true << "script" << script << "keep" << true << false << false;
    QTest::newRow("tag script, Apply refused") << true << "script" << script << "apply refused" << true << false << false;
    QTest::newRow("category name, Apply") << false << "name" << "Tours" << "apply" << true << true << true;
    QTest::newRow("category name, Escape in the question")
        << false << "name" << "Tours" << "escape" << true << false << false;
    QTest::newRow("tag name, Discard") << true << "name" << "Tours" << "discard" << true << true << false;
    QTest::newRow("tag name, Go On Editing") << true << "name" << "Tours" << "keep" << true << false << false;
    QTest::newRow("tag name, Escape in the question") << true << "name" << "Tours" << "escape" << true << false << false;
}

void TestZItemProperty::escapeAsksOverUnappliedChanges()
{
    QFETCH(bool, tag);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(bool, written);

    ZNoteTag* travel = addTag(m_store, QStringLiteral("travel"));
    QVERIFY(travel);
    ZTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("list"));
    // Becomes null if the page is destroyed, which lets the test check after Escape that closing
    // left it alive.
    QPointer<ZItemPropertyPage> page;
    if (tag) {
        auto* p = new ZTagProperty;
        p->setTag(travel);
        page = p;
    } else {
        auto* p = new ZCatalogProperty;
        p->setCategory(m_category);
        page = p;
    }
    tabs.addTab(page, QStringLiteral("page"));
    tabs.setCurrentWidget(page);
    tabs.resize(700, 600);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    const QString table = tag ? QStringLiteral("tag") : QStringLiteral("category");
    const QString uid = tag ? travel->getUid() : m_category->getUid();
    const QString column = field == QLatin1String("script") ? QStringLiteral("script") : QStringLiteral("name");
    // Read before any typing, as the value that must still be there when nothing is written.
    const QString before = stored(m_store, table, column, uid);

    QWidget* box = field == QLatin1String("script") ? static_cast<QWidget*>(page->scriptEditor())
                                                     : static_cast<QWidget*>(page->nameEditor()->lineEditor());
    box->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), box);
    // The typed text goes behind the existing name: Recipes and Tours make RecipesTours. The
    // script box starts empty and needs no such step.
    if (field == QLatin1String("name"))
        QTest::keyClick(box, Qt::Key_End);
    for (const QChar c : typed) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, QString(c));
    }
    // Taken after the typing and before Escape; a page that stays open has to show exactly this
    // again.
    const QString holds = field == QLatin1String("script") ? page->scriptEditor()->toPlainText()
                                                           : page->nameEditor()->getPlainText();
    if (answer == QLatin1String("applied"))
        page->applyButton()->click();

    QStringList offered;
    // Set before Escape is sent, because the question is answered inside that key press. The
    // button texts are collected through the reference for the check afterwards.
    m_dialogs->answer = [&offered, answer](QDialog* dialog) {
        auto* question = qobject_cast<QMessageBox*>(dialog);
        if (!question)
            return int(QDialog::Rejected);
        for (QAbstractButton* button : question->buttons())
            offered << button->text();
        // A real key press lets the message box decide what Escape means, and its result is passed
        // on, where returning Cancel would only assume it.
        if (answer == QLatin1String("escape")) {
            question->show();
            QTest::keyClick(question, Qt::Key_Escape);
            return question->result();
        }
        // Matches "apply" and "apply refused". It does not match "applied", whose row expects no
        // question.
        if (answer.startsWith(QLatin1String("apply")))
            return int(QMessageBox::Apply);
        if (answer == QLatin1String("discard"))
            return int(QMessageBox::Discard);
        return int(QMessageBox::Cancel);
    };
    // A TEMP trigger exists only for the connection that made it, so this has to use the store's
    // own. It aborts each UPDATE of the item's table, so Apply fails as it would on a full disk.
    QSqlQuery refusal(QSqlDatabase::database(m_store->getStoreFileFullName(), false));
    const bool refused = answer == QLatin1String("apply refused");
    if (refused)
        QVERIFY(refusal.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_writes BEFORE UPDATE ON main.%1 "
                                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                 .arg(table)));
    QTest::keyClick(box, Qt::Key_Escape);
    // Removed before the result is compared: a failed check leaves the function, and cleanup
    // should find a store that can write.
    if (refused)
        QVERIFY(refusal.exec(QStringLiteral("DROP TRIGGER temp.refuse_writes")));

    QCOMPARE(m_dialogs->dialogRuns, asked ? 1 : 0);
    if (asked) {
        // Platforms put message box buttons in different orders, so the texts are sorted before
        // comparing.
        offered.sort();
        QCOMPARE(offered, QStringList({QStringLiteral("Apply"), QStringLiteral("Discard"),
                                       QStringLiteral("Go On Editing")}));
    }
    QVERIFY(page);
    // Closed or not, the page object still exists; what differs is whether the tab widget holds
    // it.
    QCOMPARE(tabs.indexOf(page) >= 0, !closes);
    QCOMPARE(tabs.count(), closes ? 1 : 2);
    const QString now = stored(m_store, table, column, uid);
    if (written) {
        QVERIFY2(now != before, qPrintable(now));
        // contains and not equality, because a stored script has the function wrapping around what
        // was typed.
        QVERIFY2(now.contains(holds), qPrintable(now));
    } else {
        QCOMPARE(now, before);
    }
    if (!closes) {
        // Still open as it was, the keys still in the box typed in.
        const QString still = field == QLatin1String("script") ? page->scriptEditor()->toPlainText()
                                                               : page->nameEditor()->getPlainText();
        QCOMPARE(still, holds);
        // A refused Apply must not mark the page as applied, or the next Escape would close it and
        // lose the text without asking.
        QVERIFY(page->hasUnappliedChanges());
        QTRY_COMPARE(QApplication::focusWidget(), box);
    }
    // A closed page is out of the tab widget, which will not delete it. One still in a tab is
    // taken out by its own destructor, so both cases end well.
    delete page.data();
}

// A tag script of a store copied from elsewhere does not run on tagging;
// the page shows it as waiting. Apply lets it run only when the user
// changed the script or ticked the approval: a rename alone leaves it
// waiting, and the label stays until it is approved.
void TestZItemProperty::copiedTagScriptWaitsForApproval_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("approved");
    QTest::newRow("rename only") << "rename" << false;
    QTest::newRow("nothing changed") << "" << false;
    QTest::newRow("script edited") << "edit" << true;
    QTest::newRow("approval ticked") << "tick" << true;
}

void TestZItemProperty::copiedTagScriptWaitsForApproval()
{
    QFETCH(QString, change);
    QFETCH(bool, approved);
    ZNoteTag* tag = addTag(m_store, QStringLiteral("stamp"));
    const QString script = QStringLiteral("(function(tag){ this.setName('stamped'); })");
    tag->setScript(script);
    QVERIFY(tag->save());
    // The tag is saved first and approvals are cleared after, so whatever saving recorded is gone
    // and the script counts as unknown on this machine.
    forgetApprovals();
    QVERIFY(!m_store->isScriptApproved(script));

    ZNote* first = CatalogFixture::addNote(m_store, m_category, QStringLiteral("first"));
    // Tagging itself succeeds. Only the script is held back, which shows in the note keeping its
    // name.
    QVERIFY(m_store->tagNote(first, tag));
    QCOMPARE(first->getName(), QStringLiteral("first"));

    ZTagProperty page;
    page.setTag(tag);
    QVERIFY(!page.approvalLabel()->isHidden());
    QVERIFY(!page.approvalBox()->isHidden());
    QVERIFY(!page.approvalBox()->isChecked());
    // The blank after the opening brace is gone and the one before }) is kept, so the shown text
    // ends in a space.
    QCOMPARE(page.scriptEditor()->toPlainText(), QStringLiteral("this.setName('stamped'); "));
    // The edit differs from the shown script by just that last space, and even so small a change
    // by the user counts as approval.
    if (change == QLatin1String("rename"))
        page.nameEditor()->lineEditor()->setText(QStringLiteral("stamp renamed"));
    else if (change == QLatin1String("edit"))
        page.scriptEditor()->setPlainText(QStringLiteral("this.setName('stamped');"));
    else if (change == QLatin1String("tick"))
        page.approvalBox()->setChecked(true);
    page.onOkClicked();
    QCOMPARE(page.approvalLabel()->isHidden(), approved);
    QCOMPARE(page.approvalBox()->isHidden(), approved);
    // Asks about the tag's present script and not the one set above: Apply wraps the shown text
    // again, so the stored text can differ from it by the trimmed blank.
    QCOMPARE(m_store->isScriptApproved(tag->getScript()), approved);

    // In the script, this is the note being tagged, so a run is visible as the note's name turning
    // into stamped.
    ZNote* second = CatalogFixture::addNote(m_store, m_category, QStringLiteral("second"));
    QVERIFY(m_store->tagNote(second, tag));
    QCOMPARE(second->getName(), approved ? QStringLiteral("stamped") : QStringLiteral("second"));

    // The first Apply left the script waiting. The same page must still offer the box and pass the
    // approval on, without being filled again.
    if (!approved) {
        // Ticked later on the same page, Apply lets it run.
        page.approvalBox()->setChecked(true);
        page.onOkClicked();
        QVERIFY(page.approvalLabel()->isHidden());
        ZNote* third = CatalogFixture::addNote(m_store, m_category, QStringLiteral("third"));
        QVERIFY(m_store->tagNote(third, tag));
        QCOMPARE(third->getName(), QStringLiteral("stamped"));
    }
}

// The category page with a styled name and a script, for tools/screenshots.sh.
void TestZItemProperty::pictures()
{
    // Unset or empty means an ordinary test run, and the test skips before it changes anything.
    const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (shots.isEmpty())
        QSKIP("pictures only for tools/screenshots.sh");
    for (const QString& title : {QStringLiteral("Pancakes"), QStringLiteral("Bread")})
        QVERIFY(CatalogFixture::addNote(m_store, m_category, title));
    m_category->setStyle(QStringLiteral("category_display_style"),
                         QStringLiteral("<font style='FONT-SIZE:11pt;FONT-FAMILY:DejaVu Sans;BACKGROUND-COLOR:#FFF2CC;"
                                        "COLOR:#9C2A00;'>%1</font>"));
    // The line breaks are part of the script, so the picture shows several lines in the editor.
    m_category->setScript(QStringLiteral("(function(category){\n  // New notes here start with a title prefix.\n"
                                         "  this.setName('Recipe: ' + this.getName());\n})"));
    // Shown as a script that came from elsewhere: the page asks for approval.
    forgetApprovals();
    ZCatalogProperty page;
    page.setCategory(m_category);
    page.resize(640, 520);
    page.show();
    // Waits for the window to be exposed and then a little longer, so the layout has settled
    // before the page is grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::qWait(100);
    QVERIFY(page.grab().save(shots + QStringLiteral("/categoryproperty.png")));
}

// As in the editor's test: a main with a QApplication, and the moc output for the class declared
// in this .cpp file.
QTEST_MAIN(TestZItemProperty)
#include "tst_zitemproperty.moc"
