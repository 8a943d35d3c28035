#ifndef SWAPEDITORCASE_H
#define SWAPEDITORCASE_H

// The editor a user types in through a swap of the store's database: its
// rows by the place the editor is open in (a grid cell, also one of a tag's
// list; a tab; a window of its own) and by the road of the swap (Force
// Download; a round, a snapshot or Back), each a test program of its own.
// The program exports its own write calls, to fill the disk part way
// through a swap: include this header in one source of it only.
#include "catalogsyncfixture.h"
#include "diskfullseam.h"

#include <QTimer>

namespace CatalogSyncFixture {

// Once armed, the disk fills up as the store's database is put in place by
// the next swap: the changes kept here fail to go back over it. Room again
// when it goes.
class FillsAtSwap
{
public:
    FillsAtSwap() = default;
    ~FillsAtSwap()
    {
        QObject::disconnect(m_fills);
        DiskFullSeam::disarm();
    }
    void arm(ZNoteStore* store)
    {
        const QString root = store->getStoreRootPath();
        QMetaObject::Connection* fills = &m_fills;
        m_fills = QObject::connect(store, &ZNoteStore::dbSwapped, store, [root, fills]() {
            QObject::disconnect(*fills);
            DiskFullSeam::armAt(root, QStringLiteral("index.zns-wal"), 0, 0, 1);
        });
    }

private:
    QMetaObject::Connection m_fills;
    Q_DISABLE_COPY(FillsAtSwap)
};

class SwapEditorCase : public Case
{
protected:
    // The rows of editorBackAfterSwap whose editor is open in place only
    // (with "cell", those of a cell of a tag's list too): with download,
    // those of Force Download; else those of a round, a snapshot and Back.
    static void editorBackAfterSwapRows(const QString& only, bool download);
    void editorBackAfterSwapRow();
};

// A step that swaps the store's database (a full version the round takes,
// Force Download, a switch to a snapshot, Back) closes the editor the user
// types in and opens it again where it was, with the keyboard, also when the
// step fails before the swap: the store keeps its database then. What is
// typed while the editor is closed goes into it, in order, once it is open
// again, or, when its note is gone after the swap, into nothing: the user is
// told. It opens again only once the road has put back over the version the
// changes made since (the patches after it, the changes kept here): a note
// made since opens again, and a note edited since shows its text as it is
// now, with no version kept beside it. The dialog of the previews made after
// a full version comes up by itself: it takes no keyboard from the editor,
// and nothing waits for it.
inline void SwapEditorCase::editorBackAfterSwapRows(const QString& only, bool download)
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("outcome");
    for (const char* place : {"cell", "tab", "window"}) {
        if (only != QLatin1String(place))
            continue;
        for (const char* road : {"Sync All", "automatic sync", "Force Download"}) {
            if ((road == QLatin1String("Force Download")) != download)
                continue;
            for (const char* outcome : {"swapped", "failed"})
                QTest::addRow("%s, %s, %s", road, place, outcome) << road << place << outcome;
        }
        if (!download) {
            // The program closed the window that had the keyboard: the
            // window system hands it to another window (another program, or
            // the previews the program put up by itself), which the user did
            // not go to. The window comes back with it.
            if (only == QLatin1String("window")) {
                for (const char* elsewhere : {"keyboard to another program at the close",
                                              "keyboard to the previews at the close"})
                    QTest::addRow("automatic sync, %s, %s", place, elsewhere) << "automatic sync" << place << elsewhere;
            }
            // Switched from the snapshots dialog, opened from the editor's
            // window, which has the keyboard until it closes.
            for (const char* road : {"snapshot", "Back"})
                QTest::addRow("%s, %s, from the dialog", road, place) << road << place << "from the dialog";
            for (const char* road : {"snapshot", "Back"})
                QTest::addRow("%s, %s, failed", road, place) << road << place << "failed";
            QTest::addRow("snapshot, %s, swapped", place) << "snapshot" << place << "swapped";
            QTest::addRow("Sync All, %s, note gone", place) << "Sync All" << place << "note gone";
            continue;
        }
        // A note made since the cloud's last full version: the version
        // does not hold it; the patch after it does (sent) or the changes
        // kept here do (not sent yet).
        for (const char* made : {"note made since, sent", "note made since, not sent"})
            QTest::addRow("Force Download, %s, %s", place, made) << "Force Download" << place << made;
        // The changes kept here cannot go back over the version (the disk
        // is full then): the note is not gone, they wait for the next sync.
        QTest::addRow("Force Download, %s, note made since, not put back", place)
            << "Force Download" << place << "note made since, not put back";
        QTest::addRow("Force Download, %s, plain note typed since", place)
            << "Force Download" << place << "plain note typed since";
        // While the editor is closed: previews come up by themselves (they
        // take no keyboard), the user opens a dialog (it keeps the keyboard
        // until it closes), or goes to another program (which keeps it).
        for (const char* meanwhile : {"previews meanwhile", "dialog meanwhile", "another program meanwhile"})
            QTest::addRow("Force Download, %s, %s", place, meanwhile) << "Force Download" << place << meanwhile;
    }
    // A cell of a tag's list: the list shows the category again once the
    // swap is over, without the note; its editor opens in a tab.
    if (only != QLatin1String("cell") || !download)
        return;
    for (const char* outcome : {"swapped", "failed"})
        QTest::addRow("Force Download, cell of a tag's list, %s", outcome) << "Force Download" << "tag cell" << outcome;
}

