// A note changed by another copy, opened from a list shown before the round
// that brought the change, or opened just as the round lands, is the
// store's note of now: a change made there changes only what the user
// changed; the note's window and the tag strip of the property panel follow
// the note through the round.
#include "catalogsyncfixture.h"

using namespace CatalogSyncFixture;
using namespace StoresFixture;

class TestZRoundViews : public CatalogSyncFixture::Case
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void noteListedBeforeRoundKeepsOtherCopysChange_data();
    void noteListedBeforeRoundKeepsOtherCopysChange();
    void editorOpenedAsRoundLands_data();
    void editorOpenedAsRoundLands();
    void panelsFollowRound();
};

// A list shown before a round (a tag's, a date's, search results) still
// holds the note object read before the round brought the other copy's new
// title, colour and line. The user opens the note from there in a tab (the
// store's note of now opens) and types in it, renames it (Set As Title) or
// colours it: only what the user changed goes over the other copy's change.
// Once both copies synced they hold the same note, with the other copy's
// title, colour and line wherever the user did not change that field, and
// no conflicting copy: the text typed into is the one stored.
void TestZRoundViews::noteListedBeforeRoundKeepsOtherCopysChange_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("edit");
    for (const bool plain : {true, false}) {
        for (const char* edit : {"types", "renames", "colours"})
            QTest::addRow("%s, %s", plain ? "plain" : "rich", edit) << plain << QString::fromLatin1(edit);
    }
}

void TestZRoundViews::noteListedBeforeRoundKeepsOtherCopysChange()
{
    QFETCH(bool, plain);
    QFETCH(QString, edit);
    setUpCopiesWithTwoNotes(plain);
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* store = m_store;
    ZNoteStore* other = m_copies->b();
    const QString packing = m_packingUid;
    const QString colourKey = QStringLiteral("znote_preview_style");
    // What a list shown now holds.
    QPointer<ZNote> listed = store->loadNote(packing);
    QVERIFY(listed);

    // The other copy renames the note, colours it and adds a line.
    otherCopyChangesPacking(QStringLiteral("Packing list for Rome"), QStringLiteral("background-color :green"),
                            QStringLiteral("Map"));
    if (QTest::currentTestFailed())
        return;
    {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(QStringLiteral("Sync All")));
        QTRY_VERIFY_WITH_TIMEOUT(store->loadNote(packing)
                                     && store->loadNote(packing)->getContent(true).contains(QLatin1String("Map")),
                                 15000);
        QVERIFY(m_copies->settle(store));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(listed && listed.data() != store->loadNote(packing));
    QCOMPARE(listed->getName(), QStringLiteral("Packing list"));

    // Opened from that list in a tab, and changed there.
    QCOMPARE(m_win->gui->openCenterTab(listed, QString()), 0);
    ZNoteCellEditor* frame = packingEditor(QStringLiteral("tab"));
    QVERIFY(frame);
    QCOMPARE(frame->getNote(), store->loadNote(packing));
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    const int warnings = m_dialogs->warnings;
    QString title = QStringLiteral("Packing list for Rome");
    QString colour = QStringLiteral("background-color :green");
    if (edit == "types") {
        typeInto(*frame, QStringLiteral(" torch"));
        QVERIFY(frame->saveData());
    } else if (edit == "renames") {
        if (TolvarTextEditor* text = textEditor(*frame)) {
            QTextCursor cursor = text->textEdit()->document()->find(QStringLiteral("Boots"));
            QVERIFY(!cursor.isNull());
            text->textEdit()->setTextCursor(cursor);
        } else {
            js(*frame, QStringLiteral("window.getSelection().removeAllRanges();window.find('Boots');"));
        }
        QCOMPARE(frame->getEditor()->getSelectedText(), QStringLiteral("Boots"));
        frame->onSetTitleThisAction();
        title = QStringLiteral("Boots");
    } else {
        const QModelIndex row = frame->colorModel()->index(1, 0);
        colour = ZNoteCellEditor::colorStyleText(row.data(ZItemRole).toString());
        QVERIFY(!colour.isEmpty() && colour != QStringLiteral("background-color :green"));
        frame->onColorMenuTriggered(row);
    }
    QVERIFY(!frame->getEditor()->isDirty());
    // The editor and its tab show the note as it is stored now.
    ZTabWidget* tabs = m_win->gui->centerTabWidget();
    QCOMPARE(tabs->tabText(tabs->indexOf(frame)), ZTabTitle::fromText(title));
    if (!plain)
        QCOMPARE(htmlEditor(*frame)->displayStyle(), colour);

    // Both copies sync and hold the same notes.
    QVERIFY(m_copies->sync(store));
    QVERIFY(m_copies->sync(other));
    QCOMPARE(m_copies->differences(store, other), QStringList());
    for (ZNoteStore* copy : {store, other}) {
        ZNote* note = copy->loadNote(packing);
        QVERIFY(note);
        QCOMPARE(note->getName(), title);
        QCOMPARE(note->getStyle(colourKey), colour);
        const QString text = note->getContent(true);
        QVERIFY2(text.contains(QLatin1String("Map")), qPrintable(text));
        if (edit == "types")
            QVERIFY2(text.contains(QLatin1String("torch")), qPrintable(text));
    }
    // The other copy's line is in the note itself: nothing is kept beside
    // it, and the user is not troubled.
    QStringList copies;
    for (ZNote* note : store->fetchNoteList(store->loadCategory(m_homeUid, false))) {
        if (note->getName().contains(QLatin1String("(conflicting copy")))
            copies << note->getName() + QStringLiteral(": ") + note->getContent(true);
    }
    QCOMPARE(copies, QStringList());
    QCOMPARE(m_dialogs->warnings, warnings);
    QCOMPARE(m_win->gui->closeCenterTab(frame->getNote()), 0);
}

