#ifndef ROUNDVIEWSCASE_H
#define ROUNDVIEWSCASE_H

// The lists a user browses through a round: its rows by the list (a tag's,
// a day's, the object pool's, search results), a few lists a test program.
#include "catalogsyncfixture.h"

#include <QVector>

namespace CatalogSyncFixture {

// The row of the date tree standing for the day of the store, or invalid.
inline QModelIndex dayRow(const QAbstractItemModel* model, ZNoteStore* store, const QString& day,
                   const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        ZDateItem* item = qvariant_cast<ZDateItem*>(index.data(ZItemRole));
        if (item && item->store() == store && item->getUid() == day)
            return index;
        const QModelIndex below = dayRow(model, store, day, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

class RoundViewsCase : public Case
{
protected:
    // The rows of viewsFollowRound of those lists ("tag", "date", "pool",
    // "search") only.
    static void viewsFollowRoundRows(const QStringList& lists);
    void viewsFollowRoundRow();
};

// The user browses a list that is no category's (a tag's notes, a day's
// notes, the object pool's notes) or searches, with another note's tab in
// front, and the other copy changes "Packing list" (its title, colour and
// a line of its text), moves it to the trash or destroys it; a round brings
// that in. The list goes on as it was (its filter, its scroll, its current
// cell, behind the tab in front, which keeps the keyboard) with the store's
// notes of now: a note trashed or destroyed leaves it. The pool keeps its
// notes, the search its results. Opened after the round from that list in
// its cell, a tab or a window of its own, "Packing list" is the store's note
// with the other copy's title, colour and text; an object of it held from
// before the round opens the store's note of now too, in the trash when it
// is there; a destroyed note opens nowhere, and the user is told.
inline void RoundViewsCase::viewsFollowRoundRows(const QStringList& lists)
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("plain");
    // What is in front through the round: another note's tab, or the list
    // itself with another note open in its cell.
    QTest::addColumn<QString>("front");
    struct Row {
        QByteArray name;
        const char* list;
        const char* place;
        const char* change;
        bool plain;
        const char* front;
    };
    QVector<Row> rows;
    for (const char* list : {"tag", "date", "pool"}) {
        for (const char* place : {"cell", "tab", "window"})
            rows.append({QByteArray(list) + " list, " + place, list, place, "changed", true, "tab"});
    }
    rows.append({"search results, tab", "search", "tab", "changed", true, "tab"});
    rows.append({"tag list, window, rich", "tag", "window", "changed", false, "tab"});
    rows.append({"tag list, a cell open through the round", "tag", "tab", "changed", true, "cell"});
    rows.append({"pool list, a cell open through the round, trashed", "pool", "tab", "trashed", true, "cell"});
    rows.append({"tag list, trashed, tab", "tag", "tab", "trashed", true, "tab"});
    rows.append({"date list, trashed, window", "date", "window", "trashed", true, "tab"});
    rows.append({"pool list, trashed, tab", "pool", "tab", "trashed", true, "tab"});
    rows.append({"search results, trashed, tab", "search", "tab", "trashed", true, "tab"});
    rows.append({"pool list, destroyed, tab", "pool", "tab", "destroyed", true, "tab"});
    rows.append({"search results, destroyed, window", "search", "window", "destroyed", true, "tab"});
    for (const Row& row : qAsConst(rows)) {
        if (lists.contains(QLatin1String(row.list)))
            QTest::newRow(row.name.constData()) << row.list << row.place << row.change << row.plain << row.front;
    }
}

inline void RoundViewsCase::viewsFollowRoundRow()
{
    QFETCH(QString, list);
    QFETCH(QString, place);
    QFETCH(QString, change);
    QFETCH(bool, plain);
    QFETCH(QString, front);
    setUpCopiesWithTwoNotes(plain);
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* store = m_store;
    ZNoteStore* other = copies.b();
    const QString packing = m_packingUid;
    ZNoteListView* listView = m_win->gui->noteListView();
    ZTabWidget* centre = m_win->gui->centerTabWidget();
    ZObjectPool* pool = m_win->gui->objectPool();
    ZNoteSearchBox* search = listView->searchBox();
    const int closeMs = ZNoteSearchBox::closeMs;
    const auto restoreClose = qScopeGuard([closeMs] { ZNoteSearchBox::closeMs = closeMs; });
    ZNoteSearchBox::closeMs = 600000;
    search->closeTimer()->setInterval(ZNoteSearchBox::closeMs);

    // A dozen more notes in Home, all of them tagged "Trip", on both copies.
    ZNoteCategory* home = store->loadCategory(m_homeUid, false);
    QVERIFY(home);
    for (int i = 1; i <= 12; ++i) {
        ZNote* pad = ZSyncScenario::addNote(store, QStringLiteral("Pad %1").arg(i, 2, 10, QLatin1Char('0')),
                                            QStringLiteral("Pad"), home);
        QVERIFY(pad);
    }
    ZNoteTag* trip = copies.addTag(store, QStringLiteral("Trip"));
    QVERIFY(trip);
    const QString tripUid = trip->getUid();
    const QList<ZNote*> all = store->fetchNoteList(home);
    QCOMPARE(all.size(), 14);
    for (ZNote* note : all)
        QVERIFY(store->tagNote(note, trip));
    QVERIFY(copies.sync(store));
    QVERIFY(copies.sync(other));

    // Every note in the pool; the list the user browses.
    m_win->gui->clearPoolList();
    m_win->gui->add2PoolList(store->fetchNoteList(home));
    QTRY_COMPARE(pool->getPoolList().size(), 14);
    if (list == "tag") {
        m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->tagView());
        m_win->gui->onTagBrowse(store->loadTag(tripUid), 0);
    } else if (list == "date") {
        ZDateView* dates = m_win->gui->dateView();
        m_win->gui->leftTabWidget()->setCurrentWidget(dates);
        dates->onRefreshAction();
        const QModelIndex day =
            dayRow(dates->treeView()->model(), store, store->loadNote(packing)->getCreatetime().left(10));
        QVERIFY(day.isValid());
        dates->treeView()->setCurrentIndex(day);
        dates->onTreeMouseReleased();
    } else if (list == "pool") {
        // A double click on the panel beside its tiles.
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QSignalSpy browsed(pool, &ZObjectPool::noteListBrowse);
        QApplication::sendEvent(pool, &click);
        QCOMPARE(browsed.count(), 1);
    } else {
        // The list shows Home, with its dozen more notes.
        m_win->gui->onCatalogSelected(store->loadCategory(m_homeUid, false));
    }
    QTRY_COMPARE(listView->modelData().size(), 14);
    // (The other copy is no store of the window: its tags are not for the
    // tag tree to draw once the copies go.)
    const auto restoreList = qScopeGuard([this, listView, search] {
        m_win->gui->leftTabWidget()->setCurrentWidget(m_win->gui->catalogView());
        search->completeList()->hide();
        search->clearAction();
        listView->onSearchAllAction();
        listView->onActionColAuto();
    });

    // One card a row, only the names beginning "Pa", scrolled down, Pad 05
    // the current card.
    listView->onActionOneCol();
    search->setText(QStringLiteral("Pa"));
    listView->onSearchTitleAction();
    QCOMPARE(listView->proxyModel()->rowCount() * listView->noteModel()->columnCount(), 13);
    const QRegularExpression filter = listView->proxyModel()->filterRegularExpression();
    const auto cellOfUid = [listView](const QString& uid) {
        const QModelIndexList found = listView->noteModel()->findMatchItem(ZUidRole, uid);
        return found.isEmpty() ? QModelIndex() : listView->proxyModel()->mapFromSource(found.first());
    };
    QString pad05;
    for (ZNote* note : store->fetchNoteList(home)) {
        if (note->getName() == QLatin1String("Pad 05"))
            pad05 = note->getUid();
    }
    QVERIFY(cellOfUid(pad05).isValid());
    listView->tableView()->setCurrentIndex(cellOfUid(pad05));
    QScrollBar* scroll = listView->tableView()->verticalScrollBar();
    QTRY_VERIFY(scroll->maximum() > 0);
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    QVERIFY(scrolled > 0);

    // The search the user made: notes with "Pack" in them.
    if (list == "search") {
        search->searchScope = 15;
        search->setText(QStringLiteral("Pack"));
        search->onTextChanged();
        QTRY_VERIFY(search->completeList()->isVisible());
        QTRY_VERIFY(search->thingModel()->things().contains(store->loadNote(packing)));
    }

    // Groceries in a tab in front, the keyboard in its text; or the list in
    // front, Pad 03 open in its cell with a word typed, the keyboard there.
    QString current = pad05;
    QString pad03;
    for (ZNote* note : store->fetchNoteList(home)) {
        if (note->getName() == QLatin1String("Pad 03"))
            pad03 = note->getUid();
    }
    ZNoteCellEditor* frontFrame = nullptr;
    if (front == "tab") {
        QCOMPARE(m_win->gui->openCenterTab(store->loadNote(m_groceriesUid), QString()), 0);
        frontFrame = qobject_cast<ZNoteCellEditor*>(centre->currentWidget());
    } else {
        current = pad03;
        listView->tableView()->setCurrentIndex(cellOfUid(pad03));
        listView->cellDelegate()->onOpenEditor(cellOfUid(pad03));
        frontFrame = listView->cellDelegate()->currentFrame();
        QVERIFY(frontFrame && frontFrame->getNote() && frontFrame->getNote()->getUid() == pad03);
        typeInto(*frontFrame, QStringLiteral(" typedbefore"));
        scroll->setValue(scrolled);
    }
    QVERIFY(frontFrame);
    QWidget* inFront = centre->currentWidget();
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    frontFrame->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), frontFrame->getEditor()->getEditor());

    // The other copy changes Packing list, or trashes or destroys it.
    const QString title = QStringLiteral("Packing list for Oslo");
    const QString colour = QStringLiteral("background-color :#ffcc00");
    if (change == "changed") {
        otherCopyChangesPacking(title, colour, QStringLiteral("Sunscreen"));
        if (QTest::currentTestFailed())
            return;
    } else {
        QVERIFY(other->deleteNote(packing));
        if (change == "destroyed")
            QVERIFY(other->destoryNote(packing));
        QVERIFY(copies.sync(other));
    }

    QPointer<ZNote> before = store->loadNote(packing);
    QVERIFY(before);
    const int warnings = m_dialogs->warnings;
    {
        Rounds rounds(m_win->host);
        QVERIFY(rounds.start(QStringLiteral("Sync All")));
        QTRY_VERIFY_WITH_TIMEOUT(change == "changed" ? store->loadNote(packing)->getName() == title
                                 : change == "trashed" ? (store->loadNote(packing)->getNoteflag() & 1) != 0
                                                       : !store->loadNote(packing),
                                 15000);
        QVERIFY(copies.settle(store));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZNote* now = store->loadNote(packing);
    QVERIFY(before && before != now);

    // The front and the keyboard where they were; a cell open in the list
    // the same editor on its note, in its cell, with what was typed.
    QCOMPARE(centre->currentWidget(), inFront);
    QTRY_COMPARE(m_win->host->focusWidget(), frontFrame->getEditor()->getEditor());
    if (front == "cell") {
        QCOMPARE(listView->cellDelegate()->currentFrame(), frontFrame);
        QCOMPARE(listView->cellDelegate()->editedNote(), store->loadNote(pad03));
        QCOMPARE(listView->cellDelegate()->editIndex(), QModelIndex(cellOfUid(pad03)));
        QVERIFY(frontFrame->isVisible());
        QVERIFY(frontFrame->getEditor()->htmlDigestString().contains(QLatin1String("typedbefore")));
    }

    // The list: the same notes, the store's own, Packing list out once in
    // the trash or gone; its filter, scroll and current card kept.
    const int stays = change == "changed" ? 14 : 13;
    QTRY_COMPARE(listView->modelData().size(), stays);
    for (ZNote* note : listView->modelData())
        QVERIFY2(note == store->loadNote(note->getUid()), qPrintable(note->getName()));
    QCOMPARE(cellOfUid(packing).isValid(), change == "changed");
    QCOMPARE(listView->proxyModel()->filterRegularExpression(), filter);
    QCOMPARE(listView->proxyModel()->rowCount() * listView->noteModel()->columnCount(), stays - 1);
    QCOMPARE(scroll->value(), scrolled);
    QCOMPARE(listView->getCurrNote() ? listView->getCurrNote()->getUid() : QString(), current);
    QVERIFY(listView->tableView()->selectionModel()->isSelected(listView->tableView()->currentIndex()));

    // The pool keeps its notes, the store's own; a destroyed one leaves.
    QCOMPARE(pool->getPoolList().size(), change == "destroyed" ? 13 : 14);
    QVERIFY(pool->isVisible());
    for (ZThing* thing : pool->getPoolList())
        QCOMPARE(static_cast<ZNote*>(thing), store->loadNote(thing->getUid()));
    if (change == "changed") {
        ZNotePreview* tile = pool->tileOf(now);
        QVERIFY(tile);
        QVERIFY2(tile->cellWidget()->titleLabel()->text().contains(title), qPrintable(tile->cellWidget()->titleLabel()->text()));
    }

    // The search: the store's notes, a trashed or destroyed one out.
    if (list == "search") {
        QCOMPARE(search->thingModel()->things().contains(now), change == "changed");
        QVERIFY(!search->thingModel()->things().contains(before.data()));
    }

    // Opened: from the list, or by the object held from before the round.
    ZNoteCellEditor* frame = nullptr;
    if (change == "changed") {
        m_win->gui->onToNoteListView();
        if (list == "search") {
            const int row = search->thingModel()->things().indexOf(now);
            QVERIFY(row >= 0);
            search->onListDoubleClicked(search->thingModel()->index(row, 0));
        } else {
            listView->tableView()->setFocus();
            listView->tableView()->setCurrentIndex(cellOfUid(packing));
            if (place == "cell")
                QTest::keyClick(listView->tableView(), Qt::Key_Return);
            else if (place == "tab")
                QTest::keyClick(listView->tableView(), Qt::Key_Return, Qt::ControlModifier);
            else
                QTest::keyClick(listView->tableView(), Qt::Key_Return, Qt::AltModifier);
        }
    } else if (place == "tab") {
        QCOMPARE(m_win->gui->openCenterTab(before, QString()), change == "destroyed" ? -1 : 0);
    } else {
        m_win->gui->onOpenNote(before);
    }
    if (change == "destroyed") {
        QCOMPARE(m_dialogs->warnings, warnings + 1);
        QCOMPARE(centre->currentWidget(), inFront);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ZNoteEditor*>(widget);
            QVERIFY(!window || !window->isVisible() || !window->getNote() || window->getNote()->getUid() != packing);
        }
        return;
    }
    QTRY_VERIFY((frame = packingEditor(place)) != nullptr);
    QCOMPARE(frame->getNote(), now);
    QCOMPARE(m_dialogs->warnings, warnings);
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    if (change == "trashed") {
        // In the trash, as the store has it: not a live note.
        QVERIFY(frame->getNote()->getNoteflag() & 1);
    } else {
        QCOMPARE(frame->getNote()->getName(), title);
        QCOMPARE(frame->tabTitle(), title);
        QCOMPARE(frame->getNote()->getStyle(QStringLiteral("znote_preview_style")), colour);
        QTRY_VERIFY2(frame->getEditor()->htmlDigestString().contains(QLatin1String("Sunscreen")),
                     qPrintable(frame->getEditor()->htmlDigestString()));
    }
    if (place == "window") {
        auto* window = qobject_cast<ZNoteEditor*>(frame->window());
        QVERIFY(window);
        QCOMPARE(window->getNote(), now);
        QCOMPARE(qvariant_cast<ZNoteCategory*>(window->categoryButton()->userData),
                 store->loadCategory(now->getCategoryId(), false));
        window->close();
    } else if (place == "tab") {
        QCOMPARE(m_win->gui->closeCenterTab(now), 0);
    }
}

} // namespace CatalogSyncFixture

#endif
