#ifndef ROUNDEDITORCASE_H
#define ROUNDEDITORCASE_H

// The editor a user types in through a round: its rows by the place the
// editor is open in (a grid cell, a tab, a window of its own), each place
// a test program of its own.
#include "catalogsyncfixture.h"

#include <QTimer>

namespace CatalogSyncFixture {

class RoundEditorCase : public Case
{
protected:
    // The rows of editorStaysThroughRound whose editor is open in place only.
    static void editorStaysThroughRoundRows(const QString& only);
    void editorStaysThroughRoundRow();
};

// The user types in a note's editor (its grid cell, its tab or its own
// window) while a round, started by Sync All or by the automatic sync,
// brings in another copy's change: the editor stays open on its note with the
// keyboard, and the words typed during and right after the round are in the
// note. When the change is to the note itself, the editor shows the other
// copy's text in place, and the words typed next go where the caret was.
// When the round swaps the database (the other copy's full version), the
// note opens again where it was, with the keyboard, and the previews dialog
// that comes up by itself afterwards takes none: the words typed while it is
// up are in the note. When the other copy moved the note to the trash or
// destroyed it, the editor stays with what was typed, and its save brings
// the note back. Words typed and not saved stay in the editor through every
// round that reloads the rows, also a second one before the save (the
// other copy's version of the note is kept beside it then).
inline void RoundEditorCase::editorStaysThroughRoundRows(const QString& only)
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("plain");
    for (const char* road : {"Sync All", "automatic sync"}) {
        for (const char* place : {"cell", "tab", "window"}) {
            if (only != QLatin1String(place))
                continue;
            for (const char* change : {"another note", "the note itself", "full version"})
                QTest::addRow("%s, %s, %s", road, place, change) << road << place << change << false;
        }
    }
    for (const char* place : {"cell", "tab", "window"}) {
        if (only != QLatin1String(place))
            continue;
        QTest::addRow("Sync All, %s, another note, plain", place) << "Sync All" << place << "another note" << true;
        for (const char* change : {"trashed", "destroyed"})
            QTest::addRow("Sync All, %s, the note %s", place, change) << "Sync All" << place << change << false;
        QTest::addRow("Sync All, %s, the note itself unsaved, two rounds", place)
            << "Sync All" << place << "the note itself unsaved, two rounds" << false;
    }
}

