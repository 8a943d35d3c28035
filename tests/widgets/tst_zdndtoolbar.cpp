// The drag-and-drop tool bar: default tools, the stored arrangement, moves,
// the edit-mode menu and drops from outside. With TOLVARNOTE_SHOT_DIR set,
// saves pictures of a bar and its configuration dialog there.
#include "fakedialogprovider.h"
#include "toolbuttonitemmodel.h"
#include "zdndlistview.h"
#include "zdndtoolbar.h"
#include "zdndtoolbarconfigdialog.h"
#include "zdndtoolbutton.h"
#include "zdndtoolbuttonpreview.h"
#include "ziconpreviewdialog.h"

#include <QInputDialog>
#include <QMainWindow>
#include <QMimeData>
#include <QSettings>
#include <QStandardItemModel>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One object serves both sides of a tool: the dialog's model reads its name and icon from it, and
// a bar asks it for buttons. It has no owner besides the fixture's m_tools list, so it has to
// outlive the dialog it is registered with.
class TestTool : public ZDNDToolButtonPreview
{
public:
    TestTool(const QString& name, const QString& display, const QString& icon)
        : m_name(name), m_display(display), m_icon(icon) {}

    // The new button belongs to the parent passed in. The icon goes in twice, as a QIcon for
    // painting and as a path string, because savedOrder() expects the path under the "icon" key.
    // The name is the key that ties a button to its tool, and names() reads it back.
    ZDNDToolButton* createToolButton(QWidget* parent) override
    {
        auto* button = new ZDNDToolButton(parent);
        button->setText(m_display);
        button->setIcon(getIcon());
        button->setIconName(m_icon);
        button->setName(m_name);
        return button;
    }
    QIcon getIcon() override { return QIcon(m_icon); }
    QString getDisplayName() override { return m_display; }
    QString getName() override { return m_name; }

private:
    QString m_name, m_display, m_icon;
};

// Answers input dialogs with a text and the icon picker with its first icon.
class DndProvider : public FakeDialogProvider
{
public:
    QString answerText;
    // Stands in for a modal run: it fills the dialog in and returns the preset result at once, so
    // a test never waits for a user. The text is set even when the result is Rejected, which lets
    // buttonMenu() show that a cancelled dialog's text is not taken over.
    int execDialog(QDialog* dialog) override
    {
        if (auto* input = qobject_cast<QInputDialog*>(dialog))
            input->setTextValue(answerText);
        if (auto* picker = qobject_cast<ZIconPreviewDialog*>(dialog)) {
            // Row 0 has to be current before accept(), so that the picker has a selection to
            // report when it closes.
            picker->iconView()->setCurrentIndex(picker->model()->index(0, 0));
            // Returning a result code does not run the dialog's own accept handling, so a positive
            // answer calls accept() as well.
            if (dialogResult == QDialog::Accepted)
                picker->accept();
        }
        return dialogResult;
    }
};

// Gives the button names in the order of toolButtons(), the form in which the tests compare an
// arrangement.
QStringList names(ZDNDToolBar* bar)
{
    QStringList out;
    for (ZDNDToolButton* b : bar->toolButtons())
        out << b->getName();
    return out;
}

// An unset or empty variable means no picture. The result of save() is not checked, so a folder
// that cannot be written to does not fail a test.
void shoot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

// Qt Test calls init() before and cleanup() after each test slot, so the slots share no bars,
// settings or registered tools and can run alone or in any order.
class TestZDNDToolBar : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registration();
    void defaultTools();
    void savedOrder();
    void unknownToolsDropped();
    void editModeFollowsDialog();
    void moveBetweenBars();
    void insertRegisteredToolOnly();
    void foreignDropIgnored();
    void listDragCarriesName();
    void buttonMenu();
    void barMenuOpensDialog();
    void iconPicker();

