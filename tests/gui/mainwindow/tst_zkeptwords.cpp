// What a save could not write stays the user's through a round that puts
// another database in place. Words an editor keeps after a save failed on a
// full disk (the save every minute ran while the failure was told) are
// written, or asked about, before the store takes a full version, and the
// note shows them after it, in the grid's cell, a tab or a note window, in
// the rich and in the plain text editor. A title given to a note that waits
// for the changes kept here to be put back is not stored in its place
// meanwhile, its tab or window does not close without asking, and it is
// written once the note is back.
#include "swapeditorcase.h"

#include "zstyleeditor.h"

using namespace CatalogSyncFixture;

class TestZKeptWords : public Case
{
    Q_OBJECT

private slots:
    // (The window alone: every window shown takes the keyboard.)
    void initTestCase() { startWindow(false); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup();

    void wordsOfFailedSaveOutliveVersion_data();
    void wordsOfFailedSaveOutliveVersion();
    void titleWaitsForRow_data();
    void titleWaitsForRow();

private:
    // Two copies of one store over one cloud: this one (m_store) shown in
    // the window, the other a store of its own. Both hold the categories
    // Home and Projects and, in Home, the note "Garden project plan"
    // (m_gardenUid), a plain text note with plain; the list shows Home.
    void setUpKeptCopies(bool plain = false);
    // The user opens the note uid in place ("cell", "tab" or "window").
    void open(const QString& uid, const QString& place);
    // The note's title as its row holds it now.
    QString storedTitle(const QString& uid) const;

    QString m_projectsUid;
    QString m_gardenUid;
};

namespace {

// The window signed in, its account manager syncing as the user has it.
// Signed out again when it goes.
class SignedIn
{
public:
    explicit SignedIn(QWidget* host)
        : manager(host->findChild<ZAccountManager*>())
    {
        ZNoteSession::getInstance()->loginFlag = 1;
    }
    ~SignedIn() { ZNoteSession::getInstance()->loginFlag = 0; }
    ZAccountManager* manager;
    Q_DISABLE_COPY(SignedIn)
};

} // namespace

void TestZKeptWords::cleanup()
{
    DiskFullSeam::disarm();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<ZNoteEditor*>(widget))
            window->hide();
    }
    cleanUpRow();
}

void TestZKeptWords::setUpKeptCopies(bool plain)
{
    bindCopies();
    if (QTest::currentTestFailed())
        return;
    ZSyncScenario& copies = *m_copies;
    ZNoteStore* mine = copies.a();
    ZNoteCategory* home = copies.addCategory(mine, QStringLiteral("Home"));
    ZNoteCategory* projects = copies.addCategory(mine, QStringLiteral("Projects"));
    QVERIFY(home && projects);
    m_homeUid = home->getUid();
    m_projectsUid = projects->getUid();
    ZNote* garden = nullptr;
    if (plain) {
        // Its text in its row, and in the plain text editor.
        garden = new ZNote;
        garden->setStore(mine);
        garden->setContentType(ZNOTE_TYPE_TEXT);
        garden->setName(QStringLiteral("Garden project plan"));
        garden->setCategoryId(home->getUid());
        QVERIFY(mine->insertNote(garden, home));
        garden->setContent(QStringLiteral("Dig the beds"));
        QVERIFY(garden->saveNote());
    } else {
        garden = ZSyncScenario::addNote(mine, QStringLiteral("Garden project plan"),
                                        QStringLiteral("<p>Dig the beds</p>"), home);
    }
    QVERIFY(garden);
    m_gardenUid = garden->getUid();
    showThisCopy();
    if (QTest::currentTestFailed())
        return;
    showInList(m_homeUid, 1);
}

