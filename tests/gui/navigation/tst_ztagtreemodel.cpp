// The tag tree model: roles and display, the drag payload, the drop rules,
// inserting and removing tags.
#include "catalogfixture.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znotestoretestaccess.h"
#include "znotetag.h"
#include "ztagitem.h"
#include "ztagtreemodel.h"

#include <QDataStream>
#include <QMimeData>
#include <QSettings>
#include <QSqlQuery>
#include <QtTest>

using namespace CatalogFixture;

// Drives a tag tree model the way a view would and checks its answers against role data and the
// rows in the store's database. Each run gets two fresh stores; the first holds Work with Plans
// below it and Deep below Plans, and Home beside Work. The model reads sub-tags late and keeps
// what it read, so links made directly in the store need a rebuild before the tree can be expected
// to show them. Tests find their rows by uid or by path, act through the model, then look at the
// link table, the signal or the row count.
class TestZTagTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rolesAndDisplay_data();
    void rolesAndDisplay();
    void flagsByRow();
    void childrenFetchedOnce();
    void payload_data();
    void payload();
    void dropRules_data();
    void dropRules();
    void validDropLinksAndMoveUnlinks();
    void insertUnderStoreAndTag();
    void removeUnlinksOnly();

private:
    ZNoteTag* addTag(ZNoteStore* store, const QString& name, ZNoteTag* parent = nullptr);
    QModelIndex indexOf(ZNoteTag* tag);
    QModelIndex storeRow(ZNoteStore* store);
    void rebuild();
    int links(const QString& start, const QString& end);
    static QMimeData* payloadOf(const QStringList& uids);

    // Holds the stores of all runs until the test object goes; cleanup closes them after each run
    // but does not delete them.
    QTemporaryDir m_dir;
    ZNoteStore* m_store = nullptr;
    ZNoteStore* m_other = nullptr;
    ZNoteTag* m_work = nullptr;
    ZNoteTag* m_plans = nullptr;
    ZNoteTag* m_deep = nullptr;
    ZNoteTag* m_home = nullptr;
    ZTagTreeModel* m_model = nullptr;
    // Goes up once per init, so that store names never repeat in the shared directory: the first
    // run opens Tags1 and Other1, the second Tags2 and Other2.
    int m_count = 0;
};

void TestZTagTreeModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    initApp(m_dir);
}

void TestZTagTreeModel::cleanupTestCase() { closeAllStores(); }

// Qt Test calls this before every data row, not just every test function, so a row may rename Work
// or relink tags without touching the next one.
void TestZTagTreeModel::init()
{
    m_store = openNewStore(m_dir, QStringLiteral("Tags%1").arg(++m_count));
    m_other = openNewStore(m_dir, QStringLiteral("Other%1").arg(m_count));
    QVERIFY(m_store && m_other);
    m_work = addTag(m_store, QStringLiteral("Work"));
    m_plans = addTag(m_store, QStringLiteral("Plans"), m_work);
    m_deep = addTag(m_store, QStringLiteral("Deep"), m_plans);
    m_home = addTag(m_store, QStringLiteral("Home"));
    QVERIFY(m_work && m_plans && m_deep && m_home);
    // Made without a parent, so cleanup has to delete it.
    m_model = new ZTagTreeModel;
    rebuild();
}

void TestZTagTreeModel::cleanup()
{
    // The model goes before the stores are closed, because its rows refer to tags of those stores.
    delete m_model;
    m_model = nullptr;
    // Removes the whole Settings group, so the font replacement written by rolesAndDisplay does
    // not reach later tests.
    QSettings(ZAppSettings::settingsFilePath(), QSettings::IniFormat).remove(QStringLiteral("Settings"));
    closeAllStores();
}

// Inserts the tag first and links it second, since the link is made from the uids of both tags.
// Returns null when the store refuses either step; init checks its four tags for that.
ZNoteTag* TestZTagTreeModel::addTag(ZNoteStore* store, const QString& name, ZNoteTag* parent)
{
    auto* tag = new ZNoteTag;
    tag->setStore(store);
    tag->setName(name);
    if (!store->insertTag(tag))
        return nullptr;
    if (parent && !store->addSubTag(parent->getUid(), tag->getUid(), 0))
        return nullptr;
    return tag;
}

