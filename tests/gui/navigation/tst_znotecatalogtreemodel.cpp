/*
 * Exercises the category tree model against real stores kept in a temporary directory, reading
 * results back through the model, the store objects and, for sort order, the database itself.
 * Around every data row, init() opens a new store holding Home, Work and Work's child Plans,
 * builds a model over it, and cleanup() tears both down. The model and the store share the same
 * category objects, so a change made on a category can be seen through its index. Categories added
 * behind the model's back need reload() before they are looked up. The drag tests build or fetch a
 * MIME payload and drop it on an index, and the last test covers a second, simpler model used on
 * the same store.
 */
#include "catalogfixture.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znotecatalogtreemodel.h"
#include "znotecatalogviewmodel.h"
#include "znotestoretestaccess.h"
#include "znotetablemodel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

using namespace CatalogFixture;

// QtTest finds the tests through the private slots. A slot with a matching _data slot runs once
// per row of that table, the others run once, and init() and cleanup() surround each run, so no
// test may count on categories or notes left by an earlier one.
class TestZNoteCatalogTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void topLevelAndLazyChildren();
    void displayText_data();
    void displayText();
    void roles();
    void flags_data();
    void flags();
    void setDataOnRootAndCategory();
    void insertRows();
    void removeRows_data();
    void removeRows();
    void dragPayload();
    void drops_data();
    void drops();
    void noteDrop();
    void failedWritesAreTold_data();
    void failedWritesAreTold();
    void gridNoteDrops_data();
    void gridNoteDrops();
    void chooserModel();

private:
    QModelIndex indexOf(ZNoteCategory* category);
    int seqOf(ZNoteCategory* category);

    // Lives as long as the test object, so the store files of all runs pile up here and need
    // distinct names; the directory is removed when the object is destroyed.
    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    // The category pointers come from m_store and are fetched anew by each init(). They are not to
    // be used after the stores have been closed.
    ZNoteCategory* m_root = nullptr;
    ZNoteCategory* m_work = nullptr;  // under the root, with a child
    ZNoteCategory* m_child = nullptr; // under Work
    ZNoteCategory* m_home = nullptr;  // under the root
    // Owned by the test and deleted in cleanup(). A test that deletes it early must set it to
    // null.
    ZNoteCatalogTreeModel* m_model = nullptr;
    // Raised by every init() and put into the store names, so that no two runs open the same file.
    // Tests that open a second store reuse the number behind another prefix, as in Store7 and
    // Far7.
    int m_count = 0;
};

void TestZNoteCatalogTreeModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    initApp(m_dir);
}

void TestZNoteCatalogTreeModel::cleanupTestCase() { closeAllStores(); }

void TestZNoteCatalogTreeModel::init()
{
    m_store = openNewStore(m_dir, QStringLiteral("Store%1").arg(++m_count));
    QVERIFY(m_store);
    m_root = m_store->getRootCategory();
    QVERIFY(m_root);
    // Home is added before Work, yet the tree sorts by descending sequence, so tests look rows up
    // by uid rather than relying on the order of creation.
    m_home = addCategory(m_store, m_root, QStringLiteral("Home"));
    m_work = addCategory(m_store, m_root, QStringLiteral("Work"));
    m_child = addCategory(m_store, m_work, QStringLiteral("Plans"));
    QVERIFY(m_home && m_work && m_child);
    m_model = new ZNoteCatalogTreeModel;
    m_model->initRoot();
    // The tester watches the model's signals and checks its structure after each change, reporting
    // an inconsistency as a test failure. It is created after initRoot() so that it starts on a
    // filled model, and as a child of the model it goes away with it.
    new QAbstractItemModelTester(m_model, QAbstractItemModelTester::FailureReportingMode::QtTest, m_model);
}

void TestZNoteCatalogTreeModel::cleanup()
{
    // The model goes first because its indexes lead to category objects that belong to the stores
    // closed below. Deleting null is harmless, which covers a test that has already deleted the
    // model.
    delete m_model;
    m_model = nullptr;
    closeAllStores();
    m_store = nullptr;
}

