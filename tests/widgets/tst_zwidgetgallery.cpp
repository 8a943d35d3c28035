// Builds a window from the library's docking widgets and the settings
// window, checks a few pixels of the layout, and with TOLVARNOTE_SHOT_DIR set to a
// folder saves pictures of them there (tools/screenshots.sh).
#include "zappsettings.h"
#include "zcollapsibleframe.h"
#include "zdockfloatpanel.h"
#include "zdockpanel.h"
#include "zsettingpanel.h"
#include "zsettingview.h"
#include "ztabbar.h"
#include "ztabwidget.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Does nothing unless the variable is set. The folder must already exist, because save() does not
// create it. A failing QVERIFY marks the running test as failed but returns only from this helper,
// so the caller carries on.
void shoot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
    if (!dir.isEmpty())
        QVERIFY(w->grab().save(dir + "/" + name + ".png"));
}

// Writes two panel groups in the array form of an INI file: numbered entries followed by their
// count in size. The panel names must match the ids given to addPanelWidget(), and the group names
// are what switchToTab() is called with, so "extendsions" has to be spelled the same in both
// places.
void writeGroups(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("[RightPanelGroup]\n1\\groupname=default\n1\\panels=calendar, outline\n"
               "2\\groupname=extendsions\n2\\panels=tags\nsize=2\n");
}

class GeneralPage : public ZSettingPanel
{
public:
    GeneralPage()
    {
        // The layout is installed on the page, so the page becomes the parent of the widgets added
        // to the rows and deletes them.
        auto* form = new QFormLayout(this);
        form->addRow(tr("User name:"), new QLineEdit("someone"));
        form->addRow(tr("Autosave (minutes):"), new QSpinBox);
        form->addRow(new QCheckBox(tr("Hide to tray on close")));
        form->addRow(new QCheckBox(tr("Open the last store at start")));
    }
};

} // namespace

class TestZWidgetGallery : public QObject
{
    Q_OBJECT

private:
    // A member, so that the folder lasts for the whole run; QTemporaryDir removes it when the test
    // object is destroyed.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The folder is set before the settings path is asked for, and the groups are written
        // before a dock is built in the tests below.
        ZAppSettings::setAppDirPath(m_dir.path());
        writeGroups(ZAppSettings::settingsFilePath());
    }

    void dockedGroups()
    {
        QMainWindow window;
        auto* tabs = new ZTabWidget;
        tabs->newTab(new QPlainTextEdit("First note"), "First note");
        tabs->newTab(new QPlainTextEdit("Second note"), "A second note with a long title");
        // The window takes ownership of the tab widget.
        window.setCentralWidget(tabs);
        auto* dock = new ZDockFloatPanel(&window);
        window.addDockWidget(Qt::RightDockWidgetArea, dock);
        window.resize(900, 560);
        window.show();
        // The checks below read real geometry and visibility, which are reliable only once the
        // window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        dock->addPanelWidget("Calendar", "calendar", new QCalendarWidget, QString(),
                             window.style()->standardIcon(QStyle::SP_FileDialogInfoView));
        auto* outline = new QTreeWidget;
        outline->setHeaderHidden(true);
        new QTreeWidgetItem(outline, QStringList("Heading one"));
        new QTreeWidgetItem(outline, QStringList("Heading two"));
        dock->addPanelWidget("Outline", "outline", outline, QString(),
                             window.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        dock->addPanelWidget("Tags", "tags", new QListWidget, QString(),
                             window.style()->standardIcon(QStyle::SP_DirIcon));
        dock->expand("calendar");
        // Polled instead of checked once, since a frame may appear only after further turns of the
        // event loop.
        QTRY_VERIFY(dock->frame("calendar")->isVisible());
        QTest::qWait(150);
        QTRY_VERIFY(dock->frame("outline")->isVisible());
        dock->expand("calendar");
        QCoreApplication::processEvents();

        // The group tabs stand above the frames, and the frames fill the dock's width.
        QVERIFY(dock->groupTabs()->isVisible());
        ZCollapsibleFrame* calendar = dock->frame("calendar");
        // The 4 pixels leave room for borders at the sides.
        QVERIFY(calendar->width() >= dock->width() - 4);
        // The frame may be nested several parents deep, so its origin is mapped into the dock's
        // coordinates before it is compared with the height of the tabs.
        QVERIFY(calendar->mapTo(dock, QPoint(0, 0)).y() >= dock->groupTabs()->height());
        shoot(&window, "dock-docked");

        // The tags panel belongs to the second group, so that group's tab is chosen before the
        // panel is expanded.
        dock->switchToTab("extendsions");
        dock->expand("tags");
        QCoreApplication::processEvents();
        shoot(&window, "dock-second-group");

        // Going through the action takes the same path as a click. It puts the dock into its
        // floating mode, in which the panel action triggered next brings up the floating panel.
        dock->switchAction()->trigger();
        QCoreApplication::processEvents();
        QVERIFY(dock->isFloatFlag());
        dock->panelAction("outline")->trigger();
        QCoreApplication::processEvents();
        QVERIFY(dock->floatPanel()->isVisible());
        shoot(&window, "dock-floating-strip");
        shoot(dock->floatPanel(), "dock-floating-panel");
    }

    void settingsWindow()
    {
        ZSettingView view;
        view.setWindowTitle("Settings");
        // fromTheme() gives a null icon when the desktop theme lacks the name, and nothing below
        // depends on the icon.
        view.addSetting("General", QIcon::fromTheme("preferences-system"), new GeneralPage);
        view.addSetting("Appearance", QIcon::fromTheme("preferences-desktop"), new GeneralPage);
        view.resize(600, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Selects the first page explicitly, so the picture does not depend on which row the view
        // starts with.
        view.pageList()->setCurrentRow(0);
        QCoreApplication::processEvents();
        shoot(&view, "settings-window");
    }
};

QTEST_MAIN(TestZWidgetGallery)
#include "tst_zwidgetgallery.moc"