void TestZKeptWords::open(const QString& uid, const QString& place)
{
    ZNote* note = m_store->loadNote(uid);
    QVERIFY(note);
    if (place == "cell") {
        openCell(uid);
        if (QTest::currentTestFailed())
            return;
    } else if (place == "tab") {
        QCOMPARE(m_win->gui->openCenterTab(note, QString()), 0);
    } else {
        QPointer<ZNoteEditor> window = ZNoteEditor::openInWindow(note);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    ZNoteCellEditor* frame = editorOn(uid, place);
    QVERIFY(frame);
    if (htmlEditor(*frame))
        QTRY_VERIFY_WITH_TIMEOUT(!htmlEditor(*frame)->isLoading(), 15000);
}

QString TestZKeptWords::storedTitle(const QString& uid) const
{
    QSqlQuery row(ZNoteStoreTestAccess::database(m_store));
    row.prepare(QStringLiteral("SELECT title FROM note WHERE uid = ?"));
    row.addBindValue(uid);
    return row.exec() && row.next() ? row.value(0).toString() : QString();
}

void TestZKeptWords::wordsOfFailedSaveOutliveVersion_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("plain");
    // A rich note, then a plain text note in the plain text editor.
    for (const bool plain : {false, true}) {
        for (const char* place : {"cell", "tab", "window"}) {
            // A round that finds the other copy's forced version and takes
            // it; the user's Force Download of the newest full version.
            // A switch to a snapshot of the store, and the way back from one.
            for (const char* road : {"Sync All", "Force Download", "snapshot", "Back"})
                QTest::addRow("%s%s, %s", plain ? "plain, " : "", place, road) << place << road << plain;
        }
    }
}