// Searches the tree by uid, starting at the first top-level row, and takes the first hit. The
// result is an invalid index if nothing matches, so a category the model does not know yet looks
// like the hidden root to calls that accept an invalid parent.
QModelIndex TestZNoteCatalogTreeModel::indexOf(ZNoteCategory* category)
{
    const QModelIndexList found = m_model->findMatchItemRecur(m_model->index(0, 0), ZUidRole, category->getUid());
    return found.isEmpty() ? QModelIndex() : found.first();
}

// Reads the sequence from the database rather than from the category object, so it shows what was
// written and not just what is held in memory. Returns -1 if the query fails or the uid has no
// row.
int TestZNoteCatalogTreeModel::seqOf(ZNoteCategory* category)
{
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    q.prepare(QStringLiteral("SELECT seq FROM category WHERE uid = :uid"));
    q.bindValue(QStringLiteral(":uid"), category->getUid());
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

void TestZNoteCatalogTreeModel::topLevelAndLazyChildren()
{
    QCOMPARE(m_model->rowCount(), 1);
    const QModelIndex root = m_model->index(0, 0);
    QCOMPARE(zExactPointer<ZNoteCategory>(root.data(ZItemRole)), m_root);
    QVERIFY(!m_model->parent(root).isValid());
    const QModelIndex work = indexOf(m_work);
    QVERIFY(work.isValid());
    QCOMPARE(m_model->parent(work), root);
    QCOMPARE(m_model->rowCount(work), 1);
    QCOMPARE(m_model->index(0, 0, work).data(Qt::EditRole).toString(), QStringLiteral("Plans"));
    QCOMPARE(indexOf(m_child).parent(), work);
    // A second store adds a second top-level row, found by the search too.
    ZNoteStore* other = openNewStore(m_dir, QStringLiteral("Other%1").arg(m_count));
    QVERIFY(other);
    ZNoteCategory* far = addCategory(other, other->getRootCategory(), QStringLiteral("Far"));
    // The model was filled in init(), before the second store was opened, so it has to be told to
    // read the list of stores again.
    m_model->reload();
    QCOMPARE(m_model->rowCount(), 2);
    QVERIFY(indexOf(far).isValid());
}

void TestZNoteCatalogTreeModel::displayText_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("notes");
    QTest::addColumn<bool>("showNum");
    QTest::addColumn<QStringList>("replaceList");
    QTest::addColumn<QString>("replaceBy");
    QTest::addColumn<QString>("expected");

    // The count is appended to the name before the name goes into the style's %1, and a count of
    // zero is still shown: Work with 0 notes gives Work(0), and only showNum switches the brackets
    // off.
    QTest::newRow("count") << "%1" << 3 << true << QStringList() << "" << "Work(3)";
    QTest::newRow("zero count") << "%1" << 0 << true << QStringList() << "" << "Work(0)";
    QTest::newRow("no count") << "%1" << 3 << false << QStringList() << "" << "Work";
    // Of the families Alpha and Beta only the first is exchanged for Gamma, so "Alpha Beta"
    // becomes "Gamma Beta". In the next row the family stands at the very start of the style, at
    // index 0, and is left as it is.
    QTest::newRow("first family replaced only")
        << "<font style='FONT-FAMILY:Alpha Beta;'>%1</font>" << 0 << false << QStringList{"Alpha", "Beta"}
        << "Gamma" << "<font style='FONT-FAMILY:Gamma Beta;'>Work</font>";
    QTest::newRow("family at position 0 untouched")
        << "Alpha%1" << 0 << false << QStringList{"Alpha"} << "Gamma" << "AlphaWork";
}

