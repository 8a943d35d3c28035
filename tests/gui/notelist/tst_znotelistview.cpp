#include "listfixture.h"
#include "../../widgets/fakedialogprovider.h"
#include "tolvartableview.h"
#include "znewnoteplace.h"
#include "zappsettings.h"
#include "zfakenotegui.h"
#include "zguiclock.h"
#include "zitemroles.h"
#include "znotecelldelegate.h"
#include "znotecelleditor.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotesearchbox.h"
#include "znotesession.h"
#include "znotetablemodel.h"
#include "zscrollbtn.h"
#include "zsettingbroker.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QToolButton>
#include <QWebView>
#include <QtTest>

class TestZNoteListView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_appDir;

    void writeSettings(const QMap<QString, QVariant>& values)
    {
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.clear();
        settings.beginGroup(QStringLiteral("Settings"));
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endGroup();
        settings.sync();
    }
    static QAction* action(ZNoteListView& view, const char* name)
    {
        return view.findChild<QAction*>(QLatin1String(name));
    }
    static QLabel* hint(ZNoteListView& view)
    {
        return qobject_cast<QLabel*>(view.tableView()->indexWidget(view.proxyModel()->index(0, 0)));
    }

private slots:
    void initTestCase()
    {
        QIcon::setThemeSearchPaths(QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons")}
                                   + QIcon::themeSearchPaths());
        QIcon::setThemeName(QStringLiteral("silk"));
        ZAppSettings::setAppDirPath(m_appDir.path());
    }
    void init()
    {
        writeSettings({});
        for (const char* key : {"notelist.focusHeight", "notelist.normalHeight", "notelist.previewStyle"})
            ZAppSettings::setQuickValue(QLatin1String(key), QVariant());
        ZGuiClock::setSource(nullptr);
    }
    void cleanup()
    {
        ZNoteSession::getInstance()->setCurrNote(nullptr);
        ZNoteSession::getInstance()->setCurrCategory(nullptr);
        ZGuiClock::setSource(nullptr);
    }

    // The view actions with their names and start states, the tool bar and
    // the grid as a new view has them.
    void construction()
    {
        ZNoteListView view;
        QCOMPARE(view.objectName(), QStringLiteral("noteListView"));
        const QStringList checked{"actColAuto", "actSortUserSeq", "actSortDesc", "actSettingFishEye"};
        const QStringList unchecked{"actOneCol", "actTwoCol", "actThreeCol", "actFourCol", "actSortCreattime",
                                    "actSortTitle", "actSortReadTimes", "actSortSize", "actSortAsc",
                                    "actSettingFixHeight", "actLockTableDnd"};
        for (const QString& name : checked)
            QVERIFY2(view.findChild<QAction*>(name) && view.findChild<QAction*>(name)->isChecked(), qPrintable(name));
        for (const QString& name : unchecked)
            QVERIFY2(view.findChild<QAction*>(name) && !view.findChild<QAction*>(name)->isChecked(), qPrintable(name));
        for (const char* name : {"actTextList", "actThumbnail", "actSettingShowToolti"})
            QVERIFY(action(view, name) && !action(view, name)->isCheckable());
        QCOMPARE(action(view, "actLockTableDnd")->shortcut(), QKeySequence(QStringLiteral("Alt+L")));
        QCOMPARE(action(view, "actOpenNote")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Enter")));
        QCOMPARE(action(view, "actOpenNote")->text(), QStringLiteral("Open In Tab"));

        QCOMPARE(view.styleButton()->toolTip(), QStringLiteral("View Style"));
        QCOMPARE(view.columnButton()->toolTip(), QStringLiteral("View Column"));
        QCOMPARE(view.sortButton()->toolTip(), QStringLiteral("Sort Setting"));
        QCOMPARE(view.settingButton()->toolTip(), QStringLiteral("View Setting"));
        QCOMPARE(view.settingButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(view.sortButton()->icon().name(), QStringLiteral("godown"));
        QCOMPARE(view.columnButton()->icon().name(), QStringLiteral("autocol"));
        QCOMPARE(view.styleButton()->icon().name(), QStringLiteral("textlist"));
        QCOMPARE(view.sortButton()->menu()->actions().size(), 4);
        QVERIFY(view.toolBarWidget()->maximumHeight() == 28);

        QCOMPARE(view.scrollThumb()->objectName(), QStringLiteral("noteListScrollBtn"));
        QVERIFY(view.scrollThumb()->isHidden());
        QCOMPARE(view.sortRole(), 137);
        QCOMPARE(view.sortDescending(), 1);
        QVERIFY(!view.isManualColumns());
        QVERIFY(!view.isMaxNoteEditor());
        TolvarTableView* table = view.tableView();
        QVERIFY(table->horizontalHeader()->isHidden() && table->verticalHeader()->isHidden());
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), 160);
        QCOMPARE(table->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(table->model(), static_cast<QAbstractItemModel*>(view.proxyModel()));
        QCOMPARE(view.proxyModel()->filterRole(), 137);
        QCOMPARE(table->itemDelegate(), static_cast<QAbstractItemDelegate*>(view.cellDelegate()));
        QVERIFY(view.getCurrNote() == nullptr);
    }

    // No in-cell editor (and so no web view) exists until a note is opened
    // in its cell; then only the frame of that note's kind is made, once.
    void framesMadeOnFirstOpen()
    {
        ListFixture l(3);
        l.showAll(QSize(900, 600), 900);
        QVERIFY(!l.view.htmlFrame());
        QVERIFY(!l.view.textFrame());
        for (QWidget* widget : QApplication::allWidgets())
            QVERIFY2(!qobject_cast<QWebView*>(widget), "a web view before any note was opened");

        const QModelIndex first = l.view.proxyModel()->index(0, 0);
        l.view.tableView()->setCurrentIndex(first);
        l.view.cellDelegate()->onOpenEditor(first);
        QPointer<ZNoteCellEditor> html = l.view.htmlFrame();
        QVERIFY(html);
        QVERIFY(!l.view.textFrame());
        QVERIFY(html->isVisible());
        QCOMPARE(html->getNote(), l.notes.first());

        const QModelIndex second = l.view.proxyModel()->index(0, 1);
        l.view.tableView()->setCurrentIndex(second);
        l.view.cellDelegate()->onOpenEditor(second);
        QCOMPARE(l.view.htmlFrame(), html.data());
        QCOMPARE(html->getNote(), l.notes.at(1));
    }

    // Start values come from Settings.ini; the menus keep their start marks.
    void startSettings()
    {
        writeSettings({{"notelist.lockTable", true}, {"notelist.listmode", "thumbnail"},
                       {"notelist.columnNum", 3}, {"notelist.fishEyeMode", false},
                       {"notelist.normalHeight", 90}});
        ZNoteListView view;
        QVERIFY(view.noteModel()->isLockDnd());
        QVERIFY(action(view, "actLockTableDnd")->isChecked());
        QCOMPARE(action(view, "actLockTableDnd")->icon().name(), QStringLiteral("lock"));
        QCOMPARE(view.cellDelegate()->thumbnailMode, 1);
        QCOMPARE(view.styleButton()->icon().name(), QStringLiteral("thumbnail"));
        QVERIFY(view.isManualColumns());
        QCOMPARE(view.manualColumnCount(), 3);
        QCOMPARE(view.columnButton()->icon().name(), QStringLiteral("3col"));
        QVERIFY(action(view, "actColAuto")->isChecked());
        QVERIFY(!action(view, "actThreeCol")->isChecked());
        QVERIFY(!view.cellDelegate()->isFishEyeMode());
        QVERIFY(action(view, "actSettingFishEye")->isChecked());
        QCOMPARE(view.cellDelegate()->cellNormalHeight(), 90u);

        writeSettings({{"notelist.columnNum", 7}});
        ZNoteListView wide;
        QCOMPARE(wide.manualColumnCount(), 7);
        QCOMPARE(wide.columnButton()->icon().name(), QString());
        QVERIFY(!wide.noteModel()->isLockDnd());
        QCOMPARE(wide.cellDelegate()->thumbnailMode, 0);
    }

    // The Style chosen in the tool bar's menu is what the next start shows,
    // both ways.
    void styleKeptForNextStart()
    {
        for (const bool thumbnail : {true, false}) {
            {
                ZNoteListView view;
                QCOMPARE(view.cellDelegate()->thumbnailMode, thumbnail ? 0 : 1);
                action(view, thumbnail ? "actThumbnail" : "actTextList")->trigger();
                QCOMPARE(view.cellDelegate()->thumbnailMode, thumbnail ? 1 : 0);
            }
            // The next start builds its view from the settings file.
            ZNoteListView next;
            QCOMPARE(next.cellDelegate()->thumbnailMode, thumbnail ? 1 : 0);
            QCOMPARE(next.styleButton()->icon().name(),
                     thumbnail ? QStringLiteral("thumbnail") : QStringLiteral("textlist"));
        }
    }

    void columnLayout_data()
    {
        QTest::addColumn<int>("manual");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        QTest::newRow("auto 1203") << 0 << 1203 << 4 << 300;
        QTest::newRow("auto 299") << 0 << 299 << 1 << 297;
        QTest::newRow("auto 2") << 0 << 2 << 1 << 0;
        QTest::newRow("auto 903") << 0 << 903 << 3 << 300;
        QTest::newRow("one") << 1 << 1000 << 1 << 998;
        QTest::newRow("two") << 2 << 1000 << 2 << 499;
        QTest::newRow("three") << 3 << 1000 << 3 << 332;
        QTest::newRow("four") << 4 << 1203 << 4 << 300;
    }
    void columnLayout()
    {
        QFETCH(int, manual);
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, columnWidth);
        ListFixture l(10);
        l.view.setModelData(l.notes, false);
        const char* names[] = {"actColAuto", "actOneCol", "actTwoCol", "actThreeCol", "actFourCol"};
        action(l.view, names[manual])->trigger();
        layOut(l.view, width);
        QCOMPARE(ZNoteListView::lastWidth(), width);
        QCOMPARE(l.view.noteModel()->columnCount(), columns);
        for (int c = 0; c < columns; ++c)
            QCOMPARE(l.view.tableView()->columnWidth(c), columnWidth);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(action(l.view, names[i])->isChecked(), i == manual);
    }

    // The same width is laid out once; 0 lays out again at the last width.
    void sameWidthOnce()
    {
        ListFixture l(8);
        l.view.setModelData(l.notes, false);
        layOut(l.view, 1203);
        QCOMPARE(l.view.tableView()->columnWidth(0), 300);
        l.view.tableView()->setColumnWidth(0, 50);
        l.view.freshNoteTableWidth(1203);
        QCOMPARE(l.view.tableView()->columnWidth(0), 50);
        l.view.freshNoteTableWidth(0);
        QCOMPARE(l.view.tableView()->columnWidth(0), 300);
    }

    // While an editor fills the view, a column choice waits for its return.
    void maximisedWaits()
    {
        ListFixture l(8);
        l.view.setModelData(l.notes, false);
        layOut(l.view, 1207);
        QCOMPARE(l.view.noteModel()->columnCount(), 4);
        QSignalSpy mined(&l.view, &ZNoteListView::editorMined);
        // Nothing to maximise before a note was opened in its cell.
        l.view.onMaxNoteEditor(nullptr);
        QVERIFY(!l.view.isMaxNoteEditor());
        l.view.cellDelegate()->onOpenEditor(l.view.proxyModel()->index(0, 0));
        l.view.onMaxNoteEditor(nullptr);
        QVERIFY(l.view.isMaxNoteEditor());
        auto* stack = qobject_cast<QStackedLayout*>(l.view.layout());
        QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(l.view.cellDelegate()->currentFrame()));
        action(l.view, "actTwoCol")->trigger();
        QCOMPARE(l.view.noteModel()->columnCount(), 4);
        QVERIFY(action(l.view, "actTwoCol")->isChecked());
        l.view.onMinNoteEditor(nullptr);
        QVERIFY(!l.view.isMaxNoteEditor());
        QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(l.view.listFrame()));
        QCOMPARE(stack->count(), 1);
        QCOMPARE(l.view.noteModel()->columnCount(), 2);
        QCOMPARE(l.view.tableView()->columnWidth(1), 602);
        QCOMPARE(mined.count(), 1);
        // A new list leaves a maximised editor too.
        l.view.onMaxNoteEditor(nullptr);
        l.view.setModelData(l.notes, false);
        QVERIFY(!l.view.isMaxNoteEditor());
        QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(l.view.listFrame()));
        QCOMPARE(stack->count(), 1);
    }

    void settingReactions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("thumbnail") << "notelist.listmode" << "thumbnail";
        QTest::newRow("text list") << "notelist.listmode" << "textlist";
        QTest::newRow("lock") << "notelist.lockTable" << "true";
        QTest::newRow("unlock") << "notelist.lockTable" << "false";
        QTest::newRow("six columns") << "notelist.columnNum" << "6";
        QTest::newRow("auto columns") << "notelist.columnNum" << "0";
        QTest::newRow("fish-eye on") << "notelist.fishEyeMode" << "true";
        QTest::newRow("fish-eye off") << "notelist.fishEyeMode" << "false";
        QTest::newRow("column width") << "notelist.columnWidth" << "500";
    }
    // Each key as the settings pages publish it through the broker.
    void settingReactions()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        ListFixture l(12);
        l.view.setModelData(l.notes, false);
        layOut(l.view, 1203);
        ZSettingBroker::getInstance()->setChanged(key, value);
        ZNoteListView& v = l.view;
        if (key == QLatin1String("notelist.listmode")) {
            const bool thumb = value == QLatin1String("thumbnail");
            QCOMPARE(v.cellDelegate()->thumbnailMode, thumb ? 1 : 0);
            QCOMPARE(v.styleButton()->icon().name(), thumb ? QStringLiteral("thumbnail") : QStringLiteral("textlist"));
        } else if (key == QLatin1String("notelist.lockTable")) {
            const bool lock = value == QLatin1String("true");
            QCOMPARE(v.noteModel()->isLockDnd(), lock);
            QCOMPARE(action(v, "actLockTableDnd")->isChecked(), lock);
            QCOMPARE(action(v, "actLockTableDnd")->icon().name(), lock ? QStringLiteral("lock") : QStringLiteral("unlock"));
            QCOMPARE(bool(v.noteModel()->flags(v.noteModel()->index(0, 0)) & Qt::ItemIsDragEnabled), !lock);
        } else if (key == QLatin1String("notelist.columnNum")) {
            const int count = value.toInt();
            QCOMPARE(v.noteModel()->columnCount(), count ? 6 : 4);
            QCOMPARE(v.tableView()->columnWidth(0), count ? 200 : 300);
            QCOMPARE(action(v, "actColAuto")->isChecked(), count == 0);
            for (const char* name : {"actOneCol", "actTwoCol", "actThreeCol", "actFourCol"})
                QVERIFY(!action(v, name)->isChecked());
        } else if (key == QLatin1String("notelist.fishEyeMode")) {
            QCOMPARE(v.cellDelegate()->isFishEyeMode(), value == QLatin1String("true"));
        } else {
            QCOMPARE(v.noteModel()->columnCount(), 4);
            QCOMPARE(v.tableView()->columnWidth(0), 300);
        }
    }

    // A changed normal height applies to every row in fish-eye mode, a
    // changed focus height only to the focused row; with fish-eye off the
    // focus height is every row's.
    void rowHeights()
    {
        ListFixture l(30);
        l.view.setModelData(l.notes, false);
        layOut(l.view, 903);
        TolvarTableView* table = l.view.tableView();
        ZSettingBroker* broker = ZSettingBroker::getInstance();
        broker->setChanged(QStringLiteral("notelist.fishEyeMode"), QStringLiteral("true"));
        table->setCurrentIndex(l.view.proxyModel()->index(2, 1));
        broker->setChanged(QStringLiteral("notelist.normalHeight"), QStringLiteral("110"));
        QCOMPARE(l.view.cellDelegate()->cellNormalHeight(), 110u);
        QCOMPARE(table->rowHeight(0), 110);
        QCOMPARE(table->rowHeight(9), 110);
        QCOMPARE(table->rowHeight(2), int(l.view.cellDelegate()->cellFocusHeight()));
        broker->setChanged(QStringLiteral("notelist.focusHeight"), QStringLiteral("250"));
        QCOMPARE(l.view.cellDelegate()->cellFocusHeight(), 250u);
        QCOMPARE(table->rowHeight(2), 250);
        QCOMPARE(table->rowHeight(3), 110);
        // Moving on: only the two rows involved change.
        table->setCurrentIndex(l.view.proxyModel()->index(5, 0));
        QCOMPARE(table->rowHeight(2), 110);
        QCOMPARE(table->rowHeight(5), 250);

        broker->setChanged(QStringLiteral("notelist.fishEyeMode"), QStringLiteral("false"));
        broker->setChanged(QStringLiteral("notelist.focusHeight"), QStringLiteral("200"));
        QCOMPARE(table->rowHeight(0), 200);
        QCOMPARE(table->rowHeight(9), 200);
        broker->setChanged(QStringLiteral("notelist.normalHeight"), QStringLiteral("90"));
        QCOMPARE(table->rowHeight(9), 200);
        QCOMPARE(l.view.cellDelegate()->cellNormalHeight(), 90u);

        // "Fix Height" and "FishEye" set the rows' default size.
        action(l.view, "actSettingFixHeight")->trigger();
        QVERIFY(!l.view.cellDelegate()->isFishEyeMode());
        QVERIFY(!action(l.view, "actSettingFishEye")->isChecked());
        QCOMPARE(table->rowHeight(4), 320);
        action(l.view, "actSettingFishEye")->trigger();
        QVERIFY(l.view.cellDelegate()->isFishEyeMode());
        QVERIFY(!action(l.view, "actSettingFixHeight")->isChecked());
        QCOMPARE(table->rowHeight(4), 160);
    }

    // A new list shows every row whatever filter was set, and is sorted.
    void setModelDataFilterAndLock()
    {
        ListFixture l(6);
        l.view.setModelData(l.notes, false);
        layOut(l.view, 905);
        QCOMPARE(l.view.proxyModel()->rowCount(), 2);
        l.view.proxyModel()->setFilterRegularExpression(QStringLiteral("^nothing$"));
        QCOMPARE(l.view.proxyModel()->rowCount(), 0);
        l.view.setModelData(l.notes, true);
        QCOMPARE(l.view.proxyModel()->rowCount(), 2);
        QVERIFY(l.view.proxyModel()->filterRegularExpression().match(QStringLiteral("anything")).hasMatch());
        QVERIFY(l.view.proxyModel()->filterRegularExpression().patternOptions()
                & QRegularExpression::CaseInsensitiveOption);
        QVERIFY(l.view.noteModel()->isListLocked());
        QVERIFY(!(l.view.noteModel()->flags(l.view.noteModel()->index(0, 0)) & Qt::ItemIsDragEnabled));
        QCOMPARE(l.view.modelData().size(), 6);
        l.view.setModelData(l.notes, false);
        QVERIFY(l.view.noteModel()->flags(l.view.noteModel()->index(0, 0)) & Qt::ItemIsDragEnabled);

        // Ascending shows the list the other way round.
        const ZNote* first = l.view.modelData().first();
        action(l.view, "actSortAsc")->trigger();
        QVERIFY(!action(l.view, "actSortDesc")->isChecked());
        QCOMPARE(l.view.modelData().last(), first);
        action(l.view, "actSortAsc")->trigger();
        QCOMPARE(l.view.modelData().last(), first);
        action(l.view, "actSortDesc")->trigger();
        QCOMPARE(l.view.modelData().first(), first);
    }

    void emptyHint_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("withCategory");
        QTest::addColumn<QString>("text");
        QTest::newRow("ordinary") << 0 << true << "click here to new note";
        QTest::newRow("virtual") << 1 << true << "Select note from other category and link to here";
        QTest::newRow("virtual and locked") << 9 << true << "Select note from other category and link to here";
        QTest::newRow("trash") << 16 << true << QString();
        QTest::newRow("locked") << 8 << true << QString();
        QTest::newRow("no category") << 0 << false << QString();
    }
    void emptyHint()
    {
        QFETCH(int, flags);
        QFETCH(bool, withCategory);
        QFETCH(QString, text);
        ListFixture l(0);
        l.category->setFlag(flags);
        if (!withCategory)
            l.gui.currCategoryAnswer = nullptr;
        QList<ZNote*> none;
        l.view.setModelData(none, false);
        QLabel* label = hint(l.view);
        if (text.isEmpty()) {
            QVERIFY(!label);
            return;
        }
        QVERIFY(label);
        QVERIFY(label->text().contains(text));
        // Its green where no theme names another.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x30, 0x60, 0x30));
        QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        // Laying the columns out again keeps it.
        layOut(l.view, 1203);
        QVERIFY(hint(l.view));
        action(l.view, "actThumbnail")->trigger();
        QVERIFY(hint(l.view));
        // A list with notes takes the hint away.
        ListFixture full(2);
        full.view.setModelData(full.notes, false);
        QVERIFY(!hint(full.view));
    }

    // Pressing the hint's cell of an empty ordinary category makes a note;
    // pressing a note reports it.
    void pressCells()
    {
        ListFixture l(0);
        QList<ZNote*> none;
        l.view.onStoreLoaded(l.f.store);
        l.view.setModelData(none, false);
        l.view.onNoteListPressed(l.view.proxyModel()->index(0, 0));
        QTRY_COMPARE(l.view.modelData().size(), 1);
        QCOMPARE(l.category->getNoteNum(), 1);
        QVERIFY(l.gui.calls().contains(QStringLiteral("switchCenterTab (null)")));
        ZNote* made = l.view.modelData().first();
        QCOMPARE(ZNoteSession::getInstance()->getCurrNote(), made);

        QSignalSpy selected(&l.view, &ZNoteListView::noteSelected);
        QSignalSpy selectedEx(&l.view, &ZNoteListView::noteSelectedEx);
        l.view.onNoteListPressed(l.view.proxyModel()->index(0, 0));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().at(0).toString(), QStringLiteral("ZNote"));
        QCOMPARE(selected.first().at(1).toString(), made->getUid());
        QCOMPARE(selectedEx.first().at(0).value<ZNote*>(), made);

        // The trash makes no notes, and a press there is only a press: it
        // asks for none, so nothing is told.
        QSignalSpy refused(ZNewNotePlace::instance(), &ZNewNotePlace::refused);
        l.category->setFlag(16);
        l.category->setNoteNum(0);
        l.view.setModelData(none, false);
        l.view.onNoteListPressed(l.view.proxyModel()->index(0, 0));
        QTest::qWait(20);
        QVERIFY(l.view.modelData().isEmpty());
        QCOMPARE(refused.count(), 0);
    }

    // A burst of store signals reloads the grid once; deleted notes leave it.
    void storeSignalsCoalesced()
    {
        ListFixture l(3);
        l.view.onStoreLoaded(l.f.store);
        l.view.setModelData(l.notes, false);
        QSignalSpy resets(l.view.noteModel(), &QAbstractItemModel::modelReset);
        for (int i = 0; i < 3; ++i)
            QVERIFY(l.f.note(1, QStringLiteral("Added %1").arg(i), QString(), l.category));
        QCOMPARE(resets.count(), 0);
        QTRY_COMPARE(l.view.modelData().size(), 6);
        QCOMPARE(resets.count(), 1);

        resets.clear();
        const QString gone = l.notes.at(1)->getUid();
        QVERIFY(l.f.store->deleteNote(l.notes.at(1)));
        QVERIFY(l.f.store->deleteNote(l.notes.at(2)));
        QTRY_COMPARE(l.view.modelData().size(), 4);
        QCOMPARE(resets.count(), 1);
        for (ZNote* note : l.view.modelData())
            QVERIFY(note->getUid() != gone);

        // An import of 500 notes reloads the grid once.
        resets.clear();
        for (int i = 0; i < 500; ++i)
            QVERIFY(l.f.note(1, QStringLiteral("Batch %1").arg(i), QString(), l.category));
        QCOMPARE(resets.count(), 0);
        QTRY_COMPARE(l.view.modelData().size(), 504);
        QTest::qWait(20);
        QCOMPARE(resets.count(), 1);

        // A closed store's notes leave the grid, and it is heard no more.
        l.view.onStoreClosed(l.f.store);
        QVERIFY(l.view.modelData().isEmpty());
        QVERIFY(l.f.note(1, QStringLiteral("unheard"), QString(), l.category));
        QTest::qWait(20);
        QVERIFY(l.view.modelData().isEmpty());
    }

    // A nested event loop (a question dialog) can release a deleted note
    // before the queued reload runs: its cell reads as empty meanwhile, and
    // the reload takes it out of the grid without touching it.
    void deletedNoteReleasedBeforeReload_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("hidden grid") << false;
        QTest::newRow("painted grid") << true;
    }
    void deletedNoteReleasedBeforeReload()
    {
        QFETCH(bool, shown);
        ListFixture l(3);
        l.view.onStoreLoaded(l.f.store);
        if (shown)
            l.showAll(QSize(900, 700), 880);
        else
            l.view.setModelData(l.notes, false);
        QCOMPARE(l.view.modelData().size(), 3);

        // The note of every cell, in the grid's order.
        const auto cells = [&l]() {
            ZNoteTableModel* model = l.view.noteModel();
            QList<ZNote*> found;
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    found.append(model->noteAt(model->index(row, column)));
            while (!found.isEmpty() && !found.last())
                found.removeLast();
            return found;
        };
        QPointer<ZNote> gone = l.notes.at(1);
        QVERIFY(l.f.store->deleteNote(gone.data()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(gone.isNull());
        QCOMPARE(cells(), (QList<ZNote*>{l.notes.at(0), nullptr, l.notes.at(2)}));
        QCOMPARE(l.view.modelData(), (QList<ZNote*>{l.notes.at(0), l.notes.at(2)}));
        if (shown)
            l.view.repaint();

        QTRY_COMPARE(cells(), (QList<ZNote*>{l.notes.at(0), l.notes.at(2)}));
        QCOMPARE(l.view.modelData(), (QList<ZNote*>{l.notes.at(0), l.notes.at(2)}));
    }

    // A reload an added note queued does not run once its store closed
    // (told to the list or not): the list shown meanwhile stays.
    void reloadDroppedWithItsStore_data()
    {
        QTest::addColumn<bool>("told");
        QTest::newRow("the list told") << true;
        QTest::newRow("closed elsewhere") << false;
    }
    void reloadDroppedWithItsStore()
    {
        QFETCH(bool, told);
        ListFixture l(2);
        FrameFixture other;
        ZNoteCategory* elsewhere = other.category(QStringLiteral("Elsewhere"));
        QVERIFY(elsewhere);
        const QList<ZNote*> shown{other.note(1, QStringLiteral("Other"), QString(), elsewhere)};
        QVERIFY(shown.first());
        l.view.onStoreLoaded(l.f.store);
        l.view.setModelData(l.notes, false);
        QVERIFY(l.f.note(1, QStringLiteral("Added"), QString(), l.category));
        if (told)
            l.view.onStoreClosed(l.f.store);
        QVERIFY(l.f.store->closeDb());
        QList<ZNote*> list = shown;
        l.view.setModelData(list, false);
        QTest::qWait(30);
        QCOMPARE(l.view.modelData(), shown);
    }

    // The grid's editor and another editor (a window) on one note, both
    // typed in, the window saved first: the grid editor's save keeps the
    // window's version beside the note as a conflicting copy, which the
    // store adds. The grid lists the copy; its editor stays on the note it
    // was editing, in its cell or maximised, and what is typed next goes
    // into that note. A copy of another note, made by two other editors
    // while the grid edits one, is only listed too.
    void conflictingCopyListedNotOpened_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<QString>("road");
        QTest::newRow("rich note, grid saves second") << 1u << "grid";
        QTest::newRow("plain note, grid saves second") << 2u << "grid";
        QTest::newRow("rich note, grid editor maximised") << 1u << "maximised";
        QTest::newRow("another note's copy") << 1u << "other";
    }
    void conflictingCopyListedNotOpened()
    {
        QFETCH(uint, type);
        QFETCH(QString, road);
        ZNoteSession::getInstance(); // the archive file engine
        ListFixture l(0);
        const bool plain = type == 2;
        ZNote* note = l.f.note(type, QStringLiteral("Plan"),
                               plain ? QStringLiteral("Milk") : QStringLiteral("<p>Milk</p>"), l.category);
        ZNote* trip = l.f.note(1, QStringLiteral("Trip"), QStringLiteral("<p>Tent</p>"), l.category);
        QVERIFY(note && trip);
        l.view.onStoreLoaded(l.f.store);
        QList<ZNote*> listed = l.category->fetchNoteList();
        l.show(QSize(900, 700));
        l.view.setModelData(listed, false);
        layOut(l.view, 880);
        FakeDialogProvider dialogs;
        // What an editor holds, in the form its note stores it.
        const auto text = [](ZNoteCellEditor& frame, ZNote* of) {
            return (of->getContentType() & ZNOTE_TYPE_TEXT) ? frame.getEditor()->htmlDigestString()
                                                              : frame.getEditor()->htmlString();
        };
        const auto cellOf = [&l](ZNote* of) {
            const QModelIndexList found = l.view.noteModel()->findMatchItem(ZUidRole, of->getUid());
            return found.isEmpty() ? QModelIndex() : l.view.proxyModel()->mapFromSource(found.first());
        };

        ZNote* edited = road == QLatin1String("other") ? trip : note;
        l.view.tableView()->setCurrentIndex(cellOf(edited));
        l.view.cellDelegate()->onOpenEditor(cellOf(edited));
        QPointer<ZNoteCellEditor> grid = l.view.cellDelegate()->currentFrame();
        QVERIFY(grid && grid->getNote() == edited);
        if (road == QLatin1String("maximised")) {
            l.view.cellDelegate()->onMaxNoteEditor(edited);
            QVERIFY(l.view.isMaxNoteEditor());
        }
        typeInto(*grid, QStringLiteral(" typed in the grid"));

        ZNoteCellEditor window(ZNoteCellEditor::editorTypeFor(note));
        window.resize(600, 400);
        window.show();
        window.setNote(note);
        typeInto(window, QStringLiteral(" typed in the window"));
        const QString windowText = text(window, note);
        QScopedPointer<ZNoteCellEditor> tab;
        if (road == QLatin1String("other")) {
            tab.reset(new ZNoteCellEditor(ZNoteCellEditor::editorTypeFor(note)));
            tab->resize(600, 400);
            tab->show();
            tab->setNote(note);
            typeInto(*tab, QStringLiteral(" typed in the tab"));
        }
        QVERIFY(window.saveData());
        QVERIFY((tab ? tab.data() : grid.data())->saveData());
        QCOMPARE(dialogs.warnings.size(), 1);
        const QList<ZNote*> copies = l.f.conflictingCopies(QStringLiteral("Plan"));
        QCOMPARE(copies.size(), 1);
        const QString copyUid = copies.first()->getUid();
        const auto listedUids = [&l]() {
            QStringList uids;
            for (ZNote* n : l.view.modelData())
                uids << n->getUid();
            return uids;
        };
        QTRY_VERIFY(listedUids().contains(copyUid));
        // An added note would be opened 8 ms after the grid shows it.
        QTest::qWait(40);

        QVERIFY(grid);
        QCOMPARE(grid->getNote(), edited);
        QCOMPARE(l.view.cellDelegate()->currentFrame(), grid.data());
        QVERIFY(grid->isVisible());
        auto* stack = qobject_cast<QStackedLayout*>(l.view.layout());
        if (road == QLatin1String("maximised")) {
            QVERIFY(l.view.isMaxNoteEditor());
            QCOMPARE(stack->currentWidget(), static_cast<QWidget*>(grid.data()));
        } else {
            QCOMPARE(grid->parentWidget(), l.view.tableView()->indexWidget(cellOf(edited)));
            QCOMPARE(l.view.cellDelegate()->editIndex(), cellOf(edited));
        }
        typeInto(*grid, QStringLiteral(" and more"));
        const QString gridText = text(*grid, edited);
        QVERIFY(gridText.contains(QLatin1String("typed in the grid and more")));
        QVERIFY(grid->saveData());
        QCOMPARE(l.f.storedBody(edited), gridText.toUtf8());
        QCOMPARE(l.f.storedBody(copies.first()), windowText.toUtf8());
        QCOMPARE(l.f.conflictingCopies(QStringLiteral("Plan")).size(), 1);
        if (road == QLatin1String("maximised")) {
            // Restored, the editor goes back into its note's cell.
            l.view.onMinNoteEditor(edited);
            QCOMPARE(grid->parentWidget(), l.view.tableView()->indexWidget(cellOf(edited)));
            QVERIFY(grid->isVisible());
        }
    }

    // A cell kept open through a refill stays in sight, whatever came in
    // above it: the lists read again after an import, or a note the store
    // added by itself to the category shown. It keeps its note and what was
    // typed; the words typed next are seen going in.
    void keptEditorStaysInSight_data()
    {
        QTest::addColumn<bool>("storeAdds");
        QTest::newRow("lists read again (an import)") << false;
        QTest::newRow("notes the store adds by itself") << true;
    }
    void keptEditorStaysInSight()
    {
        QFETCH(bool, storeAdds);
        ZNoteSession::getInstance(); // the archive file engine
        ListFixture l(8);
        l.show(QSize(700, 300));
        action(l.view, "actOneCol")->trigger();
        QList<ZNote*> listed = l.category->fetchNoteList();
        l.view.setModelData(listed, false);
        layOut(l.view, 703);
        TolvarTableView* table = l.view.tableView();
        const QModelIndex last = l.view.proxyModel()->index(l.view.proxyModel()->rowCount() - 1, 0);
        ZNote* kept = l.view.noteModel()->noteAt(l.view.proxyModel()->mapToSource(last));
        QVERIFY(kept);
        table->scrollTo(last);
        table->setCurrentIndex(last);
        l.view.cellDelegate()->onOpenEditor(last);
        QPointer<ZNoteCellEditor> frame = l.view.cellDelegate()->currentFrame();
        QVERIFY(frame && frame->getNote() == kept);
        typeInto(*frame, QStringLiteral(" typed"));
        const QString typed = frame->getEditor()->htmlString();
        const auto inSight = [&]() {
            const QModelIndex at = l.view.cellDelegate()->editIndex();
            return at.isValid() && table->viewport()->rect().contains(table->visualRect(at).center())
                   && frame->isVisible() && !frame->visibleRegion().isEmpty();
        };
        QVERIFY(inSight());
        const int rowBefore = l.view.cellDelegate()->editIndex().row();

        if (storeAdds)
            l.view.onStoreLoaded(l.f.store);
        for (int i = 0; i < 8; ++i)
            QVERIFY(l.f.note(1, QStringLiteral("Came in %1").arg(i), QString(), l.category));
        if (storeAdds) {
            QTRY_COMPARE(l.view.modelData().size(), 16);
        } else {
            QList<ZNote*> now = l.category->fetchNoteList();
            l.view.showAgain(now, false);
            QCOMPARE(l.view.modelData().size(), 16);
        }
        QCoreApplication::processEvents();
        // Pushed down by what came in, the editor on its note as it was.
        QVERIFY(frame);
        QCOMPARE(frame->getNote(), kept);
        QCOMPARE(l.view.cellDelegate()->currentFrame(), frame.data());
        QVERIFY(l.view.cellDelegate()->editIndex().row() > rowBefore);
        QCOMPARE(frame->getEditor()->htmlString(), typed);
        QVERIFY(inSight());
    }

    // Search scopes change while a note is open in its cell: the title
    // scope keeps its row, "EveryThing" (which looks at the cards by their
    // order first) drops and brings the rows back. A cell box the grid lets
    // go takes no shared frame along: the editor leaves it with what was
    // typed written into the note, and the grid is filled again as before.
    void scopeChangesWithEditorOpen()
    {
        ListFixture l(6);
        l.showAll(QSize(900, 600), 903);
        l.view.onActionOneCol();
        ZNote* edited = l.notes.at(1);
        const auto cellOf = [&l](ZNote* note) {
            return l.view.proxyModel()->mapFromSource(
                l.view.noteModel()->findMatchItem(ZUidRole, note->getUid()).value(0));
        };
        l.view.searchBox()->setText(edited->getName());
        l.view.onSearchTitleAction();
        QCOMPARE(l.view.proxyModel()->rowCount(), 1);
        const QModelIndex cell = cellOf(edited);
        QVERIFY(cell.isValid());
        l.view.tableView()->setCurrentIndex(cell);
        l.view.cellDelegate()->onOpenEditor(cell);
        QPointer<ZNoteCellEditor> frame = l.view.cellDelegate()->currentFrame();
        QVERIFY(frame && frame->getNote() == edited);
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
        typeInto(*frame, QStringLiteral("typedbefore"));

        l.view.onSearchAllAction();
        QCOMPARE(l.view.proxyModel()->rowCount(), 6);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame);
        QVERIFY2(l.f.archiveBody(edited).contains("typedbefore"), l.f.archiveBody(edited).constData());

        // A list put in place, the note opened again: the same frame.
        l.view.setModelData(l.notes, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frame);
        l.view.tableView()->setCurrentIndex(cellOf(edited));
        l.view.cellDelegate()->onOpenEditor(cellOf(edited));
        QCOMPARE(l.view.cellDelegate()->currentFrame(), frame.data());
        QVERIFY(frame->isVisible());
        QVERIFY(htmlEditor(*frame)->htmlString().contains(QLatin1String("typedbefore")));
    }

    // Ctrl+Enter on a focused cell opens its note in a centre tab.
    void openInTab()
    {
        ListFixture l(6);
        l.showAll(QSize(900, 600), 903);
        l.view.onOpenNoteAction();
        QVERIFY(l.gui.calls().isEmpty());

        ZNote* note = l.view.noteModel()->noteAt(l.view.noteModel()->index(1, 1));
        l.view.tableView()->setCurrentIndex(l.view.proxyModel()->index(1, 1));
        QCOMPARE(l.view.getCurrNote(), note);
        l.view.activateWindow();
        l.view.tableView()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&l.view));
        QTest::keyClick(l.view.tableView(), Qt::Key_Enter, Qt::ControlModifier);
        QCOMPARE(l.gui.calls(), QStringList{QStringLiteral("openCenterTab ") + note->getUid() + QLatin1Char(' ')});
        QCOMPARE(ZNoteSession::getInstance()->getCurrNote(), note);
        QTest::keyClick(l.view.tableView(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(l.gui.calls().size(), 2);

        // Without a window to open it in, nothing happens.
        l.gui.clearCalls();
        l.view.setNoteGui(nullptr);
        l.view.onOpenNoteAction();
        QVERIFY(l.gui.calls().isEmpty());
    }

    // The thumb: disabled while the list cannot scroll, placed at the right
    // edge when it can, dragged to scroll the list.
    void scrollThumb()
    {
        ListFixture few(3);
        few.showAll(QSize(900, 600), 903);
        few.view.onScrollBarInit();
        QVERIFY(few.view.scrollThumb()->isHidden());
        QVERIFY(!few.view.isThumbEnabled());

        ListFixture l(30);
        l.showAll(QSize(900, 600), 903);
        QScrollBar* bar = l.view.tableView()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        l.view.onScrollBarInit();
        ZScrollBtn* thumb = l.view.scrollThumb();
        QVERIFY(l.view.isThumbEnabled());
        QVERIFY(thumb->isVisible());
        const int track = l.view.listFrame()->height() - l.view.toolBarWidget()->height();
        QCOMPARE(thumb->width(), 18);
        QCOMPARE(thumb->x(), l.view.listFrame()->width() - 18);
        QCOMPARE(thumb->y(), l.view.toolBarWidget()->height());
        QCOMPARE(thumb->height(), track * 3 / bar->maximum() + 40);

        l.view.onScrollBarMove(QPoint(0, 100));
        QCOMPARE(l.view.thumbOffset(), 100);
        QCOMPARE(thumb->y(), l.view.toolBarWidget()->height() + 100);
        QCOMPARE(bar->value(), bar->maximum() * 100 / (track - l.view.thumbLength()));
        l.view.onScrollBarMove(QPoint(0, 10000));
        QCOMPARE(bar->value(), bar->maximum());
        l.view.onScrollBarMove(QPoint(0, -10000));
        QCOMPARE(bar->value(), 0);

        // A mouse move away from the edge lets a shown thumb go once it has
        // been shown for two seconds.
        qint64 now = 100000;
        ZGuiClock::setSource([&now]() { return now; });
        l.view.onScrollBarShow();
        now += 500;
        l.view.onScrollBarHide();
        QVERIFY(thumb->isVisible());
        now += 2600;
        l.view.onScrollBarHide();
        QVERIFY(thumb->isHidden());
        QMouseEvent nearEdge(QEvent::MouseMove, QPointF(l.view.listFrame()->width() - 5, 50), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
        l.view.onScrollBarMoveEvent(&nearEdge);
        QVERIFY(thumb->isVisible());
        // A new width hides it.
        l.view.freshNoteTableWidth(ZNoteListView::lastWidth() + 2);
        QVERIFY(thumb->isHidden());
    }

    // When the thumb fills its whole track, a drag cannot say where to go:
    // the list stays where it is.
    void scrollThumbZeroDivisor()
    {
        ListFixture l(40);
        l.show(QSize(700, 100));
        action(l.view, "actOneCol")->trigger();
        layOut(l.view, 703);
        QScrollBar* bar = l.view.tableView()->verticalScrollBar();
        // The list length at which the thumb's length equals its track.
        bool found = false;
        for (int height = 100; height < 160 && !found; ++height) {
            l.view.resize(700, height);
            QCoreApplication::processEvents();
            const int track = l.view.listFrame()->height() - l.view.toolBarWidget()->height();
            for (int count = 2; count <= l.notes.size() && !found; ++count) {
                QList<ZNote*> part = l.notes.mid(0, count);
                l.view.setModelData(part, false);
                QCoreApplication::processEvents();
                const int max = bar->maximum();
                found = max > 0 && track * 3 / max + 40 == track;
                if (max > 0 && track * 3 / max + 40 < track)
                    break;
            }
        }
        QVERIFY(found);
        bar->setValue(1);
        l.view.onScrollBarMove(QPoint(0, 30));
        QCOMPARE(bar->value(), 1);
        QCOMPARE(l.view.thumbOffset(), 0);
    }

    // Scrolled to its end, the grid starts at a whole card: a click on the
    // lowest card, a drag of the thumb or a scroll to the last note never
    // leaves the top card cut in half, and every card of the last page shows
    // whole, also the one open for editing.
    void wholeTopCardAtTheEnd_data()
    {
        QTest::addColumn<bool>("fishEye");
        QTest::newRow("fixed height") << false;
        QTest::newRow("fish-eye") << true;
    }
    void wholeTopCardAtTheEnd()
    {
        QFETCH(bool, fishEye);
        ListFixture l(30);
        l.showAll(QSize(900, 600), 903);
        action(l.view, fishEye ? "actSettingFishEye" : "actSettingFixHeight")->trigger();
        QCoreApplication::processEvents();
        TolvarTableView* table = l.view.tableView();
        QScrollBar* bar = table->verticalScrollBar();
        const int last = l.view.proxyModel()->rowCount() - 1;
        const int viewHeight = table->viewport()->height();
        const auto wholeCards = [&]() {
            const int top = table->rowAt(0);
            return bar->value() == bar->maximum() && table->rowViewportPosition(top) == 0
                   && table->rowViewportPosition(last) + table->rowHeight(last) <= viewHeight;
        };
        QVERIFY(bar->maximum() > 1);

        // One row above the end, the lowest card shows only its top.
        bar->setValue(bar->maximum() - 1);
        const QPoint lowest(50, viewHeight - 8);
        const QModelIndex clicked = table->indexAt(lowest);
        QCOMPARE(clicked.row(), last);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, lowest);
        QTRY_VERIFY(wholeCards());
        QVERIFY(table->visualRect(clicked).top() >= 0);

        // The thumb's drag and a scroll to the last note end the same way.
        bar->setValue(0);
        l.view.onScrollBarMove(QPoint(0, 10000));
        QVERIFY(wholeCards());
        bar->setValue(0);
        table->scrollTo(l.view.proxyModel()->index(last, 2));
        QVERIFY(wholeCards());

        // A card open for editing moves with the rows.
        const QModelIndex edited = l.view.proxyModel()->index(last, 0);
        table->setCurrentIndex(edited);
        l.view.cellDelegate()->onOpenEditor(edited);
        QWidget* cell = table->indexWidget(edited);
        QVERIFY(cell);
        bar->setValue(0);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QVERIFY(wholeCards());
        QCOMPARE(cell->geometry(), table->visualRect(edited));
    }

    // A list put in place starts at its top, also after a longer list was
    // scrolled to its end; so does a list left shorter by a deleted note.
    // Otherwise only the last of three cards would be in sight.
    void newListStartsAtTop_data()
    {
        QTest::addColumn<bool>("byDelete");
        QTest::newRow("another list") << false;
        QTest::newRow("a note deleted") << true;
    }
    void newListStartsAtTop()
    {
        QFETCH(bool, byDelete);
        ListFixture l(byDelete ? 4 : 30);
        l.show(QSize(700, 300));
        action(l.view, "actOneCol")->trigger();
        l.view.setModelData(l.notes, false);
        layOut(l.view, 703);
        TolvarTableView* table = l.view.tableView();
        QScrollBar* bar = table->verticalScrollBar();
        QVERIFY(bar->maximum() > 1);
        bar->setValue(bar->maximum());
        QVERIFY(table->rowAt(0) > 1);

        if (byDelete) {
            l.view.onNoteDeleted(l.f.store, l.notes.at(1)->getUid());
            QTRY_COMPARE(l.view.proxyModel()->rowCount(), 3);
        } else {
            QList<ZNote*> three = l.notes.mid(0, 3);
            l.view.setModelData(three, false);
        }
        QCoreApplication::processEvents();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(table->rowAt(0), 0);
        QCOMPARE(table->rowViewportPosition(0), 0);
    }

    // The list as a user sees it, for tools/screenshots.sh.
    void pictures()
    {
        const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
        if (shots.isEmpty())
            QSKIP("pictures only for tools/screenshots.sh");
        ListFixture l(30);
        l.show(QSize(920, 640));
        action(l.view, "actThreeCol")->trigger();
        l.view.setModelData(l.notes, false);
        l.view.freshNoteTableWidth(920);
        l.view.tableView()->setCurrentIndex(l.view.proxyModel()->index(0, 1));
        l.view.tableView()->verticalScrollBar()->setValue(2);
        l.view.onScrollBarInit();
        QTest::qWait(50);
        QVERIFY(l.view.grab().save(shots + QStringLiteral("/notelistview.png")));

        // Fish-eye rows with the first note open in its cell.
        ZSettingBroker::getInstance()->setChanged(QStringLiteral("notelist.fishEyeMode"), QStringLiteral("true"));
        action(l.view, "actSettingFishEye")->trigger();
        l.view.tableView()->scrollToTop();
        const QModelIndex first = l.view.proxyModel()->index(0, 0);
        l.view.tableView()->setCurrentIndex(first);
        l.view.cellDelegate()->onOpenEditor(first);
        QTest::qWait(500);
        QVERIFY(l.view.grab().save(shots + QStringLiteral("/notelistview_editing.png")));
        QMenu* columns = l.view.columnButton()->menu();
        columns->popup(l.view.columnButton()->mapToGlobal(QPoint(0, l.view.columnButton()->height())));
        QTest::qWait(100);
        QVERIFY(columns->grab().save(shots + QStringLiteral("/notelistview_columnmenu.png")));
        columns->hide();

        ListFixture empty(0);
        empty.show(QSize(920, 400));
        QList<ZNote*> none;
        empty.view.setModelData(none, false);
        empty.view.freshNoteTableWidth(921);
        QTest::qWait(50);
        QVERIFY(empty.view.grab().save(shots + QStringLiteral("/notelistview_empty.png")));
    }
};

QTEST_MAIN(TestZNoteListView)
#include "tst_znotelistview.moc"
