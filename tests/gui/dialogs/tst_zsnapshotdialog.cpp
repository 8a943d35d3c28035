// The snapshot list model and the snapshot dialog driven through a stand-in
// cloud companion.
#include "../navigation/catalogfixture.h"
#include "stubcompanion.h"
#include "shots.h"

#include "zitemroles.h"
#include "zsnapshotdialog.h"
#include "zsnapshotlistmodel.h"
#include "zstoredialogs.h"
#include "ztipswidget.h"

#include <QAction>
#include <QDateTime>
#include <QListView>
#include <QLocale>
#include <QToolBar>
#include <QToolButton>

using namespace CatalogFixture;

// Checks how a list of snapshot names becomes rows, and how the dialog's actions reach the cloud
// companion and the user. The model is tested alone first. The dialog is then given a companion
// and a store, in that order, and its list fills only once the event loop runs. Most checks
// compare a text log of calls, cleared between steps, so each comparison covers one action. Every
// test opens the stores it needs in one shared temporary folder, and cleanup closes them.
class TestZSnapshotDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initApp(m_dir);
        // Set before any dialog exists. A short delay lets the waits for a re-read list end
        // quickly, and storeWithoutStorages relies on it being below its own wait of 20.
        ZSnapshotDialog::setRefreshDelay(5);
    }
    // QtTest calls this after every test function and every data row, so a store left open by a
    // failed check does not reach the next one.
    void cleanup() { closeAllStores(); }

    void listOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("listed");
        const QString a = QStringLiteral("1700000000000");
        const QString b = QStringLiteral("1700000500000");
        const QString c = QStringLiteral("1710000000000");
        QTest::newRow("newest first") << QStringList{b, a, c} << QStringList{c, b, a};
        // As text "999" sorts above "1000", because 9 comes after 1. By value 1000 is the later
        // time and must come first.
        QTest::newRow("by value, not by text") << QStringList{QStringLiteral("999"), QStringLiteral("1000")}
                                               << QStringList{QStringLiteral("1000"), QStringLiteral("999")};
        // Qt's own number parsing would take "-5" and " 12", so a successful conversion is not
        // enough to accept a name: each character has to be a digit.
        QTest::newRow("non-digit names dropped")
            << QStringList{a, QStringLiteral("notes"), QStringLiteral("-5"), QStringLiteral("17e3"),
                           QStringLiteral(" 12"), QString(), QStringLiteral("..")}
            << QStringList{a};
        // All digits, but beyond 9223372036854775807, the largest signed 64-bit number, so it
        // cannot be held as milliseconds.
        QTest::newRow("too large for a time") << QStringList{QStringLiteral("99999999999999999999999"), a}
                                              << QStringList{a};
        QTest::newRow("repeated once") << QStringList{a, a} << QStringList{a};
        QTest::newRow("empty") << QStringList() << QStringList();
    }
    void listOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, listed);
        ZSnapshotListModel model(5);
        model.setList(names);
        // The row count is compared first, so a wrong length fails here and not as a confusing
        // mismatch in the loop.
        QCOMPARE(model.rowCount(), listed.size());
        QCOMPARE(model.columnCount(), 1);
        for (int i = 0; i < listed.size(); ++i)
            QCOMPARE(model.index(i, 0).data(ZItemRole).toString(), listed.at(i));
        // A second list replaces the first.
        model.setList(QStringList{QStringLiteral("1600000000000")});
        QCOMPARE(model.rowCount(), 1);
    }

    void itemData()
    {
        ZSnapshotListModel model(4);
        const QString name = QStringLiteral("1700000000123");
        model.setList({name});
        const QModelIndex index = model.index(0, 0);
        // The expected text is built with the machine's own locale and time zone, so the test
        // holds wherever it runs.
        const QString shown = QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1700000000123)),
                                                         QLocale::LongFormat);
        QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
        QCOMPARE(index.data(ZItemRole), QVariant(name));
        QVERIFY(!index.data(Qt::DecorationRole).isValid());
        QVERIFY(!model.index(1, 0).data(ZItemRole).isValid());
        // Asks the model directly. QModelIndex::data() on an invalid index returns an empty
        // QVariant without reaching the model, so this line tests the model's own check.
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
    }

    // Every action goes to the companion, in the order the user meant, and
    // those that need a snapshot do nothing without a current row.
    void actionsInOrder()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Snaps"));
        QVERIFY(store);
        // One log serves both the window and the companion, so the order between their calls can
        // be checked. It is declared before them because they keep its address.
        QStringList log;
        LoggingGui gui(&log);
        StubCompanion companion(store, &log);
        companion.snapshots = QStringList{QStringLiteral("1700000000000"), QStringLiteral("1710000000000")};
        Dialogs dialogs;

        // Declared after the companion, so it is destroyed first and never outlives the pointer it
        // was given.
        ZSnapshotDialog dialog;
        dialog.setCompanion(&companion);
        dialog.setNoteStore(store);
        QCOMPARE(dialog.model()->rowCount(), 0);
        QTRY_COMPARE(dialog.model()->rowCount(), 2);
        // Setting the companion and then the store leads to a single reading of the list, not one
        // for each.
        QCOMPARE(log, QStringList{QStringLiteral("list")});
        log.clear();

        // No current row: switch, delete, download and the menu do nothing.
        dialog.switchAction()->trigger();
        dialog.deleteAction()->trigger();
        dialog.downloadAction()->trigger();
        dialog.showSettingContextMenu(QPoint(1, 1));
        QCOMPARE(dialogs.menuRuns, 0);
        QCOMPARE(dialogs.dialogRuns, 0);
        QVERIFY(log.isEmpty());
        // The store's editors close and the cloud is waited for after the
        // click on the tool bar has been delivered, never inside it.
        auto click = [&dialog](QAction* action) {
            // QVERIFY inside a lambda leaves only the lambda: a missing button marks the test as
            // failed, but the steps after the click still run.
            QToolBar* bar = dialog.findChild<QToolBar*>();
            QWidget* button = bar ? bar->widgetForAction(action) : nullptr;
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        click(dialog.backAction());
        QVERIFY(log.isEmpty());
        QTRY_COMPARE(log, (QStringList{QStringLiteral("preChangeStore"), QStringLiteral("back")}));
        log.clear();

        // The newest snapshot is row 0, so row 1 is 1700000000000, the name expected in the log
        // below.
        dialog.view()->setCurrentIndex(dialog.model()->index(1, 0));
        click(dialog.switchAction());
        QVERIFY(log.isEmpty());
        QTRY_COMPARE(log, (QStringList{QStringLiteral("preChangeStore"), QStringLiteral("switch 1700000000000")}));
        log.clear();

        // A cancelled folder choice downloads nothing.
        dialog.downloadAction()->trigger();
        QCOMPARE(dialogs.captions, QStringList{QStringLiteral("Save Snapshot to...")});
        QVERIFY(log.isEmpty());
        dialogs.folder = m_dir.filePath(QStringLiteral("saved"));
        dialog.downloadAction()->trigger();
        // Compared without waiting: download, like delete and new below, reaches the companion
        // inside trigger(), while switch and back come later. The name also shows that the switch
        // left the current row alone.
        QCOMPARE(log, QStringList{QStringLiteral("download 1700000000000 ") + dialogs.folder});
        log.clear();

        // Delete asks nothing and the list is read again a little later.
        companion.snapshots.removeLast();
        // The companion's list has already shrunk from two entries to one, so the later reading
        // must show one row.
        dialog.deleteAction()->trigger();
        QCOMPARE(log, QStringList{QStringLiteral("remove 1700000000000")});
        QTRY_COMPARE(log.size(), 2);
        QCOMPARE(log.last(), QStringLiteral("list"));
        QCOMPARE(dialog.model()->rowCount(), 1);
        log.clear();

        // Added at the end of the companion's list, yet it must appear in row 0 because it is the
        // newest.
        companion.snapshots << QStringLiteral("1720000000000");
        dialog.newAction()->trigger();
        QCOMPARE(log, QStringList{QStringLiteral("add")});
        QTRY_COMPARE(dialog.model()->rowCount(), 2);
        QCOMPARE(dialog.model()->index(0, 0).data(ZItemRole).toString(), QStringLiteral("1720000000000"));

        // The menu runs for a current row and offers the actions in order.
        dialog.view()->setCurrentIndex(dialog.model()->index(0, 0));
        dialog.showSettingContextMenu(QPoint(1, 1));
        QCOMPARE(dialogs.menuRuns, 1);
        QCOMPARE(dialogs.menuTexts,
                 (QStringList{QStringLiteral("Snapshot"), QStringLiteral("-"), QStringLiteral("Switch Snapshot"),
                              QStringLiteral("Back to Last"), QStringLiteral("Download Snapshot"), QStringLiteral("-"),
                              QStringLiteral("Delete")}));

        saveShot(&dialog, QStringLiteral("snapshotdialog"));
        // Close ends the dialog accepted.
        dialog.findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
        // A QDialog's result starts as Rejected, so Accepted can only come from the click.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Changes here that a switch or the way back kept over the version put
    // in place (text typed into an editor the switch closed among them) are
    // told by name; a switch that kept none tells nothing more.
    void keptChangesTold_data()
    {
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("told");
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("one") << QStringList{"Gamma"} << "Your unsent changes were kept over this version: Gamma";
        // Three names are written out and the rest counted: five kept gives A, B, C and 5 - 3 = 2
        // more.
        QTest::newRow("many") << QStringList{"A", "B", "C", "D", "E"}
                              << "Your unsent changes were kept over this version: A, B, C and 2 more";
    }
    void keptChangesTold()
    {
        QFETCH(QStringList, kept);
        QFETCH(QString, told);
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Kept"));
        QVERIFY(store);
        QStringList log;
        LoggingGui gui(&log);
        StubCompanion companion(store, &log);
        companion.snapshots = QStringList{QStringLiteral("1700000000000")};
        companion.kept = kept;
        ZSnapshotDialog dialog;
        dialog.setCompanion(&companion);
        dialog.setNoteStore(store);
        QTRY_COMPARE(dialog.model()->rowCount(), 1);
        // Collects the texts of the tips on screen. Closed tips may still exist for a while, hence
        // the visibility check, and the texts are sorted because topLevelWidgets() promises no
        // order.
        auto tips = []() {
            QStringList texts;
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* tip = qobject_cast<ZTipsWidget*>(widget);
                if (tip && tip->isVisible())
                    texts << tip->text();
            }
            texts.sort();
            return texts;
        };
        auto closeTips = []() {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<ZTipsWidget*>(widget))
                    widget->close();
            }
        };
        // Tips of earlier actions are gone first.
        closeTips();
        QTRY_VERIFY(tips().isEmpty());
        const QString wait = QStringLiteral("Switching Snapshot,please wait.");
        // The waiting tip is expected for the way back as well as for a switch. The second tip is
        // added only when the row names kept changes.
        QStringList expected{wait};
        if (!told.isEmpty())
            expected << told;
        expected.sort();

        dialog.view()->setCurrentIndex(dialog.model()->index(0, 0));
        dialog.switchAction()->trigger();
        QTRY_COMPARE(tips(), expected);
        closeTips();
        QTRY_VERIFY(tips().isEmpty());
        dialog.backAction()->trigger();
        QTRY_COMPARE(tips(), expected);
    }

    // A store bound to no cloud storage lists nothing; the actions that
    // need a snapshot then do nothing.
    void storeWithoutStorages()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Plain"));
        QVERIFY(store);
        QStringList log;
        LoggingGui gui(&log);
        ZSnapshotDialog dialog;
        dialog.setNoteStore(store);
        // A count of 0 is true from the start, so waiting for it would prove nothing. A fixed wait
        // longer than the refresh delay gives a wrong listing time to show up.
        QTest::qWait(20);
        QCOMPARE(dialog.model()->rowCount(), 0);
        dialog.switchAction()->trigger();
        dialog.deleteAction()->trigger();
        QVERIFY(log.isEmpty());
    }

    // The category tree finds the dialog through the registry.
    void registered()
    {
        ZNoteStore* store = openNewStore(m_dir, QStringLiteral("Listed"));
        QVERIFY(store);
        QVERIFY(ZStoreDialogs::hasSnapshot());
        // Made without a parent, so the scoped pointer is the owner. It deletes the dialog at the
        // end of the test, before cleanup closes the store.
        QScopedPointer<QDialog> made(ZStoreDialogs::createSnapshotDialog(store, nullptr));
        auto* dialog = qobject_cast<ZSnapshotDialog*>(made.data());
        QVERIFY(dialog);
        QCOMPARE(dialog->noteStore(), store);
        QVERIFY(dialog->minimumWidth() >= 300 && dialog->minimumHeight() >= 400);
    }

private:
    QTemporaryDir m_dir;
};

// The .moc file is included below because the Q_OBJECT class is declared in this .cpp and not in a
// header.
QTEST_MAIN(TestZSnapshotDialog)
#include "tst_zsnapshotdialog.moc"