// Builds the tree anew from the stores. Indexes taken earlier should not be used afterwards; look
// the rows up again, as childrenFetchedOnce does with Work.
void TestZTagTreeModel::rebuild()
{
    m_model->initRoot();
    // There is one super tag for all stores, so it is emptied once ahead of the loop and not once
    // per store.
    ZNoteStore::getSuperTag()->clearChild();
    for (ZNoteStore* store : ZNoteSession::getInstance()->storeList)
        store->initTagTree();
    m_model->reload();
}

// Finds the top-level row whose tag belongs to the given store, or gives an invalid index if there
// is none.
QModelIndex TestZTagTreeModel::storeRow(ZNoteStore* store)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QModelIndex row = m_model->index(r, 0);
        if (m_model->itemOf(row)->getTag()->getStore() == store)
            return row;
    }
    return QModelIndex();
}

// Searches by uid, so it still finds a tag after a rename. A tag linked under two parents has
// several rows and only the first hit is returned; take a path of index() calls where the exact
// row matters.
QModelIndex TestZTagTreeModel::indexOf(ZNoteTag* tag)
{
    const QModelIndexList found = m_model->findMatchItemRecur(m_model->index(0, 0), ZUidRole, tag->getUid());
    return found.isEmpty() ? QModelIndex() : found.first();
}

// Counts the direct links from one tag to another, in m_store's database only. A failed query
// gives -1, so it cannot pass for "no link".
int TestZTagTreeModel::links(const QString& start, const QString& end)
{
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    q.prepare(QStringLiteral("SELECT count(*) FROM taggroup WHERE startUid = :s AND endUid = :e"));
    q.bindValue(QStringLiteral(":s"), start);
    q.bindValue(QStringLiteral(":e"), end);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Builds a drag payload by hand, so that dropRules can offer uids the model itself would not put
// there, such as an empty one. The uids follow each other with no count in front. The caller owns
// the result.
QMimeData* TestZTagTreeModel::payloadOf(const QStringList& uids)
{
    auto* data = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Fixes the stream format, which would otherwise follow the Qt version in use.
    stream.setVersion(QDataStream::Qt_4_8);
    for (const QString& uid : uids)
        stream << uid;
    data->setData(QStringLiteral("tolvarnote/tag"), bytes);
    return data;
}

// In the styles %1 marks the place of the name. An empty ownStyle means that the tag gets no style
// at all, while an empty storeStyle is really written to the store.
void TestZTagTreeModel::rolesAndDisplay_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ownStyle");
    QTest::addColumn<QString>("storeStyle");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("sortKey");

    QTest::newRow("store style around the name")
        << "Work" << "" << "<font color=red>%1</font>" << false << "<font color=red>Work</font>" << "Work";
    QTest::newRow("own style wins") << "Work" << "<b>%1</b>" << "<i>%1</i>" << false << "<b>Work</b>" << "Work";
    // The 3 is the note number the test gives to every row; only this row turns the counts on.
    QTest::newRow("count appended") << "Work" << "%1" << "" << true << "Work(3)" << "Work";
    // Escaping concerns the display text only: the sort key and the edit text keep the raw a<b>&.
    QTest::newRow("name is not markup") << "a<b>&" << "%1" << "" << false << "a&lt;b&gt;&amp;" << "a<b>&";
    // The test lists Sans A and Sans B as fonts to replace and C as the replacement.
    QTest::newRow("B only replaced")
        << "x" << "<font face=\"Sans B\">%1</font>" << "" << false << "<font face=\"C\">x</font>" << "x";
    // Both fonts are on the list, yet only one is replaced: Sans A becomes C and Sans B stays.
    QTest::newRow("A replaced, B kept") << "x" << "<font face=\"Sans A, Sans B\">%1</font>" << "" << false
                                        << "<font face=\"C, Sans B\">x</font>" << "x";
    // The first character reads "zhong", so the key is the single letter z, not the name.
    QTest::newRow("CJK sorts by pinyin initial") << QString::fromUtf8("中文") << "%1" << "" << false
                                                 << QString::fromUtf8("中文") << "z";
}