void TestZKeptWords::wordsOfFailedSaveOutliveVersion()
{
    QFETCH(QString, place);
    QFETCH(QString, road);
    QFETCH(bool, plain);
    setUpKeptCopies(plain);
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* store = m_store;
    ZNoteStore* other = m_copies->b();
    const QString garden = m_gardenUid;

    ZNoteStoreCStorage* cs = store->cloudStorage();
    const bool snapshots = road == "snapshot" || road == "Back";
    QString snapshot;
    if (snapshots) {
        // A snapshot of the store as it is; for Back, the store shows it.
        QCOMPARE(cs->uploadFullForce(), 0);
        QVERIFY(m_copies->settle(store));
        QCOMPARE(cs->addSnapshot(), 0);
        QVERIFY(m_copies->settle(store));
        snapshot = cs->listSnapshot().value(0);
        QVERIFY(!snapshot.isEmpty());
        if (road == "Back") {
            QVERIFY(ZStoreEditors::release(store, nullptr));
            QCOMPARE(cs->switch2Snapshot(snapshot), 0);
            QVERIFY(m_copies->settle(store));
            QTRY_COMPARE_WITH_TIMEOUT(m_win->gui->noteListView()->modelData().size(), 1, 15000);
        }
    } else {
        // The other copy adds a note and publishes its store whole, forced.
        QVERIFY(ZSyncScenario::addNote(other, QStringLiteral("Seed order"), QStringLiteral("<p>Tomatoes</p>"),
                                       other->loadCategory(m_homeUid, false)));
        QCOMPARE(other->cloudStorage()->uploadFullForce(), 0);
        QVERIFY(m_copies->settle(other));
    }

    open(garden, place);
    if (QTest::currentTestFailed())
        return;
    QPointer<ZNoteCellEditor> frame = editorOn(garden, place);
    QCOMPARE(bool(textEditor(*frame)), plain);
    typeInto(*frame, QStringLiteral(" keptline"));
    QTRY_VERIFY_WITH_TIMEOUT(frame->getEditor()->htmlDigestString().contains(QLatin1String("keptline")), 15000);

    // The disk is full. The save fails and says so; while that is told, the
    // save every minute runs and fails as well; then the user makes room
    // and answers OK.
    DiskFullSeam::armAt(store->getStoreRootPath(), QStringLiteral("*"), 0);
    bool ticked = false;
    m_dialogs->warnings = 0;
    m_dialogs->onWarning = [&]() {
        if (!ticked && frame) {
            ticked = true;
            frame->saveData();
        }
        DiskFullSeam::disarm();
    };
    if (place == "cell") {
        // A click on another category: the list would show other notes.
        QVERIFY(m_win->gui->catalogView()->selectCatalog(store->loadCategory(m_projectsUid, false)));
    } else {
        frame->getEditor()->saveAction()->trigger();
    }
    QVERIFY(ticked);
    QCOMPARE(m_dialogs->warnings, 1);
    QVERIFY2(m_dialogs->lastWarning.contains(QLatin1String("the changes are kept in the editor")),
             qPrintable(m_dialogs->lastWarning));
    m_dialogs->onWarning = nullptr;
    DiskFullSeam::disarm();
    QVERIFY(!store->storedNoteBody(store->loadNote(garden)).contains(QLatin1String("keptline")));

    // The full version comes down.
    QSignalSpy swapped(store, &ZNoteStore::dbSwapped);
    SignedIn signedIn(m_win->host);
    QVERIFY(signedIn.manager);
    if (road == "Sync All") {
        signedIn.manager->actSyncAllStorage->trigger();
    } else if (road == "Force Download") {
        QCOMPARE(ZNoteSession::getInstance()->getCurrStore(), store);
        signedIn.manager->actDownloadForce->trigger();
    } else {
        // As the snapshot dialog runs them.
        QVERIFY(ZStoreEditors::release(store, nullptr));
        if (road == "snapshot")
            cs->switch2Snapshot(snapshot);
        else
            cs->back2Current();
    }
    QTRY_VERIFY_WITH_TIMEOUT(swapped.count() > 0, 15000);
    QVERIFY(m_copies->settle(store));

    // The other copy's version is here, and so are the words: in the note
    // as stored, and in its editor, open where it was.
    bool seedOrder = false;
    for (ZNote* note : store->fetchNoteList())
        seedOrder = seedOrder || note->getName() == QLatin1String("Seed order");
    QCOMPARE(seedOrder, !snapshots);
    ZNote* note = store->loadNote(garden);
    QVERIFY(note);
    const QString stored = store->storedNoteBody(note);
    QVERIFY2(stored.contains(QLatin1String("keptline")), qPrintable(stored));
    QTRY_VERIFY_WITH_TIMEOUT(editorOn(garden, place), 15000);
    frame = editorOn(garden, place);
    if (!plain)
        QTRY_VERIFY_WITH_TIMEOUT(!htmlEditor(*frame)->isLoading(), 15000);
    QVERIFY2(frame->getEditor()->htmlDigestString().contains(QLatin1String("keptline")),
             qPrintable(frame->getEditor()->htmlDigestString()));
    QVERIFY(frame->saveData());
    if (place == "window")
        frame->window()->close();
    else if (place == "tab")
        QCOMPARE(m_win->gui->closeCenterTab(note), 0);
}

void TestZKeptWords::titleWaitsForRow_data()
{
    QTest::addColumn<QString>("place");
    for (const char* place : {"tab", "window"})
        QTest::newRow(place) << place;
}

