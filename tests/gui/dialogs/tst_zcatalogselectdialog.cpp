// The destination category picker over real stores opened through the
// session: what it lists, and what OK, a double click and Close announce.
#include "../navigation/catalogfixture.h"

#include "zcatalogselectdialog.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znotecatalogviewmodel.h"
#include "ztreeview.h"

#include <QPushButton>

using namespace CatalogFixture;

namespace {

// The index of the category with uid, searched depth first.
QModelIndex indexOfUid(QAbstractItemModel* model, const QString& uid, const QModelIndex& parent = QModelIndex())
{
    // A row is tested before its children, so the search goes down one branch completely before it
    // reaches the next sibling. A parent with no rows skips the loop and gives an invalid index,
    // which ends the recursion.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // A row that yields no category is not the end of its branch: its children are still
        // searched below.
        ZNoteCategory* category = zExactPointer<ZNoteCategory>(index.data(ZItemRole));
        if (category && category->getUid() == uid)
            return index;
        // An invalid result only means that this branch has no match. Returning it unchecked would
        // end the search before the remaining siblings are looked at.
        const QModelIndex below = indexOfUid(model, uid, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

} // namespace

// Each run works on two open stores with one category apiece. The chosen category lies in the
// second store while the first is the default, so a dialog that only knew the default store would
// fail here.
class TestZCatalogSelectDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsEveryOpenStore();
    void choosing_data();
    void choosing();
    void noStoreEmptyTree();

private:
    QTemporaryDir* m_dir = nullptr;
    ZNoteStore* m_first = nullptr;
    ZNoteStore* m_second = nullptr;
    ZNoteCategory* m_inbox = nullptr;
    ZNoteCategory* m_elsewhere = nullptr;
    // Goes up with each init and is never reset, since one test object serves the whole run. The
    // stores are thus first1 and second1, then first2 and second2, and no name comes twice.
    int m_count = 0;
};

// Runs before each test function and again before each row of choosing, so a row never sees what
// the previous one left behind.
void TestZCatalogSelectDialog::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    initApp(*m_dir);
    ++m_count;
    m_first = openNewStore(*m_dir, QStringLiteral("first%1").arg(m_count));
    m_second = openNewStore(*m_dir, QStringLiteral("second%1").arg(m_count));
    QVERIFY(m_first && m_second);
    // The order of opening matters: the store opened first has to be the default, as the tests
    // pick their target from the other one.
    QCOMPARE(ZNoteSession::getInstance()->defaultStore, m_first);
    QVERIFY(m_first->setSetting(QStringLiteral("root_name"), QStringLiteral("First")));
    QVERIFY(m_second->setSetting(QStringLiteral("root_name"), QStringLiteral("Second")));
    m_first->getRootCategory()->setName(QStringLiteral("First"));
    m_second->getRootCategory()->setName(QStringLiteral("Second"));
    m_inbox = addCategory(m_first, m_first->getRootCategory(), QStringLiteral("Inbox"));
    m_elsewhere = addCategory(m_second, m_second->getRootCategory(), QStringLiteral("Elsewhere"));
    QVERIFY(m_inbox && m_elsewhere);
}

void TestZCatalogSelectDialog::cleanup()
{
    closeAllStores();
    // Objects released with deleteLater wait for a DeferredDelete event. Sending those events now
    // destroys them while the directory still exists; deleting the QTemporaryDir then removes the
    // files.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_dir;
    m_dir = nullptr;
}

// Both stores' roots, each with its categories: the destination may lie in
// a store other than the default one.
void TestZCatalogSelectDialog::listsEveryOpenStore()
{
    ZCatalogSelectDialog dialog;
    QAbstractItemModel* model = dialog.treeView()->model();
    // The cast gives both sides the same type, which QCOMPARE needs to compare them.
    QCOMPARE(model, static_cast<QAbstractItemModel*>(dialog.model()));
    QStringList roots;
    for (int row = 0; row < model->rowCount(); ++row)
        roots << model->index(row, 0).data(Qt::EditRole).toString();
    QCOMPARE(roots, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    QVERIFY(indexOfUid(model, m_inbox->getUid()).isValid());
    const QModelIndex elsewhere = indexOfUid(model, m_elsewhere->getUid());
    QVERIFY(elsewhere.isValid());
    // Finding the uid shows only that the category is listed somewhere; its parent shows that it
    // hangs under its own store's root.
    QCOMPARE(elsewhere.parent().data(Qt::EditRole).toString(), QStringLiteral("Second"));
}

// how: "ok" clicks the category and OK, "double click" double-clicks it,
// "close" clicks it and Close, "ok with nothing current" clicks only OK.
void TestZCatalogSelectDialog::choosing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("announced");
    // The flag says whether catalogSelected is expected. The dialog must close in all four cases,
    // so only the signal tells them apart.
    QTest::newRow("ok") << "ok" << true;
    QTest::newRow("double click") << "double click" << true;
    QTest::newRow("close") << "close" << false;
    QTest::newRow("ok with nothing current") << "ok with nothing current" << false;
}

void TestZCatalogSelectDialog::choosing()
{
    QFETCH(QString, how);
    QFETCH(bool, announced);
    ZCatalogSelectDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The spy has to exist before the first click, since it records only what is emitted after it
    // is connected.
    QSignalSpy selected(&dialog, &ZCatalogSelectDialog::catalogSelected);
    ZTreeView* tree = dialog.treeView();
    const QModelIndex target = indexOfUid(tree->model(), m_elsewhere->getUid());
    QVERIFY(target.isValid());
    // The position is taken after scrolling, because visualRect gives viewport coordinates that
    // move with the scroll offset. A point outside the viewport would make the clicks below miss
    // the row.
    tree->scrollTo(target);
    const QPoint at = tree->visualRect(target).center();
    QVERIFY(tree->viewport()->rect().contains(at));

    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("okButton"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("closeButton"));
    QVERIFY(ok && close);
    if (how == QLatin1String("ok")) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(ok, Qt::LeftButton);
    } else if (how == QLatin1String("double click")) {
        // As the window system delivers it: a click, then the double click.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    } else if (how == QLatin1String("close")) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(close, Qt::LeftButton);
    } else {
        // Clears whatever the tree may have made current by itself on being shown, so that OK
        // really meets an empty choice.
        tree->setCurrentIndex(QModelIndex());
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    QVERIFY(!dialog.isVisible());
    // The exact count matters for the double click, where a plain click comes first: the pair must
    // announce once, not twice.
    QCOMPARE(selected.count(), announced ? 1 : 0);
    if (announced) {
        auto* category = selected.first().first().value<ZNoteCategory*>();
        QVERIFY(category);
        QCOMPARE(category->getUid(), m_elsewhere->getUid());
        QCOMPARE(category->getStore(), m_second);
    }
}

void TestZCatalogSelectDialog::noStoreEmptyTree()
{
    closeAllStores();
    // init has set a default store, so the pointer is cleared by hand once the stores are closed.
    // The dialog is built only afterwards and so starts with neither. cleanup calls closeAllStores
    // again, this time with nothing open.
    ZNoteSession::getInstance()->defaultStore = nullptr;
    ZCatalogSelectDialog dialog;
    QCOMPARE(dialog.treeView()->model()->rowCount(), 0);
    QSignalSpy selected(&dialog, &ZCatalogSelectDialog::catalogSelected);
    dialog.show();
    // The slot is called directly, without a button: with nothing to choose it must still close
    // the dialog, and stay silent.
    dialog.onSelectOK();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(selected.count(), 0);
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(TestZCatalogSelectDialog)
#include "tst_zcatalogselectdialog.moc"