void TestZTagTreeModel::rolesAndDisplay()
{
    QFETCH(QString, name);
    QFETCH(QString, ownStyle);
    QFETCH(QString, storeStyle);
    QFETCH(bool, counts);
    QFETCH(QString, display);
    QFETCH(QString, sortKey);

    {
        // The inner block ends this object, whose destructor writes the values to the file, before
        // initRoot runs.
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/app.replacefontlist"), QStringList{"Sans A", "Sans B"});
        settings.setValue(QStringLiteral("Settings/app.replacefont"), QStringLiteral("C"));
    }
    m_model->initRoot();
    QVERIFY(m_store->setSetting(QStringLiteral("tag_display_style"), storeStyle));
    m_work->setName(name);
    m_work->setNoteNum(3);
    // Left unset in the first row, the one case where the store's style is expected to show.
    if (!ownStyle.isEmpty())
        m_work->setStyle(QStringLiteral("tag_display_style"), ownStyle);
    m_model->setShowNoteNum(counts);

    const QModelIndex index = indexOf(m_work);
    QVERIFY(index.isValid());
    QCOMPARE(index.data(Qt::DisplayRole).toString(), display);
    QCOMPARE(index.data(Qt::EditRole).toString(), name);
    QCOMPARE(index.data(ZNameRole).toString(), sortKey);
    QCOMPARE(index.data(ZUidRole).toString(), m_work->getUid());
    // The number is given by its role and the tool tip whether or not the display text shows it.
    QCOMPARE(index.data(ZNoteNumRole).toInt(), 3);
    QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("notes:3"));
    QCOMPARE(zExactPointer<ZTagItem>(index.data(ZItemRole))->getTag(), m_work);
    QVERIFY(!index.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(!index.data(Qt::UserRole).isValid());
    // Odd rows and even rows have their own background.
    QCOMPARE(index.data(Qt::BackgroundRole).value<QColor>(),
             QColor(index.row() % 2 ? QStringLiteral("#338811") : QStringLiteral("#668899")));
}