void TestZKeptWords::titleWaitsForRow()
{
    QFETCH(QString, place);
    setUpKeptCopies();
    if (QTest::currentTestFailed())
        return;
    ZNoteStore* store = m_store;
    ZNoteStoreCStorage* cs = store->cloudStorage();
    // The cloud's full version, and after it a note made here and not sent.
    QCOMPARE(cs->uploadFullForce(), 0);
    QVERIFY(m_copies->settle(store));
    ZNote* made = ZSyncScenario::addNote(store, QStringLiteral("Seed order"), QStringLiteral("<p>Tomatoes</p>"),
                                         store->loadCategory(m_homeUid, false));
    QVERIFY(made);
    const QString uid = made->getUid();
    // Listed, and opened in its cell: a note the store adds opens no
    // editor by itself.
    ZNoteCellDelegate* cells = m_win->gui->noteListView()->cellDelegate();
    QTRY_COMPARE_WITH_TIMEOUT(m_win->gui->noteListView()->modelData().size(), 2, 15000);
    openCell(uid);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(cells->editedNote() && cells->editedNote()->getUid() == uid, 15000);
    cells->commitAndCloseEditor();
    open(uid, place);
    if (QTest::currentTestFailed())
        return;

    // Force Download; the disk fills up as the version is put in place, so
    // the changes kept here cannot go back over it: they wait for the next
    // sync, and the editor opens again on what it held.
    FillsAtSwap fills;
    fills.arm(store);
    {
        SignedIn signedIn(m_win->host);
        QVERIFY(signedIn.manager);
        signedIn.manager->actDownloadForce->trigger();
        QVERIFY(m_copies->settle(store));
    }
    QVERIFY(DiskFullSeam::refused() > 0);
    DiskFullSeam::disarm();
    QVERIFY(!store->hasNoteRow(uid));
    QTRY_VERIFY_WITH_TIMEOUT(editorOn(uid, place), 15000);
    QPointer<ZNoteCellEditor> frame = editorOn(uid, place);
    QTRY_VERIFY_WITH_TIMEOUT(!htmlEditor(*frame)->isLoading(), 15000);
    QVERIFY(!frame->getEditor()->isDirty());

    // The user gives it a title through its style dialog: nothing is stored
    // in the note's place while it waits, and the editor says so.
    m_dialogs->answer = [](QDialog* dialog) {
        if (auto* style = qobject_cast<ZStyleEditor*>(dialog))
            style->titleEdit->setText(QStringLiteral("Seed order for spring"));
        return int(QDialog::Accepted);
    };
    frame->styleButton()->click();
    m_dialogs->answer = nullptr;
    QCOMPARE(frame->getNote()->getName(), QStringLiteral("Seed order for spring"));
    QVERIFY(!store->hasNoteRow(uid));
    QVERIFY2(frame->lastError().contains(QLatin1String("next sync")), qPrintable(frame->lastError()));
    QVERIFY(frame->hasUnsavedEdits());

    // Closing the tab or window asks first, as over words not saved yet;
    // kept, the editor stays open with the title.
    int asked = 0;
    m_dialogs->answer = [&asked](QDialog* dialog) {
        if (qobject_cast<QMessageBox*>(dialog))
            ++asked;
        return int(QMessageBox::Cancel);
    };
    if (place == "window")
        QVERIFY(!frame->window()->close());
    else
        QCOMPARE(m_win->gui->closeCenterTab(frame->getNote()), -1);
    m_dialogs->answer = nullptr;
    QCOMPARE(asked, 1);
    QVERIFY(frame);
    QCOMPARE(editorOn(uid, place), frame.data());
    QCOMPARE(frame->getNote()->getName(), QStringLiteral("Seed order for spring"));
    QVERIFY(frame->hasUnsavedEdits());

    // The next sync puts the note back, and the title is written into it;
    // the editor goes on with it where it is.
    // (The store read its storages again from a profile that has none.)
    cs = store->cloudStorage();
    cs->storages = {m_forThis.data()};
    QVERIFY(m_copies->sync(store));
    QTRY_VERIFY_WITH_TIMEOUT(store->hasNoteRow(uid), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(storedTitle(uid), QStringLiteral("Seed order for spring"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(editorOn(uid, place), frame.data(), 15000);
    QCOMPARE(frame->getNote(), store->loadNote(uid));
    QVERIFY(!frame->hasUnsavedEdits());
    if (place == "window")
        frame->window()->close();
    else
        QCOMPARE(m_win->gui->closeCenterTab(store->loadNote(uid)), 0);
}

QTEST_MAIN(TestZKeptWords)
#include "tst_zkeptwords.moc"