void TestZNoteCatalogTreeModel::displayText()
{
    QFETCH(QString, style);
    QFETCH(int, notes);
    QFETCH(bool, showNum);
    QFETCH(QStringList, replaceList);
    QFETCH(QString, replaceBy);
    QFETCH(QString, expected);

    {
        // The inner block destroys the QSettings object, which writes its pending values to the
        // file, before updateReplaceFont() is called. Both keys are set in each row, so nothing
        // carries over from the row before.
        QSettings ini(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Settings/app.replacefontlist"), replaceList);
        ini.setValue(QStringLiteral("Settings/app.replacefont"), replaceBy);
    }
    m_model->updateReplaceFont();
    m_model->setShowNoteNum(showNum);
    // The store-wide style differs from the category's own on purpose: no expected text contains
    // the italic tag, so the category's style has to win over the store's.
    QVERIFY(m_store->setSetting(QStringLiteral("category_display_style"), QStringLiteral("<i>%1</i>")));
    m_work->setStyle(QStringLiteral("category_display_style"), style);
    // Sets the count on the object only; no notes are added to the store. The model shows this
    // number as it stands.
    m_work->setNoteNum(notes);
    QCOMPARE(indexOf(m_work).data(Qt::DisplayRole).toString(), expected);
}

void TestZNoteCatalogTreeModel::roles()
{
    m_model->setShowNoteNum(true);
    m_work->setStyle(QStringLiteral("category_display_style"), QStringLiteral("%1"));
    m_work->setName(QStringLiteral("<b>x</b>"));
    m_work->setNoteNum(2);
    const QModelIndex work = indexOf(m_work);
    // Names are escaped into rich text; the edit role is the plain name.
    QCOMPARE(work.data(Qt::DisplayRole).toString(), QStringLiteral("&lt;b&gt;x&lt;/b&gt;(2)"));
    QCOMPARE(work.data(Qt::EditRole).toString(), QStringLiteral("<b>x</b>"));
    // One child because Work holds Plans, two notes because of the count set above.
    QCOMPARE(work.data(Qt::ToolTipRole).toString(), QStringLiteral("childs:1\r\nnotes:2"));
    QCOMPARE(work.data(ZUidRole).toString(), m_work->getUid());
    QVERIFY(zHoldsExactPointer<ZNoteCategory>(work.data(ZItemRole)));
    QVERIFY(!work.data(Qt::UserRole).isValid());
    QVERIFY(!m_model->headerData(0, Qt::Horizontal).isValid());
    // Background by row within the parent.
    const QModelIndex root = m_model->index(0, 0);
    // Rows 0, 2, 4 have one colour and rows 1, 3, 5 the other. The colour depends on the row
    // within the parent, so moving a category can change it.
    for (int r = 0; r < m_model->rowCount(root); ++r) {
        const QString colour = m_model->index(r, 0, root).data(Qt::BackgroundRole).value<QColor>().name();
        QCOMPARE(colour, QString(r % 2 == 1 ? "#338811" : "#668899"));
    }
    // Root rows carry a 22x22 icon with a mark; ordinary rows their own icon.
    const QIcon rootIcon = root.data(Qt::DecorationRole).value<QIcon>();
    QVERIFY(!rootIcon.isNull());
    // QIcon returns a size no larger than the one asked for, so asking for 64x64 and getting 22x22
    // shows that the icon holds nothing bigger.
    QCOMPARE(rootIcon.actualSize(QSize(64, 64)), QSize(22, 22));
}

void TestZNoteCatalogTreeModel::flags_data()
{
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<int>("expected");
    // The numbers are sums of Qt::ItemFlag values: selectable 1, editable 2, drag 4, drop 8,
    // enabled 32. A root gives 1+2+8+32 = 43, as it can be dropped on but not dragged; a category
    // adds drag and gives 47. Locking takes away drag and drop and leaves 1+2+32 = 35 for both, so
    // renaming still works in a locked tree.
    QTest::newRow("root") << true << false << 43;
    QTest::newRow("category") << false << false << 47;
    QTest::newRow("root locked") << true << true << 35;
    QTest::newRow("category locked") << false << true << 35;
}

void TestZNoteCatalogTreeModel::flags()
{
    QFETCH(bool, root);
    QFETCH(bool, lock);
    QFETCH(int, expected);
    m_model->setLockDnd(lock);
    const QModelIndex index = root ? m_model->index(0, 0) : indexOf(m_work);
    QCOMPARE(int(m_model->flags(index)), expected);
    QCOMPARE(int(m_model->flags(QModelIndex())), 0);
}

void TestZNoteCatalogTreeModel::setDataOnRootAndCategory()
{
    QSignalSpy changed(m_model, &QAbstractItemModel::dataChanged);
    const QModelIndex root = m_model->index(0, 0);
    const QString rootRowName = m_root->getName();
    // A store root keeps its name and style as the store settings root_name and root_style, while
    // an ordinary category keeps them in its own record. That is why the checks below read
    // settings for the root but load the category again for Work.
    QVERIFY(m_model->setData(root, QStringLiteral("My Store"), Qt::EditRole));
    QCOMPARE(m_store->getSetting(QStringLiteral("root_name")), QStringLiteral("My Store"));
    QCOMPARE(m_root->getName(), QStringLiteral("My Store"));
    const QString style = QStringLiteral("<font style='COLOR:#ff0000;'>%1</font>");
    QVERIFY(m_model->setData(root, style, ZDisplayStyleRole));
    QCOMPARE(m_store->getSetting(QStringLiteral("root_style")), style);
    QCOMPARE(changed.count(), 2);

    const QModelIndex work = indexOf(m_work);
    QVERIFY(m_model->setData(work, style, ZDisplayStyleRole));
    QVERIFY(m_model->setData(work, QStringLiteral("Office"), Qt::EditRole));
    ZNoteCategory* reread = m_store->loadCategory(m_work->getUid(), true);
    QCOMPARE(reread->getName(), QStringLiteral("Office"));
    QCOMPARE(reread->getStyle(QStringLiteral("category_display_style")), style);
    QVERIFY(!m_model->setData(work, QStringLiteral("x"), Qt::ToolTipRole));
    // Two accepted edits on the root and two on Work make four signals. The refused tool tip role
    // must not add a fifth.
    QCOMPARE(changed.count(), 4);
    Q_UNUSED(rootRowName);
}

void TestZNoteCatalogTreeModel::insertRows()
{
    const QModelIndex work = indexOf(m_work);
    QSignalSpy inserted(m_model, &QAbstractItemModel::rowsInserted);
    QVERIFY(m_model->insertRows(0, 1, work));
    QCOMPARE(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row. Both are 0 here, so the
    // new category stands before Plans, which moves to row 1.
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    QCOMPARE(inserted.first().at(2).toInt(), 0);
    QCOMPARE(m_model->rowCount(work), 2);
    const QModelIndex added = m_model->index(0, 0, work);
    QCOMPARE(added.data(Qt::EditRole).toString(), QStringLiteral("New category"));
    ZNoteCategory* created = zExactPointer<ZNoteCategory>(added.data(ZItemRole));
    QCOMPARE(created->getParentUid(), m_work->getUid());
    QVERIFY(m_store->loadCategory(created->getUid(), true));

    // Nothing below a virtual category, nothing without a parent row.
    ZNoteCategory* virtualCategory = addCategory(m_store, m_root, QStringLiteral("V"), ZCATEGORY_VIRTUAL);
    m_model->reload();
    // Cleared after reload(), so that the final count covers the two refused inserts alone.
    inserted.clear();
    QVERIFY(!m_model->insertRows(0, 1, indexOf(virtualCategory)));
    QVERIFY(!m_model->insertRows(0, 1, QModelIndex()));
    QCOMPARE(inserted.count(), 0);
}

void TestZNoteCatalogTreeModel::removeRows_data()
{
    // "removed" is the result of removeRows() and also says whether the entry leaves its parent's
    // child list. "rowKept" is about the category's record in the store, not the tree row:
    // removing a link copy takes away the entry but keeps the record.
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("withNote");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("rowKept");
    QTest::newRow("empty category") << 0 << false << true << false;
    QTest::newRow("category with a note refused") << 0 << true << false << true;
    QTest::newRow("link copy: relation only") << 4 << false << true << true;
    // Not a pure link copy, so it goes to the store as a category; the store
    // never deletes a category that carries the link bit.
    QTest::newRow("flag 5: handed to the store as a category") << 5 << false << false << true;
}

void TestZNoteCatalogTreeModel::removeRows()
{
    QFETCH(int, flag);
    QFETCH(bool, withNote);
    QFETCH(bool, removed);
    QFETCH(bool, rowKept);

    // For the link case the original is created with flag 0; the copy made below gets flag 4 from
    // addOneVirtualLink().
    ZNoteCategory* victim = addCategory(m_store, m_root, QStringLiteral("Victim"), flag == 4 ? 0 : flag);
    QVERIFY(victim);
    if (withNote)
        QVERIFY(addNote(m_store, victim, QStringLiteral("keeps it")));
    ZNoteCategory* parentCategory = m_root;
    ZNoteCategory* row = victim;
    if (flag == 4) {
        // A link copy of Victim under a virtual category.
        ZNoteCategory* holder = addCategory(m_store, m_root, QStringLiteral("Holder"), ZCATEGORY_VIRTUAL);
        m_model->reload();
        auto* copy = new ZNoteCategory;
        *copy = *victim;
        // The copy itself goes into the holder's child list, so the same pointer serves to find
        // its position there later. It shares its uid with the original, which is why the row is
        // found by pointer and not through indexOf().
        QVERIFY(m_model->addOneVirtualLink(indexOf(holder), copy));
        QCOMPARE(copy->getFlag(), 4);
        parentCategory = holder;
        row = copy;
    }
    m_model->reload();
    const QModelIndex parentIndex = indexOf(parentCategory);
    const int at = parentCategory->getChildList().indexOf(row);
    QVERIFY(at >= 0);
    QCOMPARE(m_model->removeRows(at, 1, parentIndex), removed);
    QCOMPARE(parentCategory->getChildList().contains(row), !removed);
    // The category row itself stays unless it was deleted.
    QCOMPARE(m_store->loadCategory(victim->getUid(), true) != nullptr, rowKept);
}

void TestZNoteCatalogTreeModel::dragPayload()
{
    // The uids are expected in the order of this index list.
    const QModelIndexList indexes{indexOf(m_work), indexOf(m_home)};
    QScopedPointer<QMimeData> data(m_model->mimeData(indexes));
    QCOMPARE(m_model->mimeTypes(), (QStringList{"tolvarnote/category", "tolvarnote/note"}));
    const QByteArray bytes = data->data(QStringLiteral("tolvarnote/category"));
    // Two QStrings: a 32-bit big-endian byte length, then UTF-16 code units.
    QByteArray expected;
    // The bytes are put together by hand instead of with QDataStream, which pins the format
    // itself. A uid of 3 characters would give the length 6, written as 00 00 00 06, followed by 3
    // pairs of bytes with the high byte first.
    for (ZNoteCategory* c : {m_work, m_home}) {
        const QString uid = c->getUid();
        const quint32 len = quint32(uid.size() * 2);
        expected.append(char(len >> 24)).append(char(len >> 16)).append(char(len >> 8)).append(char(len));
        for (QChar ch : uid)
            expected.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xff));
    }
    QCOMPARE(bytes, expected);
    QCOMPARE(m_model->supportedDropActions(), Qt::DropActions(Qt::CopyAction));
}