inline void RoundEditorCase::editorStaysThroughRoundRow()
{
    QFETCH(QString, road);
    QFETCH(QString, place);
    QFETCH(QString, change);
    QFETCH(bool, plain);
    setUpCopies();
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* store = m_store;
    ZNoteStore* other = copies.b();
    const bool twoRounds = change == "the note itself unsaved, two rounds";
    const bool sameNote = change == "the note itself" || twoRounds;
    const bool swaps = change == "full version";
    const bool goes = change == "trashed" || change == "destroyed";

    // Two notes in Home on both copies; the user edits "Packing list".
    setUpTwoNotes(plain);
    if (QTest::currentTestFailed())
        return;
    const QString packing = m_packingUid;
    const QString groceries = m_groceriesUid;
    ZNoteListView* list = m_win->gui->noteListView();
    const auto noteIn = [](ZNoteStore* s, const QString& uid) { return s->loadNote(uid); };
    const auto openFrame = [&]() { return packingEditor(place); };
    openPackingAndType(place, plain);
    if (QTest::currentTestFailed())
        return;
    QPointer<ZNoteCellEditor> frame = openFrame();

    // The other copy changes a note and publishes it.
    if ((sameNote || swaps) && !twoRounds) {
        // Written here first, so that the other copy changes what this
        // editor shows, or its full version holds what was typed here.
        QVERIFY(frame->saveData());
        QVERIFY(copies.sync(store));
        QVERIFY(copies.sync(other));
    }
    const QString changed = sameNote ? packing : groceries;
    const QString otherText = plain ? noteIn(other, changed)->getContent(true) + QStringLiteral("\nfromothercopy")
                                    : noteIn(other, changed)->getContent(true) + QStringLiteral("<p>fromothercopy</p>");
    QVERIFY(copies.editNote(other, changed, otherText));
    if (goes) {
        QVERIFY(other->deleteNote(packing));
        if (change == "destroyed")
            QVERIFY(other->destoryNote(packing));
    }
    if (swaps) {
        other->cloudStorage()->uploadFullForce();
        QVERIFY(copies.settle(other));
    } else {
        QVERIFY(copies.sync(other));
    }

    // Keys typed while the round is under way (its rows are in): with the
    // note itself changed, the editor is left without edits for the round
    // to show the other copy's text in it.
    QMetaObject::Connection during;
    if (!sameNote && !swaps) {
        QPointer<QWidget> typingIn = frame->window();
        during = connect(store, &ZNoteStore::categoriesReloaded, this,
                         [typingIn] {
                             // Reaches no note when the window went.
                             if (typingIn && typingIn->isVisible())
                                 typeAtKeyboard(typingIn, QStringLiteral("duringround"));
                         });
    }
    const auto disconnectDuring = qScopeGuard([&] { disconnect(during); });
    // The previews dialog that comes up by itself after the other copy's
    // full version stays up: the user types on while it is there.
    QTimer previewsUp;
    bool typedWhilePreviews = false;
    if (swaps) {
        m_dialogs->keepShown = true;
        ZThumbnailDialog::setStartDelay(60000);
        previewsUp.setInterval(0);
        connect(&previewsUp, &QTimer::timeout, this, [&] {
            auto* previews = m_win->host->findChild<ZThumbnailDialog*>();
            if (typedWhilePreviews || !previews || !previews->isVisible())
                return;
            typedWhilePreviews = true;
            // Once the window system has had its say on the dialog shown.
            QWindowSystemInterface::flushWindowSystemEvents();
            QCoreApplication::sendPostedEvents();
            if (QWidget* keyboard = QApplication::activeWindow())
                typeAtKeyboard(keyboard, QStringLiteral("midsentence"));
        });
        previewsUp.start();
    }
    const auto previewsGo = qScopeGuard([] { ZThumbnailDialog::setStartDelay(300); });
    Rounds rounds(m_win->host);
    QVERIFY(rounds.start(road));
    QTRY_VERIFY_WITH_TIMEOUT(noteIn(store, changed)->getContent(true).contains(QLatin1String("fromothercopy")), 15000);
    QVERIFY(copies.settle(store));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (swaps) {
        QTRY_VERIFY_WITH_TIMEOUT(typedWhilePreviews, 15000);
        previewsUp.stop();
    }
    if (twoRounds) {
        // Typed on, unsaved; a second round reloads the rows (the other
        // copy changed another note) before any save.
        QTRY_VERIFY(openFrame());
        QCOMPARE(openFrame(), frame.data());
        QVERIFY(frame->getEditor()->isDirty());
        typeAtKeyboard(frame->window(), QStringLiteral("betweenrounds"));
        QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("firstlinebetweenrounds")));
        QVERIFY(copies.editNote(other, groceries, noteIn(other, groceries)->getContent(true)
                                                      + QStringLiteral("<p>secondchange</p>")));
        QVERIFY(copies.sync(other));
        QVERIFY(rounds.start(road));
        QTRY_VERIFY_WITH_TIMEOUT(
            noteIn(store, groceries)->getContent(true).contains(QLatin1String("secondchange")), 15000);
        QVERIFY(copies.settle(store));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The editor is where it was, on its note, with the keyboard: the same
    // one, unless the database was swapped.
    QTRY_VERIFY(openFrame());
    if (!swaps)
        QCOMPARE(openFrame(), frame.data());
    frame = openFrame();
    QTRY_VERIFY(frame->isVisible());
    QWidget* inner = frame->getEditor()->getEditor();
    QTRY_COMPARE(frame->window()->focusWidget(), inner);
    if (change != "destroyed")
        QCOMPARE(frame->getNote(), noteIn(store, packing));
    if (!plain)
        QTRY_VERIFY(!htmlEditor(*frame)->isLoading());
    typeAtKeyboard(frame->window(), QStringLiteral("secondline"));
    QTRY_VERIFY(frame->getEditor()->htmlDigestString().contains(QLatin1String("secondline")));
    if (place == "cell")
        QCOMPARE(list->cellDelegate()->editedNote(), frame->getNote());
    else if (place == "tab")
        QCOMPARE(m_win->gui->centerTabWidget()->currentWidget(), frame.data());
    const int warnings = m_dialogs->warnings;
    QVERIFY(frame->saveData());
    QVERIFY(noteIn(store, packing));
    const QString stored = noteIn(store, packing)->getContent(true);
    for (const char* word : {"firstline", "secondline"})
        QVERIFY2(stored.contains(QLatin1String(word)), qPrintable(stored));
    if (goes) {
        // Back out of the trash, or stored again, into Home; the user is told.
        QCOMPARE(noteIn(store, packing)->getNoteflag() & 1, 0);
        QCOMPARE(noteIn(store, packing)->getCategoryId(), m_homeUid);
        QCOMPARE(m_dialogs->warnings, warnings + 1);
    }
    if (!sameNote && !swaps) {
        QVERIFY2(stored.contains(QLatin1String("firstlineduringroundsecondline")), qPrintable(stored));
    } else if (twoRounds) {
        // Every word typed is in the note; the other copy's version, saved
        // over, is beside it, and the user is told.
        QVERIFY2(stored.contains(QLatin1String("firstlinebetweenroundssecondline")), qPrintable(stored));
        QCOMPARE(m_dialogs->warnings, warnings + 1);
    } else if (swaps) {
        // Opened again in place, the caret where it was; the previews
        // dialog took none of the words.
        QVERIFY2(stored.contains(QLatin1String("firstlinemidsentencesecondline")), qPrintable(stored));
    } else {
        // Shown in place: the words typed next follow the caret's.
        if (sameNote)
            QVERIFY2(stored.contains(QLatin1String("fromothercopy")), qPrintable(stored));
        QVERIFY2(stored.contains(QLatin1String("firstlinesecondline")), qPrintable(stored));
    }
    // No version went beside the note: nothing was saved over unseen; or,
    // for a save over the other copy's version, that version alone.
    QStringList beside;
    for (ZNote* note : store->fetchNoteList(store->loadCategory(m_homeUid, false))) {
        if (note->getName().contains(QLatin1String("conflicting")))
            beside << note->getContent(true);
    }
    QCOMPARE(beside.size(), twoRounds ? 1 : 0);
    if (twoRounds)
        QVERIFY2(beside.first().contains(QLatin1String("fromothercopy")) && !beside.first().contains("betweenrounds"),
                 qPrintable(beside.first()));
    // (A note taken out of the trash by a save is listed at the next
    // showing of its category.)
    if (change != "trashed")
        QTRY_COMPARE(list->modelData().size(), twoRounds ? 3 : 2);
    if (place == "window")
        frame->window()->close();
    else if (place == "tab")
        QCOMPARE(m_win->gui->closeCenterTab(noteIn(store, packing)), 0);
}

} // namespace CatalogSyncFixture

#endif