// The user opens "Packing list" from the list in its cell, a tab or a
// window of its own just as a round brings in the other copy's change to it,
// before the list has taken the store's notes of now: the editor opens on
// the store's note, with the other copy's title, colour and text.
void TestZRoundViews::editorOpenedAsRoundLands_data()
{
    QTest::addColumn<QString>("place");
    for (const char* place : {"cell", "tab", "window"})
        QTest::newRow(place) << place;
}

void TestZRoundViews::editorOpenedAsRoundLands()
{
    QFETCH(QString, place);
    setUpCopiesWithTwoNotes(true);
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* store = m_store;
    const QString packing = m_packingUid;
    ZNoteListView* list = m_win->gui->noteListView();
    const QString title = QStringLiteral("Packing list for Oslo");
    const QString colour = QStringLiteral("background-color :#ffcc00");
    otherCopyChangesPacking(title, colour, QStringLiteral("Sunscreen"));
    if (QTest::currentTestFailed())
        return;

    QPointer<ZNote> listed = store->loadNote(packing);
    bool opened = false;
    QMetaObject::Connection landing = connect(store, &ZNoteStore::categoriesReloaded, this, [&] {
        if (opened)
            return;
        opened = true;
        // The list still holds the object it was handed.
        const QModelIndexList found = list->noteModel()->findMatchItem(ZUidRole, packing);
        QVERIFY(!found.isEmpty());
        QCOMPARE(list->noteModel()->noteAt(found.first()), listed.data());
        const QModelIndex cell = list->proxyModel()->mapFromSource(found.first());
        list->tableView()->setCurrentIndex(cell);
        if (place == "cell")
            list->cellDelegate()->onOpenEditor(cell);
        else if (place == "tab")
            list->onOpenNoteAction();
        else
            list->onOpenNoteWinAction();
    });
    const auto disconnectLanding = qScopeGuard([&] { disconnect(landing); });
    {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(QStringLiteral("Sync All")));
        QTRY_VERIFY_WITH_TIMEOUT(opened && store->loadNote(packing)->getName() == title, 15000);
        QVERIFY(m_copies->settle(store));
    }
    ZNoteCellEditor* frame = nullptr;
    QTRY_VERIFY((frame = packingEditor(place)) != nullptr);
    ZNote* now = store->loadNote(packing);
    QVERIFY(now != listed.data());
    QCOMPARE(frame->getNote(), now);
    QCOMPARE(frame->getNote()->getName(), title);
    QCOMPARE(frame->getNote()->getStyle(QStringLiteral("znote_preview_style")), colour);
    QTRY_VERIFY2(frame->getEditor()->htmlDigestString().contains(QLatin1String("Sunscreen")),
                 qPrintable(frame->getEditor()->htmlDigestString()));
    if (place == "window")
        frame->window()->close();
    else if (place == "tab")
        QCOMPARE(m_win->gui->closeCenterTab(now), 0);
}

// A note window open on "Packing list" and the tag strip of the property
// panel showing it, while the other copy renames the note, moves it to
// Projects and tags it "Oslo": after the round both hold the store's note of
// now; the window's category button names Projects and holds the store's
// category, the strip shows the new tag.
void TestZRoundViews::panelsFollowRound()
{
    setUpCopiesWithTwoNotes(true);
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* store = m_store;
    ZNoteStore* other = m_copies->b();
    const QString packing = m_packingUid;
    const auto projectsIn = [](ZNoteStore* s) -> ZNoteCategory* {
        for (ZNoteCategory* category : s->fetchCategoryByType(0)) {
            if (category->getName() == QLatin1String("Projects"))
                return category;
        }
        return nullptr;
    };
    QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(store->loadNote(packing));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->categoryButton()->text().contains(QLatin1String("Home")));
    ZTagEditor strip;
    strip.onNoteChanged(store->loadNote(packing));
    QVERIFY(strip.buttons().isEmpty());

    ZNote* theirs = other->loadNote(packing);
    QVERIFY(theirs && projectsIn(other));
    theirs->setName(QStringLiteral("Packing list for Oslo"));
    QVERIFY(theirs->saveNote());
    QVERIFY(other->chooseNoteCategory(theirs, projectsIn(other)));
    ZNoteTag* oslo = m_copies->addTag(other, QStringLiteral("Oslo"));
    QVERIFY(oslo && other->tagNote(theirs, oslo));
    QVERIFY(m_copies->sync(other));
    {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(QStringLiteral("Sync All")));
        QTRY_VERIFY_WITH_TIMEOUT(store->loadNote(packing)->getName() == QLatin1String("Packing list for Oslo"), 15000);
        QVERIFY(m_copies->settle(store));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZNote* now = store->loadNote(packing);
    QVERIFY(window);
    QTRY_COMPARE(window->getNote(), now);
    QCOMPARE(window->frame()->getNote(), now);
    QTRY_VERIFY2(window->categoryButton()->text().contains(QLatin1String("Projects")),
                 qPrintable(window->categoryButton()->text()));
    QCOMPARE(qvariant_cast<ZNoteCategory*>(window->categoryButton()->userData), projectsIn(store));
    QTRY_COMPARE(strip.note(), now);
    QTRY_COMPARE(strip.buttons().size(), 1);
    QVERIFY2(strip.buttons().first()->text().contains(QLatin1String("Oslo")),
             qPrintable(strip.buttons().first()->text()));
    window->close();
}

QTEST_MAIN(TestZRoundViews)
#include "tst_zroundviews.moc"