private:
    // Builds a bar on the shared window, dialog and settings. An arrangement already stored in
    // m_settings takes precedence over the defaults given here.
    ZDNDToolBar* makeBar(const QStringList& defaults = {});

    QTemporaryDir* m_dir = nullptr;
    QSettings* m_settings = nullptr;
    // A child of m_window, so it is deleted with the window and must not be deleted separately.
    ZDNDToolbarConfigDialog* m_dialog = nullptr;
    QMainWindow* m_window = nullptr;
    // List positions match registration order, which tests rely on: 0 is "new", 1 "open", 2 "save"
    // and 3 "trash".
    QList<TestTool*> m_tools;
    DndProvider* m_provider = nullptr;
};

// The tools are registered before any bar exists, because a bar looks its default and stored names
// up in the dialog and leaves out those it does not find.
void TestZDNDToolBar::init()
{
    m_dir = new QTemporaryDir;
    // An ini file in a temporary folder keeps the user's real settings out of the test and lets
    // each test start with no stored arrangement.
    m_settings = new QSettings(m_dir->filePath(QStringLiteral("bars.ini")), QSettings::IniFormat);
    m_window = new QMainWindow;
    m_window->resize(600, 200);
    m_dialog = new ZDNDToolbarConfigDialog(m_window);
    m_tools = {new TestTool("new", "New", ":/category.png"), new TestTool("open", "Open", ":/tags.png"),
               new TestTool("save", "Save", ":/favorite.png"), new TestTool("trash", "Trash", ":/trash.png")};
    for (TestTool* t : qAsConst(m_tools))
        QVERIFY(m_dialog->registerToolButton(t));
    m_provider = new DndProvider;
}

// The order matters. The window goes first and takes the dialog and the bars with it while the
// tools and settings they were given still exist. The settings go before the folder, since
// QSettings writes pending changes to its file when it is destroyed.
void TestZDNDToolBar::cleanup()
{
    delete m_provider;
    delete m_window;
    qDeleteAll(m_tools);
    m_tools.clear();
    delete m_settings;
    delete m_dir;
}

// The bar's constructor takes a pointer to a list, so the const argument is copied to a local,
// which is gone once this method returns. The window owns the bar after addToolBar().
ZDNDToolBar* TestZDNDToolBar::makeBar(const QStringList& defaults)
{
    QStringList names = defaults;
    auto* bar = new ZDNDToolBar(m_dialog, m_window, m_settings, &names);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_window->addToolBar(bar);
    // The window has to be on screen before tests use positions: moves, drops and context menus
    // are given in pixels, and the buttons get their geometry when the bar is laid out.
    m_window->show();
    // QVERIFY cannot be used here, because it expands to a plain return and this method returns a
    // pointer. A window that is not exposed is therefore just reported.
    if (!QTest::qWaitForWindowExposed(m_window))
        qWarning("window not exposed");
    return bar;
}