void TestZNoteCatalogTreeModel::drops_data()
{
    // The refused rows cover drops that would make a category its own ancestor, and drops on a
    // store root, which has no parent to place the category under.
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("onto itself") << "work" << "work" << false;
    QTest::newRow("onto its descendant") << "work" << "child" << false;
    QTest::newRow("onto a store root") << "home" << "root" << false;
    QTest::newRow("before a sibling") << "home" << "work" << true;
    QTest::newRow("into another parent") << "home" << "child" << true;
}

void TestZNoteCatalogTreeModel::drops()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    const QHash<QString, ZNoteCategory*> named{
        {"work", m_work}, {"child", m_child}, {"home", m_home}, {"root", m_root}};
    ZNoteCategory* from = named.value(dragged);
    ZNoteCategory* to = named.value(target);
    // Taken before the drop, because making room may renumber the target. Its sequence may rise
    // but must not fall.
    const int targetSeq = seqOf(to);
    const QString targetParent = to->getParentUid();

    QScopedPointer<QMimeData> data(m_model->mimeData({indexOf(from)}));
    const QModelIndex targetIndex = indexOf(to);
    // Row and column -1 mean a drop on the item itself rather than between two rows.
    // canDropMimeData() and dropMimeData() must agree, or the view would offer a drop that then
    // does nothing, or the reverse.
    QCOMPARE(m_model->canDropMimeData(data.data(), Qt::CopyAction, -1, -1, targetIndex), accepted);
    QSignalSpy dropped(m_model, &ZNoteCatalogTreeModel::childDroped);
    QCOMPARE(m_model->dropMimeData(data.data(), Qt::CopyAction, -1, -1, targetIndex), accepted);
    if (!accepted) {
        QCOMPARE(dropped.count(), 0);
        return;
    }
    QVERIFY(dropped.count() >= 1);
    // The dragged category takes the target's parent and now sorts directly
    // before it (sequences descend in the tree).
    ZNoteCategory* reread = m_store->loadCategory(from->getUid(), true);
    QCOMPARE(reread->getParentUid(), targetParent);
    // If the target ends up with sequence 7, the dragged category must have 8. Higher sequences
    // come first, so it is listed right above the target.
    QCOMPARE(seqOf(from), seqOf(to) + 1);
    QVERIFY(seqOf(to) >= targetSeq);
    ZNoteCategory* parentCategory = m_store->loadCategory(targetParent, false);
    const QList<ZNoteCategory*> order = parentCategory->getChildList();
    QCOMPARE(order.indexOf(reread) + 1, order.indexOf(to));
    // Every row the view may hold is still consistent (the tester checks).
    QCOMPARE(m_model->rowCount(indexOf(parentCategory)), order.size());
}