void TestZTagTreeModel::flagsByRow()
{
    const QModelIndex store = storeRow(m_store);
    const QModelIndex tag = indexOf(m_work);
    QCOMPARE(m_model->flags(store), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(m_model->flags(tag) & Qt::ItemIsDragEnabled);
    QVERIFY(m_model->flags(tag) & Qt::ItemIsEditable);
    QVERIFY(!(m_model->flags(tag) & Qt::ItemIsDropEnabled));
    // Despite its name, true is what lets tags accept drops; the drop tests need this call first.
    // Store rows refuse drops either way.
    m_model->setLockDnd(true);
    QVERIFY(m_model->flags(tag) & Qt::ItemIsDropEnabled);
    QVERIFY(!(m_model->flags(store) & Qt::ItemIsDropEnabled));
    QCOMPARE(m_model->flags(QModelIndex()), Qt::NoItemFlags);
    QCOMPARE(m_model->mimeTypes(), QStringList{"tolvarnote/tag"});
}

// A node reads its sub-tags from the store once; a sub-tag linked under two
// parents shows under both.
void TestZTagTreeModel::childrenFetchedOnce()
{
    QVERIFY(m_store->addSubTag(m_home->getUid(), m_deep->getUid(), 0));
    const QModelIndex work = indexOf(m_work);
    // This first count makes Work read its sub-tags, Plans alone, and the later count of 1 rests
    // on that reading.
    QCOMPARE(m_model->rowCount(work), 1);
    // A link made behind the model's back does not show until a rebuild.
    ZNoteTag* late = addTag(m_store, QStringLiteral("Late"), m_work);
    QVERIFY(late);
    QCOMPARE(m_model->rowCount(work), 1);
    rebuild();
    // Now Plans and Late.
    QCOMPARE(m_model->rowCount(indexOf(m_work)), 2);
    // A hit limit of -1 asks for all matches. Deep is expected twice: below Plans and directly
    // below Home.
    int shown = 0;
    for (const QModelIndex& hit :
         m_model->match(m_model->index(0, 0), ZUidRole, m_deep->getUid(), -1, Qt::MatchRecursive | Qt::MatchExactly))
        shown += hit.isValid();
    QCOMPARE(shown, 2);
}

void TestZTagTreeModel::payload_data()
{
    QTest::addColumn<bool>("ancestors");
    QTest::newRow("with ancestors") << true;
    QTest::newRow("uid alone") << false;
}

// With ancestors on, each dragged uid is followed by its parents up to the store's root tag. The
// root therefore comes twice, once after Work and once after Home.
void TestZTagTreeModel::payload()
{
    QFETCH(bool, ancestors);
    m_model->setAncestorFlag(ancestors);
    const QModelIndex deep = m_model->index(0, 0, m_model->index(0, 0, indexOf(m_work)));
    QCOMPARE(deep.data(ZUidRole).toString(), m_deep->getUid());
    QScopedPointer<QMimeData> data(m_model->mimeData({deep, indexOf(m_home)}));
    const QStringList uids = ZTagTreeModel::payloadUids(data.data());
    const QString root = m_store->getRootTag()->getUid();
    if (ancestors)
        QCOMPARE(uids, (QStringList{m_deep->getUid(), m_plans->getUid(), m_work->getUid(), root,
                                    m_home->getUid(), root}));
    else
        QCOMPARE(uids, (QStringList{m_deep->getUid(), m_home->getUid()}));
}

// Refused drops change nothing; the rest of a payload is never read.
void TestZTagTreeModel::dropRules_data()
{
    // Both words are keys that the test turns into tags; "store" stands for the store's row and an
    // empty dragged word for an empty uid.
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("taken");

    QTest::newRow("onto itself") << "work" << "work" << false;
    QTest::newRow("onto its child") << "work" << "plans" << false;
    // Deep lies two levels below Work, so the check has to go further than direct children.
    QTest::newRow("onto a descendant not yet shown") << "work" << "deep" << false;
    // The words "hidden link" in this row's name switch on extra setup in the test; renaming the
    // row would drop it. With Home linked to Plans and Plans to Deep, putting Home under Deep
    // would close a circle that the tree does not show.
    QTest::newRow("onto a descendant through a hidden link") << "home" << "deep" << false;
    QTest::newRow("onto its present parent") << "plans" << "work" << false;
    QTest::newRow("a tag of another store") << "other" << "home" << false;
    QTest::newRow("empty id") << "" << "home" << false;
    QTest::newRow("onto a store row") << "home" << "store" << false;
    QTest::newRow("a tag under another") << "home" << "work" << true;
}

void TestZTagTreeModel::dropRules()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, taken);

    ZNoteTag* otherTag = addTag(m_other, QStringLiteral("Foreign"));
    rebuild();
    // A link the tree does not show: Plans (and so Deep) below Home, made
    // after the tree read Home's children.
    if (QString(QTest::currentDataTag()).contains(QLatin1String("hidden link"))) {
        // More than a check: the count makes the model read Home's empty child list, so that the
        // link made next stays out of the tree.
        QCOMPARE(m_model->rowCount(indexOf(m_home)), 0);
        QVERIFY(m_store->addSubTag(m_home->getUid(), m_plans->getUid(), 0));
    }
    m_model->setLockDnd(true);
    const QMap<QString, ZNoteTag*> tags{{"work", m_work}, {"plans", m_plans}, {"deep", m_deep},
                                        {"home", m_home},  {"other", otherTag}};
    QModelIndex targetIndex;
    if (target == QLatin1String("store"))
        targetIndex = storeRow(m_store);
    else if (target == QLatin1String("deep"))
        targetIndex = m_model->index(0, 0, m_model->index(0, 0, indexOf(m_work)));
    else
        targetIndex = indexOf(tags.value(target));
    QVERIFY(targetIndex.isValid());
    const QString id = dragged.isEmpty() ? QString() : tags.value(dragged)->getUid();
    // Home follows as a second uid that is not to count. For Work dropped on itself, Home alone
    // would be a valid drop there, yet nothing may be taken.
    QScopedPointer<QMimeData> data(payloadOf({id, m_home->getUid()}));
    QSignalSpy dropped(m_model, &ZTagTreeModel::childDroped);
    // Counted before the drop, which also gets the target's sub-tags read. Home onto Work takes
    // the count from 1 to 2.
    const int rowsBefore = m_model->rowCount(targetIndex);

    // Asked before the real drop: once Home is under Work, the same question would meet the rule
    // against the present parent.
    QCOMPARE(m_model->canDropMimeData(data.data(), Qt::CopyAction, 0, 0, targetIndex), taken);
    QCOMPARE(m_model->dropMimeData(data.data(), Qt::CopyAction, 0, 0, targetIndex), taken);

    QCOMPARE(dropped.count(), taken ? 1 : 0);
    QCOMPARE(m_model->rowCount(targetIndex), rowsBefore + (taken ? 1 : 0));
    // An ignored action reports success even for drops refused above.
    QVERIFY(m_model->dropMimeData(data.data(), Qt::IgnoreAction, 0, 0, targetIndex));
}