void TestZDNDToolBar::registration()
{
    // A different object under a name already taken. It lives on the stack, so the dialog must not
    // keep a pointer to it after refusing it.
    TestTool other("new", "Another new", ":/tag.png");
    QVERIFY(!m_dialog->registerToolButton(&other));
    QVERIFY(!m_dialog->registerToolButton(QStringLiteral("x"), nullptr));
    QCOMPARE(m_dialog->getTool(QStringLiteral("new")), m_tools.at(0));
    // Still four: neither the duplicate nor the null tool was added.
    QCOMPARE(m_dialog->getToolCount(), 4);
    QCOMPARE(m_dialog->getToolIndex(QStringLiteral("save")), 2);
    QCOMPARE(m_dialog->getToolIndex(QStringLiteral("none")), -1);
    QCOMPARE(m_dialog->getTool(3), m_tools.at(3));
    QVERIFY(!m_dialog->getTool(QStringLiteral("none")));
    // A successful registration holds one reference on the tool, while the refused one was never
    // referenced.
    QCOMPARE(m_tools.at(0)->refCount(), 1);
    QCOMPARE(other.refCount(), 0);

    toolButtonItemModel* model = m_dialog->toolModel();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->data(model->index(1, 0)).toString(), QStringLiteral("Open"));
    QVERIFY(!model->data(model->index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
    // The model refuses edits through setData(), so a tool's display name cannot be changed from
    // the list.
    QVERIFY(!model->setData(model->index(1, 0), QStringLiteral("x")));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Symbolleiste konfigurieren"));
}

void TestZDNDToolBar::defaultTools()
{
    // "bogus" is not registered, so it is skipped without leaving a gap, and the other two keep
    // the order given.
    ZDNDToolBar* bar = makeBar({"save", "bogus", "new"});
    // The title a bar gets when none is passed. The same string is the settings group that the
    // tests below read and write.
    QCOMPARE(bar->windowTitle(), QStringLiteral("DNDToolBar"));
    QCOMPARE(names(bar), QStringList({"save", "new"}));
    QVERIFY(!bar->isEditMode());
    for (ZDNDToolButton* b : bar->toolButtons()) {
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QVERIFY(!b->isDraggingEnabled());
        QVERIFY(b->action());
    }
    shoot(m_window, QStringLiteral("dndtoolbar.png"));
}

void TestZDNDToolBar::savedOrder()
{
    ZDNDToolBar* bar = makeBar({"new", "open", "save"});
    // This copy keeps the order from before the move, so index 2 still means "save" and index 1
    // "open" in the lines that follow.
    QList<ZDNDToolButton*> buttons = bar->toolButtons();
    buttons.at(2)->setToolTip(QStringLiteral("Save it"));
    buttons.at(1)->setLocked(true);
    // Drop "save" at the left edge, in front of "new".
    QVERIFY(bar->moveToolButton(buttons.at(2), 1));
    QCOMPARE(names(bar), QStringList({"save", "new", "open"}));
    bar->saveConfig();

    // Reads through the same QSettings object the bar wrote to, so the values are visible without
    // a sync().
    m_settings->beginGroup(QStringLiteral("DNDToolBar"));
    QCOMPARE(m_settings->beginReadArray(QStringLiteral("bt")), 3);
    m_settings->setArrayIndex(0);
    QCOMPARE(m_settings->value(QStringLiteral("name")).toString(), QStringLiteral("save"));
    QCOMPARE(m_settings->value(QStringLiteral("icon")).toString(), QStringLiteral(":/favorite.png"));
    QCOMPARE(m_settings->value(QStringLiteral("text")).toString(), QStringLiteral("Save"));
    QCOMPARE(m_settings->value(QStringLiteral("toolTip")).toString(), QStringLiteral("Save it"));
    // After the move the order is save, new, open, so element 2 is "open", the button locked
    // above.
    m_settings->setArrayIndex(2);
    QCOMPARE(m_settings->value(QStringLiteral("isLocked")).toBool(), true);
    m_settings->endArray();
    m_settings->endGroup();

    // A bar built again from the settings shows the saved order, not the defaults.
    delete bar;
    // "trash" is registered but not in the stored list, so its absence shows that the defaults
    // were ignored rather than merged.
    ZDNDToolBar* again = makeBar({"trash"});
    QCOMPARE(names(again), QStringList({"save", "new", "open"}));
    QCOMPARE(again->toolButtons().at(0)->toolTip(), QStringLiteral("Save it"));
    QVERIFY(again->toolButtons().at(2)->isLocked());

    // Moving to the far end appends.
    QVERIFY(again->moveToolButton(again->toolButtons().at(0), again->width() + 50));
    QCOMPARE(names(again), QStringList({"new", "open", "save"}));
}

void TestZDNDToolBar::unknownToolsDropped()
{
    // Writes an arrangement by hand as an earlier session could have left it, with "retired"
    // standing for a tool that is no longer registered.
    m_settings->beginGroup(QStringLiteral("DNDToolBar"));
    m_settings->beginWriteArray(QStringLiteral("bt"));
    const QStringList stored = {"open", "retired", "trash"};
    for (int i = 0; i < stored.size(); ++i) {
        m_settings->setArrayIndex(i);
        m_settings->setValue(QStringLiteral("name"), stored.at(i));
        // The upper-case text differs from the tool's display name, so finding "OPEN" below shows
        // that the stored text wins over "Open".
        m_settings->setValue(QStringLiteral("text"), stored.at(i).toUpper());
    }
    // The array and group must be closed before the bar is built. It shares this QSettings object,
    // and an open group would be put in front of its keys.
    m_settings->endArray();
    m_settings->endGroup();

    ZDNDToolBar* bar = makeBar({"new"});
    QCOMPARE(names(bar), QStringList({"open", "trash"}));
    QCOMPARE(bar->toolButtons().at(0)->text(), QStringLiteral("OPEN"));
    // Saving writes the arrangement as shown, so the stored size falls from 3 to 2 and the dropped
    // tool is gone from the settings too.
    bar->saveConfig();
    m_settings->beginGroup(QStringLiteral("DNDToolBar"));
    QCOMPARE(m_settings->beginReadArray(QStringLiteral("bt")), 2);
    m_settings->endArray();
    m_settings->endGroup();
}

void TestZDNDToolBar::editModeFollowsDialog()
{
    ZDNDToolBar* bar = makeBar({"new", "open"});
    // Showing the dialog is what puts the bar in edit mode; the bar itself is not told anything
    // here.
    m_dialog->show();
    QVERIFY(bar->isEditMode());
    QVERIFY(bar->toolButtons().at(0)->isDraggingEnabled());
    // An x of 0 puts "open" in front of "new". The move happens on the live bar, and the checks
    // below look at when it reaches the settings.
    bar->moveToolButton(bar->toolButtons().at(1), 0);
    shoot(m_dialog, QStringLiteral("dndtoolbar_dialog.png"));
    // Cancel keeps the stored arrangement (none yet).
    m_dialog->reject();
    QVERIFY(!bar->isEditMode());
    QVERIFY(!bar->toolButtons().at(0)->isDraggingEnabled());
    // Accepts either a missing group or an array of size 0, since a missing value also reads as 0.
    QVERIFY(!m_settings->childGroups().contains(QStringLiteral("DNDToolBar"))
            || m_settings->value(QStringLiteral("DNDToolBar/bt/size")).toInt() == 0);
    // OK stores it.
    m_dialog->show();
    m_dialog->accept();
    QCOMPARE(m_settings->value(QStringLiteral("DNDToolBar/bt/size")).toInt(), 2);
    // QSettings numbers array elements from 1 in its keys, so bt/1 is the first button. It is
    // "open", which shows that cancelling left the moved buttons in place on the bar and held back
    // just the saving.
    QCOMPARE(m_settings->value(QStringLiteral("DNDToolBar/bt/1/name")).toString(), QStringLiteral("open"));
}

void TestZDNDToolBar::moveBetweenBars()
{
    ZDNDToolBar* first = makeBar({"new", "open"});
    QStringList none;
    // This constructor takes a title, which keeps the second bar apart from the one made by
    // makeBar(). The empty list leaves it without default tools.
    auto* second = new ZDNDToolBar(QStringLiteral("Second"), m_dialog, m_window, m_settings, &none);
    m_window->addToolBar(second);
    second->show();
    QCOMPARE(names(second), QStringList());
    ZDNDToolButton* open = first->toolButtons().at(1);
    QVERIFY(second->moveToolButton(open, 0));
    QCOMPARE(names(first), QStringList({"new"}));
    QCOMPARE(names(second), QStringList({"open"}));
    QCOMPARE(open->parentWidget(), second);
    // The action has to change parent along with the button. Left as a child of the first bar, it
    // would be deleted together with that bar.
    QCOMPARE(open->action()->parent(), second);
    // The second bar now owns the button: deleting the first leaves it.
    QPointer<ZDNDToolButton> guard(open);
    delete first;
    QVERIFY(guard);
    // The moved button must follow its new bar, so a style change there has to reach it.
    second->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QCOMPARE(open->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

void TestZDNDToolBar::insertRegisteredToolOnly()
{
    ZDNDToolBar* bar = makeBar({"new", "open"});
    // An x of 1 lies at the left edge, so the new button lands before "new".
    ZDNDToolButton* added = bar->insertTool(QStringLiteral("trash"), 1);
    QVERIFY(added);
    QCOMPARE(added->getName(), QStringLiteral("trash"));
    QCOMPARE(names(bar), QStringList({"trash", "new", "open"}));
    // A name the dialog does not know gives null and leaves the bar unchanged at three buttons.
    QVERIFY(!bar->insertTool(QStringLiteral("unknown"), 1));
    QCOMPARE(bar->toolButtons().size(), 3);
}

void TestZDNDToolBar::foreignDropIgnored()
{
    ZDNDToolBar* bar = makeBar({"new"});
    for (const char* type : {ZDND_TOOLPREVIEW_MIME, ZDND_TOOLBUTTON_MIME}) {
        QMimeData mime;
        // "open" is a registered tool, so the refusal cannot be put down to an unknown name.
        mime.setData(QLatin1String(type), QByteArrayLiteral("open"));
        // A drag from another program has no source in this process.
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &enter);
        QVERIFY(!enter.isAccepted());
        // The drop is sent even though the enter event was refused, so the drop handler has to
        // make the check itself.
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &drop);
        QVERIFY(!drop.isAccepted());
    }
    QCOMPARE(names(bar), QStringList({"new"}));
}

void TestZDNDToolBar::listDragCarriesName()
{
    // With no current row there is nothing to drag, and the result is null.
    QVERIFY(!m_dialog->listView->currentToolMimeData());
    m_dialog->listView->setCurrentIndex(m_dialog->toolModel()->index(2, 0));
    // The caller owns the returned data, hence the scoped pointer. Row 2 is "save".
    QScopedPointer<QMimeData> mime(m_dialog->listView->currentToolMimeData());
    QVERIFY(mime);
    QCOMPARE(mime->formats(), QStringList{QStringLiteral(ZDND_TOOLPREVIEW_MIME)});
    QCOMPARE(mime->data(QStringLiteral(ZDND_TOOLPREVIEW_MIME)), QByteArrayLiteral("save"));
}

void TestZDNDToolBar::buttonMenu()
{
    ZDNDToolBar* bar = makeBar({"new", "open", "save"});
    m_dialog->show();
    // Sends the event to the bar rather than the button, so the bar has to find the button from
    // the position. A button's geometry is in its parent's coordinates, so its centre can be used
    // as it is. sendEvent() returns after the chosen menu entry has been handled, and the result
    // can be checked at once.
    auto rightClick = [bar](ZDNDToolButton* button, const char* entry) {
        const QPoint pos = button->geometry().center();
        const QString name = QLatin1String(entry);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, bar->mapToGlobal(pos));
        QApplication::sendEvent(bar, &event);
    };
    // Entries are found by object name, which does not depend on the language of the menu text.
    m_provider->chooseAction = [](QMenu* menu) {
        return menu->findChild<QAction*>(QStringLiteral("actionToolName"));
    };
    m_provider->dialogResult = QDialog::Accepted;
    m_provider->answerText = QStringLiteral("Neu");
    ZDNDToolButton* first = bar->toolButtons().at(0);
    rightClick(first, "name");
    QCOMPARE(first->text(), QStringLiteral("Neu"));
    // An empty name is refused.
    m_provider->answerText.clear();
    rightClick(first, "name");
    QCOMPARE(first->text(), QStringLiteral("Neu"));

    m_provider->chooseAction = [](QMenu* menu) {
        return menu->findChild<QAction*>(QStringLiteral("actionToolTip"));
    };
    m_provider->answerText = QStringLiteral("Make a note");
    rightClick(first, "tip");
    QCOMPARE(first->toolTip(), QStringLiteral("Make a note"));

    // Lock, then unlock from the menu again.
    m_provider->chooseAction = [](QMenu* menu) {
        return menu->findChild<QAction*>(QStringLiteral("actionLock"));
    };
    rightClick(first, "lock");
    QVERIFY(first->isLocked());
    rightClick(first, "lock");
    QVERIFY(!first->isLocked());

    // Delete takes the button away for good.
    QPointer<ZDNDToolButton> open = bar->toolButtons().at(1);
    m_provider->chooseAction = [](QMenu* menu) {
        return menu->findChild<QAction*>(QStringLiteral("actionDeleteTool"));
    };
    rightClick(open, "delete");
    QCOMPARE(names(bar), QStringList({"new", "save"}));
    // The button leaves the bar's list at once, but the object goes through a deferred delete. No
    // event loop runs here to handle that, so it is flushed by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(open.isNull());

    // Cancelled dialogs change nothing.
    m_provider->dialogResult = QDialog::Rejected;
    m_provider->answerText = QStringLiteral("Ignored");
    m_provider->chooseAction = [](QMenu* menu) {
        return menu->findChild<QAction*>(QStringLiteral("actionToolName"));
    };
    rightClick(first, "name");
    QCOMPARE(first->text(), QStringLiteral("Neu"));
    m_dialog->reject();
}