void TestZNoteCatalogTreeModel::noteDrop()
{
    ZNote* note = addNote(m_store, m_home, QStringLiteral("moving"));
    QVERIFY(note);
    QMimeData data;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The note's uid travels in the same format that carries category uids, so the model has to
    // find out which of the two a uid belongs to.
    out << note->getUid();
    data.setData(QStringLiteral("tolvarnote/category"), bytes);
    // A note may drop on a store root.
    QVERIFY(m_model->dropMimeData(&data, Qt::CopyAction, -1, -1, m_model->index(0, 0)));
    QCOMPARE(note->getCategoryId(), m_root->getUid());
    QMimeData other;
    other.setData(QStringLiteral("text/plain"), "x");
    QVERIFY(!m_model->dropMimeData(&other, Qt::CopyAction, -1, -1, indexOf(m_work)));
    // An ignored drop counts as handled even when its format is unknown, while the same data with
    // a copy action is refused just above.
    QVERIFY(m_model->dropMimeData(&other, Qt::IgnoreAction, -1, -1, indexOf(m_work)));
}

// A write the store refuses is told to the user, and the tree shows what the
// store still holds: a rename reverts, a dropped category or note stays where
// it was.
void TestZNoteCatalogTreeModel::failedWritesAreTold_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("action");
    QTest::newRow("rename a category") << "category" << "rename";
    QTest::newRow("style a category") << "category" << "style";
    QTest::newRow("rename the store root") << "setting" << "rename root";
    QTest::newRow("drop a category") << "category" << "drop category";
    QTest::newRow("drop a note") << "note" << "drop note";
}

