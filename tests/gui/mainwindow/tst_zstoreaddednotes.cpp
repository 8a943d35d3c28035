// A note the store adds by itself (a conflicting copy two note windows
// leave, an import's note, a note a script adds) leaves the list the user
// chose where it is and takes no keys: it joins that list only where it
// belongs there, and no cell opens on it.
#include "editorkeysfixture.h"
#include "znotesearchbox.h"

using namespace EditorKeysFixture;
using namespace StoresFixture;

class TestZStoreAddedNotes : public EditorKeysFixture::Case
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void storeAddedNoteLeavesListAndKeys_data();
    void storeAddedNoteLeavesListAndKeys();
};

void TestZStoreAddedNotes::storeAddedNoteLeavesListAndKeys_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("road");
    for (const char* shown : {"category's list", "tag's list", "day's list", "search results"}) {
        for (const char* road : {"conflicting copy", "import", "script's note"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(shown), QLatin1String(road))))
                << QString::fromLatin1(shown) << QString::fromLatin1(road);
        }
    }
}

// The list the user chose (Travel's, the list of a tag "Mountain lake
// weekend" carries, the day's notes, Travel's notes searched for
// "Mountain"), no editor open in the grid. Then the store adds a note the
// user did not make: the conflicting copy two note windows on the lake note
// leave, an import's note, a note a script adds. The list shown stays the
// one chosen; the note joins it only where it belongs (Travel's list, and
// its search results when it matches); no cell opens on it, and what is
// typed next in the list goes into no note.
void TestZStoreAddedNotes::storeAddedNoteLeavesListAndKeys()
{
    QFETCH(QString, shown);
    QFETCH(QString, road);
    ZNoteStore* store = openStore(QStringLiteral("added"));
    QVERIFY(store);
    ZNoteCategory* travel = nullptr;
    ZNoteCategory* ideas = nullptr;
    QVERIFY(browseTravel(store, &travel, &ideas));
    ZNote* lake = nullptr;
    ZNote* other = nullptr;
    QVERIFY(listLakeAndPackingList(store, false, &lake, &other));
    ZNoteListView* list = m_win->gui->noteListView();
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    list->cellDelegate()->commitAndCloseEditor();
    QVERIFY(!list->cellDelegate()->editedNote());

    bool joins = false;
    if (shown == QLatin1String("tag's list")) {
        auto* trip = new ZNoteTag;
        trip->setName(QStringLiteral("trip"));
        trip->setStore(store);
        QVERIFY(store->insertTag(trip));
        QVERIFY(store->tagNote(lake, trip));
        m_win->gui->onTagBrowse(trip, 0);
    } else if (shown == QLatin1String("day's list")) {
        m_win->gui->onNoteListBrowse(QList<ZNote*>{other, lake});
    } else {
        joins = true;
        if (shown == QLatin1String("search results")) {
            list->searchBox()->setText(QStringLiteral("Mountain"));
            list->onSearchTitleAction();
            QTRY_COMPARE(list->proxyModel()->rowCount() > 0, true);
        }
    }
    QVERIFY(!list->cellDelegate()->editedNote());
    const auto listedUids = [list]() {
        QStringList uids;
        for (ZNote* n : list->modelData())
            uids << n->getUid();
        return uids;
    };
    const auto shownTitles = [list]() {
        QStringList titles;
        QAbstractItemModel* proxy = list->proxyModel();
        for (int row = 0; row < proxy->rowCount(); ++row) {
            for (int column = 0; column < proxy->columnCount(); ++column) {
                if (ZNote* n = zExactPointer<ZNote>(proxy->index(row, column).data(ZItemRole)))
                    titles << n->getName();
            }
        }
        return titles;
    };
    const QStringList before = listedUids();
    QVERIFY(before.contains(lake->getUid()));
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));

    QString added;
    if (road == QLatin1String("conflicting copy")) {
        QPointer<ZNoteEditor> first = openWindowWithKeys(lake);
        QPointer<ZNoteEditor> second = openWindowWithKeys(lake);
        QVERIFY(first && second && first != second);
        typeInto(*first->frame(), QStringLiteral(" first window"));
        typeInto(*second->frame(), QStringLiteral(" second window"));
        QVERIFY(first->frame()->saveData());
        QVERIFY(second->frame()->saveData());
        QCOMPARE(conflictingCopies(store), 1);
        for (ZNote* n : store->fetchNoteList(travel)) {
            if (n->getName().contains(QLatin1String("conflicting copy")))
                added = n->getUid();
        }
        first->close();
        second->close();
        m_win->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    } else if (road == QLatin1String("import")) {
        const QString enex = writeFile(QStringLiteral("in%1/mountain.enex").arg(m_stores),
                                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<en-export>"
                                       "<note><title>Mountain notes from elsewhere</title><content><![CDATA["
                                       "<en-note><div>imported words</div></en-note>]]></content></note>"
                                       "</en-export>");
        QVERIFY(!enex.isEmpty());
        m_dialogs->openFile = enex;
        m_dialogs->answer = [](QDialog*) { return int(QDialog::Accepted); };
        windowAction("actImportEverNote")->trigger();
        m_dialogs->answer = nullptr;
        m_dialogs->openFile.clear();
        for (ZNote* n : store->fetchNoteList(travel)) {
            if (n->getName() == QLatin1String("Mountain notes from elsewhere"))
                added = n->getUid();
        }
        m_win->host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    } else {
        auto* made = new ZNote;
        made->setStore(store);
        made->setContentType(ZNOTE_TYPE_ZNF);
        made->setName(QStringLiteral("Mountain hut"));
        QVERIFY(store->insertNote(made, travel));
        added = made->getUid();
    }
    QVERIFY(!added.isEmpty());

    if (joins) {
        QTRY_VERIFY(listedUids().contains(added));
        QCOMPARE(listedUids().size(), before.size() + 1);
    }
    // An added note used to open in its cell a few ms after the list showed
    // it: give it the time.
    QTest::qWait(100);
    QCOMPARE(tabs->currentWidget(), static_cast<QWidget*>(list));
    if (!joins)
        QCOMPARE(listedUids(), before);
    if (shown == QLatin1String("search results")) {
        QVERIFY(!shownTitles().contains(QStringLiteral("Packing list")));
        QVERIFY(shownTitles().contains(lake->getName()));
    }
    QVERIFY(!list->cellDelegate()->editedNote());
    QVERIFY(!list->cellDelegate()->currentFrame() || !list->cellDelegate()->currentFrame()->isVisible());

    // What is typed next in the list goes into no note.
    list->tableView()->setFocus(Qt::OtherFocusReason);
    typeAtKeyboard(QStringLiteral("zqx"));
    QTest::qWait(50);
    ZNote* addedNote = store->loadNote(added);
    QVERIFY(addedNote);
    QVERIFY(!storedText(addedNote).contains(QLatin1String("zqx")));
    QVERIFY(!list->cellDelegate()->editedNote());
}


QTEST_MAIN(TestZStoreAddedNotes)
#include "tst_zstoreaddednotes.moc"