// Plays both halves of a move. The drop only adds the new link, so Plans hangs under Work and Home
// until the source row is removed.
void TestZTagTreeModel::validDropLinksAndMoveUnlinks()
{
    m_model->setLockDnd(true);
    const QModelIndex plans = m_model->index(0, 0, indexOf(m_work));
    QScopedPointer<QMimeData> data(m_model->mimeData({plans}));
    const QModelIndex home = indexOf(m_home);
    // Row 3 is asked for although Home has no sub-tags; the model places the tag at row 0 all the
    // same.
    QVERIFY(m_model->dropMimeData(data.data(), Qt::MoveAction, 3, 0, home));
    QCOMPARE(links(m_home->getUid(), m_plans->getUid()), 1);
    // Put first under the tag dropped on.
    QCOMPARE(m_model->index(0, 0, home).data(ZUidRole).toString(), m_plans->getUid());

    // The view takes the source row out after a move: the old link goes.
    const QModelIndex work = indexOf(m_work);
    const QModelIndex source = m_model->index(0, 0, work);
    QCOMPARE(source.data(ZUidRole).toString(), m_plans->getUid());
    QVERIFY(m_model->removeRows(source.row(), 1, work));
    QCOMPARE(links(m_work->getUid(), m_plans->getUid()), 0);
    // Removing the row must cut only the link from the parent it was removed under.
    QCOMPARE(links(m_home->getUid(), m_plans->getUid()), 1);
    QCOMPARE(m_model->rowCount(work), 0);
}

void TestZTagTreeModel::insertUnderStoreAndTag()
{
    const QModelIndex store = storeRow(m_store);
    const int tops = m_model->rowCount(store);
    QVERIFY(m_model->insertRows(0, 1, store));
    QCOMPARE(m_model->rowCount(store), tops + 1);
    const QModelIndex made = m_model->index(0, 0, store);
    QCOMPARE(made.data(Qt::EditRole).toString(), QStringLiteral("New Tag"));
    ZNoteTag* top = zExactPointer<ZTagItem>(made.data(ZItemRole))->getTag();
    QCOMPARE(top->getStore(), m_store);
    // Under a store row the new tag becomes a top tag; under another tag, as below, it gets a link
    // to that parent.
    QVERIFY(m_store->fetchTopTags().contains(top));

    const QModelIndex work = indexOf(m_work);
    QVERIFY(m_model->insertRows(0, 1, work));
    ZNoteTag* sub = zExactPointer<ZTagItem>(m_model->index(0, 0, work).data(ZItemRole))->getTag();
    QCOMPARE(links(m_work->getUid(), sub->getUid()), 1);

    // Without a valid parent there is neither a store nor a tag to put the new one in.
    QVERIFY(!m_model->insertRows(0, 1, QModelIndex()));
    // Renaming and restyling save the tag.
    QVERIFY(m_model->setData(m_model->index(0, 0, work), QStringLiteral("Named"), Qt::EditRole));
    QVERIFY(m_model->setData(m_model->index(0, 0, work), QStringLiteral("<b>%1</b>"), ZDisplayStyleRole));
    QVERIFY(!m_model->setData(m_model->index(0, 0, work), QStringLiteral("x"), Qt::ToolTipRole));
    // Read from the database, so that changes held only in memory would not pass.
    QSqlQuery q(ZNoteStoreTestAccess::database(m_store));
    q.prepare(QStringLiteral("SELECT name, style FROM tag WHERE uid = :u"));
    q.bindValue(QStringLiteral(":u"), sub->getUid());
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Named"));
    QVERIFY(q.value(1).toString().contains(QStringLiteral("<b>%1</b>")));
}

// Removing a row takes away the link and leaves the tag itself in the store.
void TestZTagTreeModel::removeUnlinksOnly()
{
    const QModelIndex work = indexOf(m_work);
    const QModelIndex plans = m_model->index(0, 0, work);
    QVERIFY(m_model->removeRows(plans.row(), 1, work));
    QCOMPARE(links(m_work->getUid(), m_plans->getUid()), 0);
    QVERIFY(m_store->loadTag(m_plans->getUid()));
    // Work has no rows left, so row 7 is out of range and is refused.
    QVERIFY(!m_model->removeRows(7, 1, work));
    // After a rebuild it shows as a top-level tag of its store.
    rebuild();
    QCOMPARE(indexOf(m_plans).parent(), storeRow(m_store));
}

QTEST_MAIN(TestZTagTreeModel)
#include "tst_ztagtreemodel.moc"