void TestZNoteCatalogTreeModel::failedWritesAreTold()
{
    QFETCH(QString, table);
    QFETCH(QString, action);
    ZNote* note = addNote(m_store, m_home, QStringLiteral("staying"));
    QVERIFY(note);
    // These values are recorded before the refused write, so that the checks compare against the
    // state the store held rather than against fixed text.
    const QString rootName = m_root->getName();
    const QString workStyles = m_work->getStyleValues();
    const QString homeParent = m_home->getParentUid();
    const int homeSeq = seqOf(m_home);
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    // The trigger aborts each UPDATE on the chosen table, while reading still works, so the checks
    // can go on querying the store. It exists only in this run's store file and needs no removal.
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER test_fail BEFORE UPDATE ON [%1] "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(table)));
    // Has to exist before the write is tried, as it collects the warnings that the checks at the
    // end count.
    Dialogs dialogs;

    if (action == QLatin1String("rename")) {
        QVERIFY(!m_model->setData(indexOf(m_work), QStringLiteral("Office"), Qt::EditRole));
        QCOMPARE(indexOf(m_work).data(Qt::EditRole).toString(), QStringLiteral("Work"));
        QCOMPARE(m_work->getName(), QStringLiteral("Work"));
    } else if (action == QLatin1String("style")) {
        QVERIFY(!m_model->setData(indexOf(m_work), QStringLiteral("<b>%1</b>"), ZDisplayStyleRole));
        QCOMPARE(m_work->getStyleValues(), workStyles);
    } else if (action == QLatin1String("rename root")) {
        QVERIFY(!m_model->setData(m_model->index(0, 0), QStringLiteral("My Store"), Qt::EditRole));
        QCOMPARE(m_root->getName(), rootName);
        QCOMPARE(m_store->getSetting(QStringLiteral("root_name")), rootName);
    } else if (action == QLatin1String("drop category")) {
        QScopedPointer<QMimeData> data(m_model->mimeData({indexOf(m_home)}));
        QVERIFY(!m_model->dropMimeData(data.data(), Qt::CopyAction, -1, -1, indexOf(m_child)));
        // Parent and sequence are checked apart, since a drop changes both and a move that was
        // only half undone would show in just one of them.
        QCOMPARE(m_store->loadCategory(m_home->getUid(), true)->getParentUid(), homeParent);
        QCOMPARE(seqOf(m_home), homeSeq);
        QCOMPARE(indexOf(m_home).parent(), m_model->index(0, 0));
    } else {
        QMimeData data;
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << note->getUid();
        data.setData(QStringLiteral("tolvarnote/category"), bytes);
        QVERIFY(!m_model->dropMimeData(&data, Qt::CopyAction, -1, -1, indexOf(m_work)));
        QCOMPARE(note->getCategoryId(), m_home->getUid());
        // The note object and the store's own list must agree: the note still names Home, and Home
        // still lists it.
        QCOMPARE(m_store->fetchNoteList(m_home).size(), 1);
    }
    // Exactly one warning is expected, so a refused write must be neither silent nor reported
    // twice.
    QCOMPARE(dialogs.warnings.size(), 1);
    QVERIFY2(!dialogs.warnings.first().isEmpty(), "the user is told what did not happen");
}