inline void SwapEditorCase::editorBackAfterSwapRow()
{
    QFETCH(QString, road);
    QFETCH(QString, place);
    QFETCH(QString, outcome);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* store = m_store;
    ZNoteStore* other = copies.b();
    ZNoteStoreCStorage* cs = store->cloudStorage();
    const bool swaps = outcome != "failed";
    const bool snapshots = road == "snapshot" || road == "Back";
    // The keyboard goes elsewhere as the editor closes, not by the user:
    // nothing typed meanwhile reaches the program.
    const bool keysElsewhere = outcome.startsWith(QLatin1String("keyboard to"));
    const bool fromDialog = outcome == "from the dialog";
    // Changes made since the cloud's last full version, which it does not
    // hold: a note made since (sent in a patch after it, or not sent yet),
    // or a plain text note typed in (its text in its row) and not sent.
    const bool madeSince = outcome.startsWith(QLatin1String("note made since"));
    const bool plain = outcome.contains(QLatin1String("plain"));
    const bool since = madeSince || plain;
    const bool notPutBack = outcome.endsWith(QLatin1String("not put back"));
    // Not listed until it is back, the note opens in a tab in place of its
    // cell.
    const QString shownIn = (notPutBack && place == "cell") || place == "tag cell" ? QStringLiteral("tab") : place;
    setUpTwoNotes(plain);
    if (QTest::currentTestFailed())
        return;
    if (since) {
        // The cloud's full version and a patch after it, so that the road
        // waits on the cloud for it after the swap (not where the changes
        // fail to go back: the disk fills up at their first write).
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(copies.settle(store));
        if (!notPutBack) {
            QVERIFY(copies.editNote(store, m_groceriesUid, plain ? QStringLiteral("Bread\nMilk")
                                                                 : QStringLiteral("<p>Bread</p><p>Milk</p>")));
            QVERIFY(copies.sync(store));
        }
    }
    if (madeSince) {
        ZNote* made = ZSyncScenario::addNote(store, QStringLiteral("Trip plan"), QStringLiteral("<p>Tickets</p>"),
                                             store->loadCategory(m_homeUid, false));
        QVERIFY(made);
        m_packingUid = made->getUid();
        // Listed, and opened in its cell: a note the store adds opens no
        // editor by itself.
        ZNoteListView* madeList = m_win->gui->noteListView();
        ZNoteCellDelegate* cells = madeList->cellDelegate();
        QTRY_COMPARE(madeList->modelData().size(), 3);
        openCell(m_packingUid);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(cells->editedNote() && cells->editedNote()->getUid() == m_packingUid);
        if (place != "cell")
            cells->commitAndCloseEditor();
        if (outcome.endsWith(QLatin1String(", sent")))
            QVERIFY(copies.sync(store));
    }
    const QString packing = m_packingUid;

    // A snapshot of the store as it is; for Back, the store shows it.
    QString snapshot;
    if (snapshots) {
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(copies.settle(store));
        QCOMPARE(cs->addSnapshot(), 0);
        QVERIFY(copies.settle(store));
        snapshot = cs->listSnapshot().value(0);
        QVERIFY(!snapshot.isEmpty());
        if (road == "snapshot" && swaps) {
            // A change sent since: the snapshot's text of that note comes
            // down with it, and the previews are made again.
            QVERIFY(copies.editNote(store, m_groceriesUid, QStringLiteral("<p>Bread</p><p>Butter</p>")));
            QVERIFY(copies.sync(store));
        }
        if (road == "Back") {
            QVERIFY(ZStoreEditors::release(store, nullptr));
            QCOMPARE(cs->switch2Snapshot(snapshot), 0);
            QVERIFY(copies.settle(store));
            QTRY_COMPARE(m_win->gui->noteListView()->modelData().size(), 2);
        }
    }

    openPackingAndType(place, plain);
    if (QTest::currentTestFailed())
        return;
    QPointer<ZNoteCellEditor> frame = packingEditor(place);
    // Written, and in the cloud's versions too, so that a version that
    // comes down holds it. Typed since the full version, it stays unsaved:
    // the road writes it, and it comes back with the changes kept here.
    if (!since)
        QVERIFY(frame->saveData());
    if (!snapshots && !since)
        QVERIFY(copies.sync(store));

    // A full version in the cloud: this copy's own for Force Download, the
    // other copy's (the note in its trash or not) for a round.
    if (since) {
        // Made already, without the note.
    } else if (road == "Force Download") {
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(copies.settle(store));
    } else if (road == "Sync All" || road == "automatic sync") {
        QVERIFY(copies.sync(other));
        if (outcome == "note gone")
            QVERIFY(other->deleteNote(packing));
        QCOMPARE(other->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(copies.settle(other));
    }
    // Failing, the full versions do not come down.
    if (!swaps && road == "snapshot") {
        m_forThis->addFailingPath(cs->folder + QStringLiteral("/snapshots/") + snapshot);
    } else if (!swaps) {
        const QDir revisions(m_forThis->localPath(cs->folder + QStringLiteral("/revisions")));
        const QStringList full = revisions.entryList({QStringLiteral("*.zip")}, QDir::Files)
                                     .filter(QRegularExpression(QStringLiteral("^\\d+\\.zip$")));
        QVERIFY(!full.isEmpty());
        for (const QString& name : full)
            m_forThis->addFailingPath(cs->folder + QStringLiteral("/revisions/") + name);
    }
    // The previews dialog made after a full version stays up, its work held
    // back until the test is done with it.
    m_dialogs->keepShown = true;
    ZThumbnailDialog::setStartDelay(60000);
    const auto previewsStart = qScopeGuard([] { ZThumbnailDialog::setStartDelay(300); });

    // While the editor is closed, the user types on at the keyboard, where
    // the window system has it: with no window of ours (the note's window
    // went), in another program. Every request to the cloud takes a moment,
    // as over a network.
    m_forThis->setDelay(2);
    bool typedDuring = false;
    QPointer<QDialog> userDialog;
    QTimer typing;
    typing.setInterval(0);
    const auto typeWhileClosed = [&] {
        if (typedDuring || packingEditor(place))
            return;
        typedDuring = true;
        // Keys typed into the dialog are the dialog's.
        if (fromDialog)
            return;
        if (outcome == "keyboard to another program at the close") {
            // (And again once the database is in: the windows shown
            // meanwhile took nothing from it.)
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(store, &ZNoteStore::dbSwapped, this, [once]() {
                disconnect(*once);
                QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
            });
            return;
        }
        if (outcome == "keyboard to the previews at the close") {
            QWidget* shown = ZThumbnailDialog::showUnasked(store, m_win->host);
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
                shown->windowHandle());
            QCOMPARE(QApplication::activeWindow(), shown);
            return;
        }
        QWidget* keyboard = QApplication::activeWindow();
        // (The desktop gives a tip no keyboard.)
        if (qobject_cast<ZTipsWidget*>(keyboard)) {
            keyboard = m_win->host;
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
                keyboard->windowHandle());
        }
        // Each key goes to the window that has the keyboard as it is typed:
        // an editor's window that opens again meanwhile takes the rest.
        for (const QChar c : QStringLiteral("duringswap")) {
            if (QApplication::activeWindow() && !qobject_cast<ZTipsWidget*>(QApplication::activeWindow()))
                keyboard = QApplication::activeWindow();
            if (keyboard)
                typeAtKeyboard(keyboard, QString(c));
        }
        if (outcome == "previews meanwhile") {
            ZThumbnailDialog::showUnasked(store, m_win->host);
        } else if (outcome == "dialog meanwhile") {
            userDialog = new QDialog(m_win->host);
            userDialog->setAttribute(Qt::WA_DeleteOnClose);
            auto* field = new QLineEdit(userDialog);
            userDialog->setFocusProxy(field);
            userDialog->show();
            userDialog->activateWindow();
        } else if (outcome == "another program meanwhile") {
            QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(nullptr);
        }
    };
    connect(&typing, &QTimer::timeout, this, typeWhileClosed);
    typing.start();
    QSignalSpy swapped(store, &ZNoteStore::dbSwapped);
    QSignalSpy notKept(ZNewNoteTyping::instance(), &ZNewNoteTyping::typingNotKept);
    // The disk fills up as the database is put in place: the changes kept
    // here fail to go back over it.
    FillsAtSwap fills;
    if (notPutBack)
        fills.arm(store);

    Rounds rounds(m_win->host);
    if (road == "Sync All" || road == "automatic sync") {
        QVERIFY(rounds.start(road));
    } else if (road == "Force Download") {
        QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), store);
        QVERIFY(rounds.manager());
        rounds.manager()->actDownloadForce->trigger();
    } else {
        // The snapshots dialog, opened from where the user types, has the
        // keyboard while it runs them.
        QPointer<QDialog> snapshots;
        if (fromDialog) {
            snapshots = new QDialog(m_win->host);
            snapshots->setAttribute(Qt::WA_DeleteOnClose);
            snapshots->setWindowModality(Qt::ApplicationModal);
            snapshots->show();
            snapshots->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(snapshots));
        }
        // As the snapshot dialog runs them.
        QVERIFY(ZStoreEditors::release(store, nullptr));
        // The editor is closed: the user types on before the switch starts
        // (a switch that fails early opens the editor again at once).
        typeWhileClosed();
        if (road == "snapshot")
            cs->switch2Snapshot(snapshot);
        else
            cs->back2Current();
        if (snapshots) {
            QTRY_VERIFY_WITH_TIMEOUT(packingEditor(shownIn), 15000);
            snapshots->close();
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(typedDuring, 15000);
    QVERIFY(copies.settle(store));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    typing.stop();
    m_forThis->setDelay(0);

    if (outcome == "note gone") {
        // In the trash after the swap: no editor opens on it, and what was
        // typed for it reaches nothing else; the user is told.
        QTRY_COMPARE(notKept.count(), 1);
        QCOMPARE(notKept.first().first().toInt(), int(QStringLiteral("duringswap").size()));
        QVERIFY(!packingEditor(place));
        QCOMPARE(store->loadNote(packing)->getNoteflag() & 1, 1);
        QCOMPARE(m_win->gui->getCurrCategory()->getUid(), m_homeUid);
        for (ZNote* note : store->fetchNoteList())
            QVERIFY2(!note->getContent(true).contains(QLatin1String("duringswap")), qPrintable(note->getName()));
        return;
    }
    if (notPutBack) {
        QVERIFY(DiskFullSeam::refused() > 0);
        DiskFullSeam::disarm();
        QVERIFY(!store->hasNoteRow(packing));
    }
    // Swapped or not as the step went; the editor is where it was.
    QCOMPARE(swapped.count() > 0, swaps);
    QTRY_VERIFY_WITH_TIMEOUT(packingEditor(shownIn), 15000);
    frame = packingEditor(shownIn);
    QWidget* inner = frame->getEditor()->getEditor();
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    // The previews dialog comes up by itself once the archives are in (plain
    // text notes have none to fetch: no previews are made). It stays out of
    // the way: no window waits for it, and the keyboard stays the editor's.
    QPointer<ZThumbnailDialog> previews;
    const auto previewsShown = [&previews]() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* shown = qobject_cast<ZThumbnailDialog*>(window);
            if (shown && shown->isVisible())
                previews = shown;
        }
        return bool(previews);
    };
    if (swaps && !plain) {
        QTRY_VERIFY_WITH_TIMEOUT(previewsShown(), 15000);
        QVERIFY(!previews->isModal());
        QVERIFY(!QApplication::activeModalWidget());
    }
    if (outcome == "dialog meanwhile") {
        // The dialog keeps the keyboard: what is typed goes into it. Closed,
        // it gives the keyboard back to the editor.
        QVERIFY(userDialog);
        QTRY_COMPARE(QApplication::activeWindow(), userDialog.data());
        typeAtKeyboard(userDialog, QStringLiteral("indialog"));
        QCOMPARE(userDialog->findChild<QLineEdit*>()->text(), QStringLiteral("indialog"));
        userDialog->close();
    } else if (outcome == "another program meanwhile") {
        // The other program keeps the keyboard, whatever came up meanwhile;
        // the user comes back to the editor's window.
        QWidget* active = QApplication::activeWindow();
        QVERIFY2(!active || qobject_cast<ZTipsWidget*>(active), active ? active->metaObject()->className() : "");
        frame->window()->activateWindow();
    }
    // The keyboard is the editor's again.
    QTRY_VERIFY(frame->window()->isActiveWindow());
    QTRY_COMPARE(frame->window()->focusWidget(), inner);
    QCOMPARE(bool(previews && previews->isVisible()), swaps && !plain);
    typeAtKeyboard(QApplication::activeWindow(), QStringLiteral("secondline"));
    QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("secondline")));
    // Closed, it leaves the keyboard where it is.
    if (previews)
        previews->close();
    QTRY_VERIFY(!previews || !previews->isVisible());
    QTRY_VERIFY(frame->window()->isActiveWindow());
    typeAtKeyboard(QApplication::activeWindow(), QStringLiteral("thirdline"));
    QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("thirdline")));
    if (shownIn == "cell")
        QCOMPARE(m_win->gui->noteListView()->cellDelegate()->editedNote(), frame->getNote());
    else if (shownIn == "tab")
        QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), frame.data());
    if (notPutBack) {
        // Nothing is stored in the note's place while the changes kept for
        // it wait: what was typed stays in the editor, which says so. The
        // next sync puts the note back, and the editor saves into it.
        QVERIFY(!frame->saveData());
        QVERIFY(frame->getEditor()->isDirty());
        QVERIFY(!store->hasNoteRow(packing));
        QVERIFY2(frame->lastError().contains(QLatin1String("next sync")), qPrintable(frame->lastError()));
        // (The store read its storages again from a profile that has none.)
        store->cloudStorage()->storages = {m_forThis.data()};
        QVERIFY(copies.sync(store));
        QTRY_VERIFY(store->hasNoteRow(packing));
        QTRY_COMPARE(packingEditor(shownIn), frame.data());
        QCOMPARE(frame->getNote(), store->loadNote(packing));
        QVERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("firstlineduringswapsecondlinethirdline")));
    }
    QVERIFY(frame->saveData());
    const QString stored = store->loadNote(packing)->getContent(true);
    const QLatin1String typed(keysElsewhere || fromDialog ? "firstlinesecondlinethirdline"
                                                          : "firstlineduringswapsecondlinethirdline");
    QVERIFY2(stored.contains(typed), qPrintable(stored));
    QVERIFY2(!stored.contains(QLatin1String("indialog")), qPrintable(stored));
    QCOMPARE(notKept.count(), 0);
    // Only this copy changed the note: no version of it went beside it.
    for (ZNote* note : store->fetchNoteList(store->loadCategory(m_homeUid, false)))
        QVERIFY2(!note->getName().contains(QLatin1String("conflicting")), qPrintable(note->getName()));
    if (shownIn == "window")
        frame->window()->close();
    else if (shownIn == "tab")
        QCOMPARE(m_win->gui->closeCenterTab(store->loadNote(packing)), 0);
}

} // namespace CatalogSyncFixture

#endif
