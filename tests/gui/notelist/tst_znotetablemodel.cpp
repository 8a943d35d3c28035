/*
 * Tests a grid model that lays a flat list of notes out in rows and columns, together with the
 * filter proxy and the table view that sit on it. Each test creates its notes through a
 * FrameFixture, hands them to a fresh model and checks what comes back by index, role, flag or
 * mime data. Drops are checked twice where they move a note, in the model's own list and in the
 * fixture's store. One helper encodes id lists both for what the tests drop and for what they
 * expect a drag to carry, so both directions share one format.
 */
#include "framefixture.h"
#include "tolvartableview.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "zlogcapture.h"
#include "znotelistfilterproxymodel.h"
#include "znotetablemodel.h"
#include "znotetag.h"

#include <QDataStream>
#include <QHeaderView>
#include <QMimeData>
#include <QtTest>

class TestZNoteTableModel : public QObject
{
    Q_OBJECT

    static QByteArray payload(const QStringList& ids)
    {
        // The ids are written one by one with no count in front, whereas streaming the QStringList
        // itself would put its length first. A reader therefore goes on until the stream ends, and
        // an empty list gives zero bytes.
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The version is pinned so that the bytes do not follow the Qt the test is built with;
        // notePayload compares them byte for byte with what the model writes.
        stream.setVersion(QDataStream::Qt_4_8);
        for (const QString& id : ids)
            stream << id;
        return bytes;
    }
    static QMimeData* mime(const QString& format, const QStringList& ids)
    {
        // The caller owns the returned object. A drop only reads it, so the tests keep it in a
        // QScopedPointer.
        QMimeData* data = new QMimeData;
        data->setData(format, payload(ids));
        return data;
    }
    static QStringList names(const QList<ZNote*>& notes)
    {
        QStringList result;
        for (ZNote* note : notes)
            result.append(note->getName());
        return result;
    }

private slots:
    void cellMapping_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // The row count is rounded up: 7 notes in 3 columns give (7 + 3 - 1) / 3 = 3 rows, the
        // last with one note, and 9 notes fill 3 rows exactly. An empty list would come to 0 by
        // that formula, but the model is expected to show one row of empty cells.
        for (int notes : {0, 7, 9})
            for (int columns = 1; columns <= 3; ++columns)
                QTest::addRow("%d notes, %d columns", notes, columns)
                    << notes << columns << (notes == 0 ? 1 : (notes + columns - 1) / columns);
    }
    // Cells map row by row onto the list; cells past its end are empty and
    // only enabled; locks take dragging away but keep dropping.
    void cellMapping()
    {
        QFETCH(int, notes);
        QFETCH(int, columns);
        QFETCH(int, rows);
        FrameFixture f;
        QVERIFY(f.ok);
        QList<ZNote*> list;
        for (int i = 0; i < notes; ++i)
            list.append(f.note(1, QStringLiteral("n%1").arg(i), QStringLiteral("<p>%1</p>").arg(i), nullptr));
        ZNoteTableModel model;
        model.setColumnNum(uint(columns));
        model.setNoteList(list, false);
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(model.columnCount(), columns);
        // The invalid index stands for the root of the model, so without flags on it the space
        // beside the cells takes no drop.
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QModelIndex cell = model.index(r, c);
                // Counts along the rows: with 3 columns cell (2, 1) is 2 * 3 + 1 = 7, which is the
                // eighth note of nine but lies past the end of a list of seven.
                const int k = r * columns + c;
                if (k >= notes) {
                    QVERIFY(!model.data(cell, ZItemRole).isValid());
                    QVERIFY(!model.data(cell, ZUidRole).isValid());
                    // Compared as a whole and not bit by bit, so a stray selectable, drag or drop
                    // flag on an empty cell fails here. With no notes these are the only cells
                    // there are.
                    QCOMPARE(model.flags(cell), Qt::ItemIsEnabled);
                    continue;
                }
                ZNote* note = list.at(k);
                // Compares the address, so the model has to hand out the very note it was given
                // and not an equal copy.
                QCOMPARE(zExactPointer<ZNote>(model.data(cell, ZItemRole)), note);
                QCOMPARE(model.data(cell, ZUidRole).toString(), note->getUid());
                QCOMPARE(model.data(cell, ZNameRole).toString(), note->getName());
                // The note's text was made from its list index, so finding k in it ties the
                // content to this cell.
                QVERIFY(model.data(cell, ZNoteTableModel::ContentRole).toString().contains(QString::number(k)));
                QCOMPARE(model.data(cell, ZNoteTableModel::SeqRole).toInt(), note->getSeq());
                QCOMPARE(model.data(cell, ZNoteTableModel::PositionRole).toInt(), k);
                // The standard display role stays empty: the note's data is reached through the
                // roles checked above, and a plain text delegate has nothing to draw.
                QVERIFY(!model.data(cell, Qt::DisplayRole).isValid());
                QVERIFY(model.flags(cell) & Qt::ItemIsDragEnabled);
                QVERIFY(model.flags(cell) & Qt::ItemIsDropEnabled);
            }
        }
        // Without notes cell (0, 0) is an empty cell with neither drag nor drop, so the lock
        // checks below would not hold for it.
        if (notes == 0)
            return;
        model.setLockDnd(true);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled));
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDropEnabled);
        // The first lock is taken off again so that the next check proves that the second argument
        // of setNoteList locks the grid by itself.
        model.setLockDnd(false);
        model.setNoteList(list, true);
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled));
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDropEnabled);
    }

    void sorting_data()
    {
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("shown");
        // This order is neither the name order nor its reverse, so a sort that does nothing or
        // merely reverses cannot pass the name rows. Comparing character by character would also
        // fail them, as it puts "x10" before "x2".
        const QStringList loaded{QStringLiteral("x10"), QStringLiteral("a"), QStringLiteral("x2"), QStringLiteral("b")};
        // The last number is the order as in Qt::SortOrder, 0 for ascending and 1 for descending.
        // For role 137 the list as loaded counts as descending, so it is the ascending order that
        // turns it round.
        QTest::newRow("sequence ascending") << loaded << 137 << 0
            << QStringList{QStringLiteral("b"), QStringLiteral("x2"), QStringLiteral("a"), QStringLiteral("x10")};
        QTest::newRow("sequence descending") << loaded << 137 << 1 << loaded;
        QTest::newRow("name ascending") << loaded << 134 << 0
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("x2"), QStringLiteral("x10")};
        QTest::newRow("name descending") << loaded << 134 << 1
            << QStringList{QStringLiteral("x10"), QStringLiteral("x2"), QStringLiteral("b"), QStringLiteral("a")};
        QTest::newRow("one note") << QStringList{QStringLiteral("x")} << 134 << 1 << QStringList{QStringLiteral("x")};
        QTest::newRow("no note") << QStringList() << 134 << 0 << QStringList();
    }
    // Role 137 only reverses; other roles sort in natural order ("x2" before
    // "x10"); fewer than two notes are left alone.
    void sorting()
    {
        QFETCH(QStringList, loaded);
        QFETCH(int, role);
        QFETCH(int, order);
        QFETCH(QStringList, shown);
        FrameFixture f;
        QList<ZNote*> list;
        for (const QString& name : loaded)
            list.append(f.note(1, name, QString(), nullptr));
        ZNoteTableModel model;
        model.setNoteList(list, false);
        model.sortByRole(role, order);
        QCOMPARE(names(model.noteList()), shown);
        // Every sort starts again from the list as it was handed in.
        model.sortByRole(137, 1);
        QCOMPARE(names(model.noteList()), loaded);
    }

    void findMatchItem()
    {
        FrameFixture f;
        QList<ZNote*> list;
        for (int i = 0; i < 5; ++i)
            list.append(f.note(1, QStringLiteral("n%1").arg(i), QString(), nullptr));
        ZNoteTableModel model;
        model.setColumnNum(2);
        model.setNoteList(list, false);
        // With 2 columns list index 3 lies in row 3 / 2 = 1 and column 3 % 2 = 1. A search that
        // looks down the first column only, as the stock QAbstractItemModel::match does, would
        // miss it.
        const QModelIndexList hit = model.findMatchItem(ZUidRole, list.at(3)->getUid());
        QCOMPARE(hit.size(), 1);
        QCOMPARE(hit.first(), model.index(1, 1));
        // No hit gives an empty list, not a list with an invalid index in it.
        QVERIFY(model.findMatchItem(ZUidRole, QStringLiteral("none")).isEmpty());
    }

    // The note payload is the dragged uids; an empty cell among them leaves
    // the payload out.
    void notePayload()
    {
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QString(), nullptr);
        ZNote* b = f.note(1, QStringLiteral("b"), QString(), nullptr);
        ZNoteTableModel model;
        model.setColumnNum(3);
        model.setNoteList({a, b}, false);
        QCOMPARE(model.mimeTypes(), (QStringList{QStringLiteral("tolvarnote/note"), QStringLiteral("tolvarnote/tag")}));
        // The cells are passed in the order b, nothing, a. The invalid index is skipped, and the
        // uids keep the order of the indexes, not that of the list.
        QScopedPointer<QMimeData> data(model.mimeData({model.index(0, 1), QModelIndex(), model.index(0, 0)}));
        QCOMPARE(data->data(QStringLiteral("tolvarnote/note")), payload({b->getUid(), a->getUid()}));
        // Cell (0, 2) is a valid index but lies past the two notes. Unlike the invalid index above
        // it is not skipped: it drops the whole note payload, while a mime data object still comes
        // back.
        QScopedPointer<QMimeData> partial(model.mimeData({model.index(0, 0), model.index(0, 2)}));
        QVERIFY(!partial->hasFormat(QStringLiteral("tolvarnote/note")));
    }

    // A note dropped before its own cell moves before the target, after it
    // after; the two cells swap. Foreign, null and self drops are refused.
    void noteDrops()
    {
        FrameFixture f;
        ZNoteCategory* home = f.category(QStringLiteral("home"));
        for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")})
            QVERIFY(f.note(1, name, QString(), home));
        // Read back from the store so that the model starts from the store's own order; from here
        // on the notes are known by position and not by name.
        const QList<ZNote*> list = f.store->fetchNoteList(home);
        QCOMPARE(list.size(), 4);
        ZNoteTableModel model;
        model.setColumnNum(2);
        model.setNoteList(list, false);
        // Gives the signed distance from target to dragged note in the store as it is now: 1 or -1
        // means they are neighbours, and the sign tells on which side. Notes are matched by uid,
        // so a fetch need not return the same objects.
        auto storeOffset = [&](ZNote* dragged, ZNote* target) {
            const QList<ZNote*> now = f.store->fetchNoteList(home);
            int d = -1, t = -1;
            for (int i = 0; i < now.size(); ++i) {
                if (now.at(i)->getUid() == dragged->getUid()) d = i;
                if (now.at(i)->getUid() == target->getUid()) t = i;
            }
            return d - t;
        };
        ZNote* first = list.at(0);
        ZNote* third = list.at(2);
        QScopedPointer<QMimeData> drag(mime(QStringLiteral("tolvarnote/note"), {first->getUid()}));
        // Row and column are -1 and the target is the parent, the form in which Qt reports a drop
        // right onto an item. With 2 columns cell (1, 0) is position 2, the third note.
        QVERIFY(model.dropMimeData(drag.data(), Qt::MoveAction, -1, -1, model.index(1, 0)));
        const int after = storeOffset(first, third);
        // Only the distance is fixed here. The sign is kept in after, because the drop in the
        // other direction must give the opposite one.
        QCOMPARE(qAbs(after), 1);
        // The grid swaps the two cells where the store moves one note: first, second, third,
        // fourth becomes third, second, first, fourth.
        QCOMPARE(model.noteList().at(2), first);
        QCOMPARE(model.noteList().at(0), third);

        ZNote* second = list.at(1);
        ZNote* fourth = list.at(3);
        QScopedPointer<QMimeData> back(mime(QStringLiteral("tolvarnote/note"), {fourth->getUid()}));
        // This time the drag goes backwards, from position 3 to position 1, and leaves third,
        // fourth, first, second.
        QVERIFY(model.dropMimeData(back.data(), Qt::MoveAction, -1, -1, model.index(0, 1)));
        QCOMPARE(storeOffset(fourth, second), -after);
        QCOMPARE(model.noteList().at(1), fourth);
        QCOMPARE(model.noteList().at(3), second);

        ZLogCapture log;
        // QDataStream marks a null string differently from an empty one. This payload thus holds
        // one id that is null, while the next one holds no id at all; both must end in the same
        // warning.
        QScopedPointer<QMimeData> null(mime(QStringLiteral("tolvarnote/note"), {QString()}));
        QVERIFY(!model.dropMimeData(null.data(), Qt::MoveAction, -1, -1, model.index(0, 0)));
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no selectionModel ZNoteCategory")));
        // Cleared so that the next check needs a warning of its own and is not met by the one
        // before.
        log.clear();
        QScopedPointer<QMimeData> empty(new QMimeData);
        empty->setData(QStringLiteral("tolvarnote/note"), QByteArray());
        QVERIFY(!model.dropMimeData(empty.data(), Qt::MoveAction, -1, -1, model.index(0, 0)));
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no selectionModel ZNoteCategory")));
        // After the first swap the third note sits at position 0, so this drops it onto itself.
        QScopedPointer<QMimeData> self(mime(QStringLiteral("tolvarnote/note"), {third->getUid()}));
        QVERIFY(!model.dropMimeData(self.data(), Qt::MoveAction, -1, -1, model.index(0, 0)));
        QScopedPointer<QMimeData> unknown(mime(QStringLiteral("tolvarnote/note"), {QStringLiteral("nosuchnote")}));
        QVERIFY(!model.dropMimeData(unknown.data(), Qt::MoveAction, -1, -1, model.index(0, 0)));
        // The payload is the one accepted at the start, so only the invalid target can be the
        // reason for the refusal.
        QVERIFY(!model.dropMimeData(drag.data(), Qt::MoveAction, -1, -1, QModelIndex()));

        // A note of another store listed in the same grid stays where it is.
        FrameFixture other;
        ZNote* foreign = other.note(1, QStringLiteral("x"), QString(), nullptr);
        QList<ZNote*> mixed = model.noteList();
        mixed.append(foreign);
        model.setNoteList(mixed, false);
        QScopedPointer<QMimeData> away(mime(QStringLiteral("tolvarnote/note"), {foreign->getUid()}));
        QVERIFY(!model.dropMimeData(away.data(), Qt::MoveAction, -1, -1, model.index(0, 0)));
        QCOMPARE(model.noteList().last(), foreign);
        // The same payload and target that were just refused as a move get true here, so the
        // ignore action is answered without regard to the note's store.
        QVERIFY(model.dropMimeData(away.data(), Qt::IgnoreAction, -1, -1, model.index(0, 0)));
    }

    // A tag payload tags the note with every tag in it, in order; tags are
    // copied, never moved; an empty payload is refused with a WARN line.
    void tagDrops()
    {
        FrameFixture f;
        ZNote* note = f.note(1, QStringLiteral("n"), QString(), nullptr);
        QStringList ids;
        for (const QString& name : {QStringLiteral("leaf"), QStringLiteral("mid"), QStringLiteral("root")}) {
            ZNoteTag* tag = new ZNoteTag;
            tag->setName(name);
            tag->setStore(f.store);
            QVERIFY(f.store->insertTag(tag));
            ids.append(tag->getUid());
        }
        ZNoteTableModel model;
        // The grid is locked on purpose: the lock stops notes from being dragged out but must not
        // stop tags from being dropped in.
        model.setNoteList({note}, true);
        QScopedPointer<QMimeData> tags(mime(QStringLiteral("tolvarnote/tag"), ids));
        QVERIFY(!model.dropMimeData(tags.data(), Qt::MoveAction, -1, -1, model.index(0, 0)));
        // Checked before the copy, so that the tags found below can only come from the copy.
        QVERIFY(f.store->getNoteTagList(note).isEmpty());
        QVERIFY(model.dropMimeData(tags.data(), Qt::CopyAction, -1, -1, model.index(0, 0)));
        QStringList tagged;
        for (ZNoteTag* tag : f.store->getNoteTagList(note))
            tagged.append(tag->getName());
        // Sorted because the order in which the store lists a note's tags is not what is compared
        // here.
        tagged.sort();
        QCOMPARE(tagged, (QStringList{QStringLiteral("leaf"), QStringLiteral("mid"), QStringLiteral("root")}));

        ZLogCapture log;
        QScopedPointer<QMimeData> empty(new QMimeData);
        empty->setData(QStringLiteral("tolvarnote/tag"), QByteArray());
        QVERIFY(!model.dropMimeData(empty.data(), Qt::CopyAction, -1, -1, model.index(0, 0)));
        QVERIFY(log.has(ZLogging::WarnLevel, QStringLiteral("no valid ZNoteTag")));
        // The payload is well formed but names no tag in the store, and the next one carries
        // neither of the model's formats. Both are refused like the empty one.
        QScopedPointer<QMimeData> missing(mime(QStringLiteral("tolvarnote/tag"), {QStringLiteral("nosuchtag")}));
        QVERIFY(!model.dropMimeData(missing.data(), Qt::CopyAction, -1, -1, model.index(0, 0)));
        QScopedPointer<QMimeData> text(new QMimeData);
        text->setText(QStringLiteral("x"));
        QVERIFY(!model.dropMimeData(text.data(), Qt::CopyAction, -1, -1, model.index(0, 0)));
    }

    // The proxy walks the grid's rows by their first cell.
    void proxyFiltersRows()
    {
        FrameFixture f;
        QList<ZNote*> list;
        for (int i = 0; i < 4; ++i)
            list.append(f.note(1, QStringLiteral("n%1").arg(i), QString(), nullptr));
        ZNoteTableModel model;
        model.setColumnNum(2);
        model.setNoteList(list, false);
        ZNoteListFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterRole(ZNameRole);
        // The rows are (n0, n1) and (n2, n3). The pattern matches the first cell of the second
        // row, and n3 comes along with it although its own name does not match.
        proxy.setFilterRegularExpression(QRegularExpression(QStringLiteral("n2")));
        QCOMPARE(proxy.rowCount(), 1);
        QCOMPARE(zExactPointer<ZNote>(proxy.index(0, 1).data(ZItemRole)), list.at(3));
    }

    // A dragged cell shows a small label of its note under the pointer, not
    // the whole card, so that the category tree stays in sight.
    void dragPictureIsSmall_data()
    {
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("title");
        QTest::newRow("one note") << 1 << "Shopping";
        // 300 wide letters run far past the 280 allowed below, so the label has to limit its width
        // whatever the title.
        QTest::newRow("a long title") << 1 << QString(300, QLatin1Char('W'));
        QTest::newRow("three notes") << 3 << "Shopping";
    }
    void dragPictureIsSmall()
    {
        QFETCH(int, notes);
        QFETCH(QString, title);
        FrameFixture f;
        QVERIFY(f.ok);
        QList<ZNote*> list;
        for (int i = 0; i < notes; ++i)
            list.append(f.note(1, title, QStringLiteral("<p>%1</p>").arg(i), nullptr));
        ZNoteTableModel model;
        model.setColumnNum(3);
        model.setNoteList(list, false);
        TolvarTableView view;
        view.setModel(&model);
        // Cells of 380 by 275 are larger than the limits below both ways, so a picture of the
        // whole cell would fail.
        view.horizontalHeader()->setDefaultSectionSize(380);
        view.verticalHeader()->setDefaultSectionSize(275);
        QModelIndexList cells;
        for (int i = 0; i < notes; ++i)
            cells << model.index(0, i);
        const QPixmap picture = view.dragPicture(cells);
        QVERIFY(!picture.isNull());
        // The pixmap counts device pixels. Dividing by the ratio gives logical ones, so the limits
        // hold on a high-density screen too.
        const QSize size = picture.size() / picture.devicePixelRatio();
        QVERIFY2(size.width() <= 280 && size.height() <= 40,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        // The lower bounds catch a label that is not null but too small to be read.
        QVERIFY(size.width() >= 40 && size.height() >= 16);
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// below; without it the meta-object code would be missing at link time.
QTEST_MAIN(TestZNoteTableModel)
#include "tst_znotetablemodel.moc"