void TestZDNDToolBar::barMenuOpensDialog()
{
    ZDNDToolBar* bar = makeBar({"new"});
    QSignalSpy shown(m_dialog, &ZDNDToolbarConfigDialog::aboutToShow);
    m_provider->chooseAction = [](QMenu* menu) {
        return menu->findChild<QAction*>(QStringLiteral("actionConfig"));
    };
    // Two pixels from the right edge is past the single button, so the bar's own menu opens
    // instead of a button's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(bar->width() - 2, 2));
    QApplication::sendEvent(bar, &event);
    QCOMPARE(shown.count(), 1);
    QVERIFY(m_dialog->isVisible());
    QVERIFY(bar->isEditMode());
    m_dialog->reject();
}

void TestZDNDToolBar::iconPicker()
{
    // A folder with exactly one picture makes the picker's first row predictable: it has to be
    // blue.png.
    QTemporaryDir icons;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    QVERIFY(pixmap.save(icons.filePath(QStringLiteral("blue.png"))));
    // The prefix is put straight in front of file names, so it needs the trailing slash.
    m_dialog->setIconNamesPrefix(icons.path() + QLatin1Char('/'));
    ZIconPreviewDialog* picker = m_dialog->getIconPreview();
    QCOMPARE(picker->model()->rowCount(), 1);
    QCOMPARE(picker->windowTitle(), QStringLiteral("Symbolübersicht"));

    ZDNDToolBar* bar = makeBar({"new"});
    m_dialog->show();
    ZDNDToolButton* button = bar->toolButtons().at(0);
    m_provider->chooseAction = [](QMenu* menu) {
        return menu->findChild<QAction*>(QStringLiteral("actionToolIcon"));
    };
    m_provider->dialogResult = QDialog::Accepted;
    const QPoint pos = button->geometry().center();
    // The provider picks the icon entry, then selects row 0 in the picker and accepts it, so the
    // button should end up with the full path of blue.png.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, bar->mapToGlobal(pos));
    QApplication::sendEvent(bar, &event);
    QCOMPARE(button->getIconName(), icons.filePath(QStringLiteral("blue.png")));
    m_dialog->reject();
}

QTEST_MAIN(TestZDNDToolBar)
#include "tst_zdndtoolbar.moc"