// A note dragged from the note grid moves into a category of its own store,
// and is there once the store is opened again.
void TestZNoteCatalogTreeModel::gridNoteDrops_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("accepted");
    // The last two rows aim at Work, like the first one, and differ in a single condition, so
    // their refusal can only come from the tree lock or from the move action.
    QTest::newRow("into another category") << "work" << int(Qt::CopyAction) << false << true;
    QTest::newRow("into a sub-category") << "child" << int(Qt::CopyAction) << false << true;
    QTest::newRow("onto the store root") << "root" << int(Qt::CopyAction) << false << true;
    QTest::newRow("its own category") << "home" << int(Qt::CopyAction) << false << false;
    QTest::newRow("a locked category") << "locked" << int(Qt::CopyAction) << false << false;
    QTest::newRow("a virtual category") << "virtual" << int(Qt::CopyAction) << false << false;
    QTest::newRow("the trash") << "trash" << int(Qt::CopyAction) << false << false;
    QTest::newRow("a category of another store") << "far" << int(Qt::CopyAction) << false << false;
    QTest::newRow("tree locked") << "work" << int(Qt::CopyAction) << true << false;
    QTest::newRow("as a move") << "work" << int(Qt::MoveAction) << false << false;
}

void TestZNoteCatalogTreeModel::gridNoteDrops()
{
    QFETCH(QString, target);
    QFETCH(int, action);
    QFETCH(bool, locked);
    QFETCH(bool, accepted);
    ZNoteStore* other = openNewStore(m_dir, QStringLiteral("Far%1").arg(m_count));
    QVERIFY(other);
    // All targets are created in every row, whichever one is used, so the tree has the same shape
    // throughout. reload() must follow, or indexOf() would not find the new ones.
    const QHash<QString, ZNoteCategory*> named{
        {"work", m_work},
        {"child", m_child},
        {"root", m_root},
        {"home", m_home},
        {"locked", addCategory(m_store, m_root, QStringLiteral("Private"), ZCATEGORY_LOCKED)},
        {"virtual", addCategory(m_store, m_root, QStringLiteral("Shortcuts"), ZCATEGORY_VIRTUAL)},
        {"trash", m_store->getTrashCategory()},
        {"far", addCategory(other, other->getRootCategory(), QStringLiteral("Far"))}};
    ZNoteCategory* to = named.value(target);
    QVERIFY(to);
    m_model->reload();
    ZNote* note = addNote(m_store, m_home, QStringLiteral("moving"));
    QVERIFY(note);
    // Copied as text because the note is looked up again after its store has been closed, when the
    // old object can no longer be relied on.
    const QString uid = note->getUid();

    // The payload the grid writes for a dragged cell.
    ZNoteTableModel grid;
    // The payload comes from the grid model's own mimeData(), so a change to its format that the
    // tree cannot read fails here.
    grid.setNoteList({note}, false);
    QScopedPointer<QMimeData> data(grid.mimeData({grid.index(0, 0)}));
    QVERIFY(m_model->mimeTypes().contains(QStringLiteral("tolvarnote/note")));
    m_model->setLockDnd(locked);
    const QModelIndex targetIndex = indexOf(to);
    QVERIFY(targetIndex.isValid());
    const auto dropAction = Qt::DropAction(action);
    QCOMPARE(m_model->canDropMimeData(data.data(), dropAction, -1, -1, targetIndex), accepted);
    QCOMPARE(m_model->dropMimeData(data.data(), dropAction, -1, -1, targetIndex), accepted);
    // A refused drop leaves the note in Home. The uid is worked out now, while the category
    // objects are still there to ask.
    const QString expected = accepted ? to->getUid() : m_home->getUid();
    QCOMPARE(note->getCategoryId(), expected);

    // Opened again: the row says the same.
    const QString file = m_store->getStoreFileFullName();
    // The model has to go before the stores it shows. Setting the pointer to null keeps cleanup()
    // from deleting it a second time.
    delete m_model;
    m_model = nullptr;
    closeAllStores();
    m_store = ZNoteSession::getInstance()->loadStore(file);
    // loadDb() must succeed on the reopened store before the note is asked for. Reading the note
    // from the file shows that the move was saved and not merely made in memory.
    QVERIFY(m_store && m_store->loadDb());
    ZNote* reread = m_store->loadNote(uid);
    QVERIFY(reread);
    QCOMPARE(reread->getCategoryId(), expected);
}

void TestZNoteCatalogTreeModel::chooserModel()
{
    ZNoteCatalogViewModel chooser;
    chooser.setNoteStore(m_store);
    // Declared after the chooser, so it is destroyed before the model it watches.
    QAbstractItemModelTester tester(&chooser, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(chooser.headerData(0, Qt::Horizontal).toString(), QStringLiteral("root"));
    const QModelIndex root = chooser.index(0, 0);
    QCOMPARE(zExactPointer<ZNoteCategory>(root.data(ZItemRole)), m_root);
    // 47 includes dragging, unlike the 43 that the main tree gives for a root. This model also
    // shows no note count and returns nothing for ZUidRole, so a search by uid like indexOf()
    // would find no match in it.
    QCOMPARE(int(chooser.flags(root)), 47);
    QVERIFY(!root.data(Qt::DisplayRole).toString().contains(QLatin1Char('(')));
    QVERIFY(!root.data(ZUidRole).isValid());
}

// Supplies main() with the application object and runs the slots. The moc output is included below
// because a Q_OBJECT class declared in a source file has no header for it to be built from.
QTEST_MAIN(TestZNoteCatalogTreeModel)
#include "tst_znotecatalogtreemodel.moc"
