// What the window shows follows what changes under it: the status box's
// note count after notes are added, deleted or restored, and the Date tab
// after a store opens or closes once the window is up.
#include "storesfixture.h"

#include "tolvartableview.h"
#include "zcatalogview.h"
#include "zitemroles.h"
#include "ztreeview.h"
#include "zdateview.h"
#include "zlabelstatus.h"
#include "znotelistfilterproxymodel.h"
#include "znotelistview.h"
#include "znotetablemodel.h"

#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStatusBar>

using namespace StoresFixture;

class TestZFreshViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void statusCountFollowsNotes();
    void dateTabFollowsStores();

private:
    ZNoteStore* openStore(const QString& name);
    // The "Notes:" count the status box shows, -1 without one.
    int shownCount() const;
    // The note count the category tree gives for category's row, -1 when
    // the tree has no such row.
    int treeCount(ZNoteCategory* category) const;

    QTemporaryDir m_dir;
    Window* m_win = nullptr;
    Dialogs* m_dialogs = nullptr;
    int m_stores = 0;
};

void TestZFreshViews::initTestCase()
{
    QVERIFY(m_dir.isValid());
    CatalogFixture::initApp(m_dir);
    m_dialogs = new Dialogs;
    m_win = new Window;
    // The staged start-up runs first (its Date tab build among it).
    QVERIFY(showAfterStartUp(m_win));
    QVERIFY(ZNoteSession::getInstance()->storeList.isEmpty());
}

void TestZFreshViews::cleanupTestCase()
{
    CatalogFixture::closeAllStores();
    delete m_win;
    delete m_dialogs;
}

void TestZFreshViews::cleanup()
{
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores)
        m_win->gui->closeNoteStore(store);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ZNoteStore* TestZFreshViews::openStore(const QString& name)
{
    const QString file = SessionFixture::makeStore(m_dir.path(), name + QString::number(++m_stores));
    return m_win->gui->loadNoteStore(file);
}

int TestZFreshViews::shownCount() const
{
    auto* box = m_win->host->statusBar()->findChild<ZLabelStatus*>(QStringLiteral("statusBox2"));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Notes:(\\d+)")).match(box ? box->text() : QString());
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int TestZFreshViews::treeCount(ZNoteCategory* category) const
{
    QAbstractItemModel* model = m_win->gui->catalogView()->treeView()->model();
    QModelIndexList queue{QModelIndex()};
    while (!queue.isEmpty()) {
        const QModelIndex parent = queue.takeFirst();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex row = model->index(r, 0, parent);
            if (row.data(ZUidRole).toString() == category->getUid()) {
                const QRegularExpressionMatch match =
                    QRegularExpression(QStringLiteral("notes:(\\d+)")).match(row.data(Qt::ToolTipRole).toString());
                return match.hasMatch() ? match.captured(1).toInt() : -1;
            }
            queue << row;
        }
    }
    return -1;
}

namespace {
// Counts the paintings of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
}

// Added, deleted and restored notes change the count of the browsed
// category at once, as they change the list.
void TestZFreshViews::statusCountFollowsNotes()
{
    ZNoteStore* store = openStore(QStringLiteral("counted"));
    QVERIFY(store);
    ZNoteCategory* category = CatalogFixture::addCategory(store, store->getRootCategory(), QStringLiteral("Inbox"));
    QVERIFY(category);
    ZNote* first = CatalogFixture::addNote(store, category, QStringLiteral("first"));
    QVERIFY(CatalogFixture::addNote(store, category, QStringLiteral("second")));
    m_win->gui->onCatalogSelected(category);
    QCOMPARE(shownCount(), 2);

    QVERIFY(CatalogFixture::addNote(store, category, QStringLiteral("third")));
    QTRY_COMPARE(m_win->gui->noteListView()->modelData().size(), 3);
    QCOMPARE(shownCount(), 3);

    const QString uid = first->getUid();
    QVERIFY(store->deleteNote(first));
    QTRY_COMPARE(m_win->gui->noteListView()->modelData().size(), 2);
    QCOMPARE(shownCount(), 2);

    // In the trash, a restored note leaves the list and the count.
    ZNoteCategory* trash = store->getTrashCategory();
    QVERIFY(trash);
    m_win->gui->onCatalogSelected(trash);
    QCOMPARE(shownCount(), 1);
    ZNoteListView* list = m_win->gui->noteListView();
    list->tableView()->setCurrentIndex(list->proxyModel()->index(0, 0));
    QVERIFY(list->getCurrNote());
    QCOMPARE(list->getCurrNote()->getUid(), uid);
    // The category tree counts the trash and the category anew, and shows
    // them at once, as after the delete.
    QCOMPARE(treeCount(trash), 1);
    QCOMPARE(treeCount(category), 2);
    m_win->gui->catalogView()->treeView()->repaint();
    PaintCounter painted(m_win->gui->catalogView()->treeView()->viewport());
    list->onRestoreNoteAction();
    QTRY_COMPARE(list->modelData().size(), 0);
    QCOMPARE(shownCount(), 0);
    QCOMPARE(treeCount(trash), 0);
    QCOMPARE(treeCount(category), 3);
    QTRY_VERIFY(painted.paints > 0);
}

// The Date tab built before any store was open (a first start) shows a
// store opened later without a Refresh; a closed store leaves it.
void TestZFreshViews::dateTabFollowsStores()
{
    ZDateView* dates = m_win->gui->dateView();
    dates->onLazyLoadView();
    QSortFilterProxyModel* rows = dates->proxyModel();
    QCOMPARE(rows->rowCount(), 0);
    ZNoteStore* store = openStore(QStringLiteral("dated"));
    QVERIFY(store);
    QCOMPARE(rows->rowCount(), 1);
    ZNoteStore* other = openStore(QStringLiteral("dated more"));
    QVERIFY(other);
    QCOMPARE(rows->rowCount(), 2);
    m_win->gui->closeNoteStore(store);
    QCOMPARE(rows->rowCount(), 1);
    m_win->gui->closeNoteStore(other);
    QCOMPARE(rows->rowCount(), 0);
}

QTEST_MAIN(TestZFreshViews)
#include "tst_zfreshviews.moc"
