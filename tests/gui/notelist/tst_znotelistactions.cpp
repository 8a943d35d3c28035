/*
 * Exercises the note list's actions: context menus, making, deleting, pinning, tagging and linking
 * notes, grid keys, the most-used menus and the search scopes. Tests call the view's slots or
 * trigger its menu entries, then compare three places: the grid's model, the note objects and the
 * rows read straight from the database. ListFixture supplies a view with a store, a category and a
 * fake main window that records calls. The grid often follows a change in a later event pass,
 * hence the QTRY checks. Session, clock and settings are shared by the whole process, so init()
 * and cleanup() reset them around every test.
 */
#include "listfixture.h"
#include "tolvartableview.h"
#include "zappsettings.h"
#include "zextensionmanager.h"
#include "zguiclock.h"
#include "zitemroles.h"
#include "zmenuview.h"
#include "znotecelldelegate.h"
#include "znotehistory.h"
#include "znotelistfilterproxymodel.h"
#include "znotesearchbox.h"
#include "znotesession.h"
#include "znewnoteplace.h"
#include "znotestoretestaccess.h"
#include "znotetablemodel.h"
#include "znotetag.h"
#include "znotetemplate.h"
#include "znotetitle.h"
#include "zshortcutmenumodel.h"
#include "zstat.h"
#include "zutils.h"
#include "../../widgets/fakedialogprovider.h"
#include "../navigation/catalogfixture.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

namespace {

// The texts of a menu's entries, "-" for a separator.
QStringList texts(const QMenu* menu)
{
    // A null menu gives an empty list, so a context menu that was not created can be compared like
    // any other: its joined text is empty.
    QStringList out;
    if (!menu)
        return out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// A menu of things filled as when it opens.
QStringList opened(ZMenuView* menu)
{
    // The entries are filled in by aboutToShow, so the signal stands in for popping the menu up.
    // The texts are copied before aboutToHide, after which the entries need no longer exist.
    emit menu->aboutToShow();
    const QStringList out = texts(menu);
    emit menu->aboutToHide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

// The entry of that text, as the menu shows it when opened; a test fails
// (instead of crashing) on a missing one.
QAction* entry(ZMenuView* menu, const QString& text)
{
    // Unlike opened(), this leaves the menu in its shown state: the returned action belongs to the
    // menu and the caller still has to trigger it.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    // Static, because the caller uses the pointer after this function has returned. Nothing is
    // connected to it, so triggering it has no effect.
    static QAction missing(QStringLiteral("missing"));
    // qFail() records the failure but does not leave the calling test, so a usable action must
    // still be returned.
    QTest::qFail(qPrintable(QStringLiteral("no menu entry ") + text), __FILE__, __LINE__);
    return &missing;
}

// Reads the links that start at one note as "name|dest|type" strings in the order they were
// inserted. A query that fails gives an empty list, the same as no links.
QStringList links(ZNoteStore* store, const QString& src)
{
    QStringList out;
    QSqlQuery q(ZNoteStoreTestAccess::database(store));
    q.prepare(QStringLiteral("SELECT name, dest, type FROM extdata WHERE src = :s ORDER BY rowid"));
    q.bindValue(QStringLiteral(":s"), src);
    if (q.exec()) {
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                       + q.value(2).toString();
    }
    return out;
}

// Reads the flag from the database instead of the note object, so that it shows what was really
// written: 1 for a trashed note, 0 for a listed one, -1 when there is no such row or the query
// fails.
int flagOf(ZNoteStore* store, const QString& uid)
{
    QSqlQuery q(ZNoteStoreTestAccess::database(store));
    q.prepare(QStringLiteral("SELECT noteflag FROM note WHERE uid = :u"));
    q.bindValue(QStringLiteral(":u"), uid);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// Builds the string links() gives for one stored link to a note, so that expected and stored links
// can be compared as plain lists.
QString linkTo(const QString& name, ZNote* note)
{
    return name + QStringLiteral("|note://") + ZNote::noteResourceHost() + QStringLiteral("/notes/")
           + note->getUid() + QStringLiteral("|1");
}

} // namespace

// The temporary directory is a member so that the settings path stays valid for the whole run.
// Note types carried as numbers in the rows below are category flags: 0 ordinary, 1 virtual, 8
// locked and 16 trash.
class TestZNoteListActions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_appDir;

    static void setCurrent(ListFixture& l, int row, int column)
    {
        // Row and column are those of the proxy model, which is what the table shows. A cell past
        // the last note is accepted as well and leaves the view without a current note.
        l.view.tableView()->setCurrentIndex(l.view.proxyModel()->index(row, column));
    }
    // Hands the key straight to the view's handler. Focus and shortcuts play no part here;
    // ctrlNInTheGrid() sends real key clicks because it tests just those.
    static void press(ListFixture& l, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        l.view.onNoteTableKeyPressed(&event);
    }

private slots:
    // The settings path is set before the first view is made, so the tests do not read or change
    // the settings of the user running them.
    void initTestCase()
    {
        ZAppSettings::setAppDirPath(m_appDir.path());
        TolvarNoteData::init();
    }
    void init()
    {
        // Tests set these keys for their own needs; an empty value in their place keeps one test's
        // colours or heights out of the next.
        for (const char* key : {"notelist.randomStyle", "notelist.previewStyle", "notelist.focusHeight",
                                "notelist.normalHeight"})
            ZAppSettings::setQuickValue(QLatin1String(key), QVariant());
        ZGuiClock::setSource(nullptr);
    }
    // Notes, categories and the fake main window live no longer than the test function that made
    // them, so the pointers the singletons hold must be dropped before the next test runs.
    void cleanup()
    {
        ZNoteSession::getInstance()->setCurrNote(nullptr);
        ZNoteSession::getInstance()->setCurrCategory(nullptr);
        ZGuiClock::setSource(nullptr);
        ZExtensionManager::getInstance()->mainWindow = nullptr;
    }

    // Each row gives the kind of category, whether a note is current, whether it is pinned,
    // whether the store has virtual categories, and the expected entries joined by commas.
    void contextMenu_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("withNote");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("virtuals");
        QTest::addColumn<QString>("expected");
        // The shared parts of the expected texts. "create" and "open" end in a comma so that the
        // next part can follow directly; "tail" closes the list and has none.
        const QString create = "New Note,New Note From Templates,-,";
        const QString open = "Open In Tab,Open In Window,-,";
        const QString tail = "-,Delete Note,-,Choose category,Add Tag";
        QTest::newRow("ordinary, no note") << 0 << false << false << false << "New Note,New Note From Templates,-";
        QTest::newRow("ordinary") << 0 << true << false << false
                                  << create + open + "Make Note Top,Select Note,Select All Note,Add Favorite,"
                                                     "Note History," + tail;
        QTest::newRow("ordinary, pinned") << 0 << true << true << false
                                          << create + open + "Remove Top,Select Note,Select All Note,Add Favorite,"
                                                             "Note History," + tail;
        QTest::newRow("ordinary, virtual categories") << 0 << true << false << true
                                                      << create + open + "Make Note Top,Select Note,Select All Note,"
                                                                         "Add Favorite,Note History,Add ShortCut To,"
                                                          + tail;
        // An empty expectation stands for nothing to show, and then showNoteContextMenu() must not
        // run a menu either.
        QTest::newRow("virtual, no note") << 1 << false << false << true << QString();
        QTest::newRow("virtual") << 1 << true << false << true
                                 << open + "Make Note Top,Select Note,Select All Note,Remove from this Catagory,"
                                           "Note History,Add ShortCut To," + tail;
        // A locked category offers no way to make notes: with no current note, unlocking it is all
        // that is left.
        QTest::newRow("locked, no note") << 8 << false << false << false << "Unlock Node";
        QTest::newRow("locked") << 8 << true << true << false
                                << "Unlock Node," + open + "Remove Top,Select Note,Select All Note,Note History," + tail;
        QTest::newRow("trash, no note") << 16 << false << false << false
                                        << "Restore Note,-,Destory Note,Destory All Note";
        // In the trash a current note adds the entries that can take it out, but not opening or
        // shortcuts, although the store has virtual categories in this row.
        QTest::newRow("trash") << 16 << true << false << true
                               << "Restore Note,-,Destory Note,Destory All Note,-,Choose category,Add Tag";
        // Its own flags make the category one of the store's virtual ones.
        QTest::newRow("virtual and locked") << 9 << true << false << false
                                            << create + open + "Make Note Top,Select Note,Select All Note,"
                                                               "Remove from this Catagory,Note History,"
                                                               "Add ShortCut To," + tail;
    }
    // The menu for the category's kind, with and without a current note.
    void contextMenu()
    {
        // Order matters below: the store is prepared while the category is still ordinary, then
        // the grid is filled, then the flag is set, and the menu is built last.
        QFETCH(int, flags);
        QFETCH(bool, withNote);
        QFETCH(bool, pinned);
        QFETCH(bool, virtuals);
        QFETCH(QString, expected);
        ListFixture l(3);
        // Every store has its favourite category, a virtual one.
        if (!virtuals) {
            // With flag 0 the favourites count as an ordinary category, so the store has no
            // virtual one left and "Add ShortCut To" must stay away.
            for (ZNoteCategory* c : l.f.store->fetchCategoryByType(1))
                c->setFlag(0);
        }
        if (virtuals) {
            ZNoteCategory* shortcuts = new ZNoteCategory;
            shortcuts->setName(QStringLiteral("Reading list"));
            shortcuts->setStore(l.f.store);
            shortcuts->setFlag(1);
            QVERIFY(l.f.store->insertCategory(shortcuts));
        }
        if (pinned)
            QVERIFY(l.f.store->moveNote2Top(l.notes.first()));
        l.view.setModelData(l.notes, false);
        l.category->setFlag(flags);
        if (withNote) {
            // Pinning can change a note's row, so its cell is looked up by uid. The result is an
            // index of the source model and has to be mapped to the proxy the table works with.
            const QModelIndexList found = l.view.noteModel()->findMatchItem(ZUidRole, l.notes.first()->getUid());
            l.view.tableView()->setCurrentIndex(l.view.proxyModel()->mapFromSource(found.first()));
            QCOMPARE(l.view.getCurrNote(), l.notes.first());
        }
        // The caller owns the menu it gets back, hence the scoped pointer.
        QScopedPointer<QMenu> menu(l.view.createNoteContextMenu());
        QCOMPARE(texts(menu.data()).join(QLatin1Char(',')), expected);

        // Shown through the dialog seam at the point on the screen.
        FakeDialogProvider dialogs;
        l.view.showNoteContextMenu(QPoint(5, 7));
        // With nothing to show no menu is run, so the fake's counter stays at 0; otherwise it runs
        // exactly once.
        QCOMPARE(dialogs.menuRuns, expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty())
            QCOMPARE(dialogs.lastPos, l.view.tableView()->viewport()->mapToGlobal(QPoint(5, 7)));
        // Nothing without a current category.
        l.gui.currCategoryAnswer = nullptr;
        // The view asks the main window for the current category; given null, it returns no menu
        // at all instead of an empty one.
        QVERIFY(!l.view.createNoteContextMenu());
    }

    // "Choose category" lists the store's ordinary categories, the most used
    // first; "Add Tag" its tags likewise; choosing moves or tags the note.
    void thingMenus()
    {
        ListFixture l(2);
        ZNoteCategory* work = l.f.category(QStringLiteral("Work"));
        ZNoteCategory* home = l.f.category(QStringLiteral("Home"));
        ZNoteTag* red = new ZNoteTag;
        red->setName(QStringLiteral("red"));
        red->setStore(l.f.store);
        QVERIFY(l.f.store->insertTag(red));
        ZNoteTag* blue = new ZNoteTag;
        blue->setName(QStringLiteral("blue"));
        blue->setStore(l.f.store);
        QVERIFY(l.f.store->insertTag(blue));
        // One recorded use each is enough to lift "Home" and "blue" above the entries that were
        // never used.
        l.f.store->updateThingStat(home, ZSTAT_CATEGORY);
        l.f.store->updateThingStat(blue, ZSTAT_TAG);
        l.view.setModelData(l.notes, false);
        setCurrent(l, 0, 0);
        ZNote* note = l.view.getCurrNote();
        QVERIFY(note);
        QScopedPointer<QMenu> menu(l.view.createNoteContextMenu());
        // The most used first: swapped with the first entry.
        QCOMPARE(opened(l.view.catalogMenu()), (QStringList{"Home", "-", "Work", "Inbox"}));
        // The tags were inserted as red, blue; the used one changes places with the first, which
        // gives blue, red, and the separator divides used from unused.
        QCOMPARE(opened(l.view.tagMenu()), (QStringList{"blue", "-", "red"}));

        // A trashed note chosen into a category leaves the trash for it.
        const QString uid = note->getUid();
        // From here the note is reached through the trash's own list; the uid was kept because it
        // is what still identifies the note across the deletion.
        QVERIFY(l.f.store->deleteNote(note));
        ZNoteCategory* trash = l.f.store->getTrashCategory();
        QList<ZNote*> trashed = trash->fetchNoteList();
        QCOMPARE(trashed.size(), 1);
        note = trashed.first();
        QCOMPARE(note->getNoteflag(), 1);
        l.gui.currCategoryAnswer = trash;
        l.view.setModelData(trashed, true);
        setCurrent(l, 0, 0);
        // The menu depends on the current category, which is now the trash, so it is built anew.
        menu.reset(l.view.createNoteContextMenu());
        entry(l.view.catalogMenu(), QStringLiteral("Work"))->trigger();
        QCOMPARE(note->getCategoryId(), work->getUid());
        // Leaving the trash takes two changes, the flag and the category; both are read from the
        // database, not just from the object.
        QCOMPARE(flagOf(l.f.store, uid), 0);
        QSqlQuery row(ZNoteStoreTestAccess::database(l.f.store));
        QVERIFY(row.exec(QStringLiteral("SELECT categoryid FROM note WHERE uid = '%1'").arg(uid)) && row.next());
        QCOMPARE(row.value(0).toString(), work->getUid());
        QVERIFY(trash->fetchNoteList().isEmpty());
        // Fetched again by uid for the view of its new category, where the tag menu is tried next.
        note = l.f.store->loadNote(uid);
        QList<ZNote*> moved{note};
        l.gui.currCategoryAnswer = work;
        l.view.setModelData(moved, false);
        setCurrent(l, 0, 0);

        menu.reset(l.view.createNoteContextMenu());
        entry(l.view.tagMenu(), QStringLiteral("red"))->trigger();
        QCOMPARE(l.f.store->getNoteTagList(note), QList<ZNoteTag*>{red});
    }

    // "Choose category" on a trashed note moves it out of the trash also when
    // its category was deleted meanwhile; a move the store refuses at any
    // step leaves the note in the trash and the grid listing it.
    void chooseCategoryFromTrash_data()
    {
        // The text is the event of an SQLite trigger that aborts the write. Naming the column
        // picks which of the two steps fails: changing the category or clearing the trash flag.
        QTest::addColumn<QString>("refused");
        QTest::newRow("category gone") << QString();
        QTest::newRow("move refused") << "UPDATE OF categoryId";
        QTest::newRow("restore refused") << "UPDATE OF noteflag";
    }
    void chooseCategoryFromTrash()
    {
        QFETCH(QString, refused);
        ListFixture l(1);
        ZNoteCategory* work = l.f.category(QStringLiteral("Work"));
        ZNote* note = l.notes.first();
        const QString uid = note->getUid();
        QVERIFY(l.f.store->deleteNote(note));
        // Lets objects released with deleteLater() go before their category is deleted as well.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Kept now because the id is needed after the category has gone: a refused move must leave
        // it in the note's row.
        const QString goneId = l.category->getUid();
        QVERIFY(l.f.store->deleteCategory(l.category));
        QVERIFY(!l.f.store->loadCategory(goneId, false));
        ZNoteCategory* trash = l.f.store->getTrashCategory();
        QList<ZNote*> trashed = trash->fetchNoteList();
        QCOMPARE(trashed.size(), 1);
        note = trashed.first();
        l.gui.currCategoryAnswer = trash;
        l.view.setModelData(trashed, true);
        setCurrent(l, 0, 0);
        // The trigger is added after the note was trashed, since deleting it writes to the same
        // table and would be refused too.
        if (!refused.isEmpty()) {
            QSqlQuery q(ZNoteStoreTestAccess::database(l.f.store));
            // RAISE(ABORT) undoes the running statement and reports an error to the caller, which
            // is how the store learns of the refusal.
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER test_fail BEFORE %1 ON note "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(refused)));
        }
        FakeDialogProvider dialogs;
        QScopedPointer<QMenu> menu(l.view.createNoteContextMenu());
        entry(l.view.catalogMenu(), QStringLiteral("Work"))->trigger();
        // Lets a grid update that was put off run now, so that the checks see the final state.
        QCoreApplication::processEvents();

        QSqlQuery row(ZNoteStoreTestAccess::database(l.f.store));
        QVERIFY(row.exec(QStringLiteral("SELECT noteflag, categoryId FROM note WHERE uid = '%1'").arg(uid)) && row.next());
        if (refused.isEmpty()) {
            QVERIFY(dialogs.warnings.isEmpty());
            QCOMPARE(row.value(0).toInt(), 0);
            QCOMPARE(row.value(1).toString(), work->getUid());
            QCOMPARE(note->getCategoryId(), work->getUid());
            QCOMPARE(l.f.store->fetchNoteList(work), QList<ZNote*>{note});
            QVERIFY(trash->fetchNoteList().isEmpty());
            return;
        }
        // Whichever of the two steps fails, the user gets one message and not one per step.
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY(dialogs.warnings.first().contains(QStringLiteral("could not be moved to")));
        // Flag and category are both checked in both rows, so a move that stopped halfway, with
        // one column already changed, would be noticed.
        QCOMPARE(row.value(0).toInt(), 1);
        QCOMPARE(row.value(1).toString(), goneId);
        // The object in memory must agree with the row, or the grid would show a move that never
        // happened.
        QCOMPARE(note->getCategoryId(), goneId);
        QCOMPARE(note->getNoteflag(), 1);
        QCOMPARE(l.view.modelData(), QList<ZNote*>{note});
        QCOMPARE(trash->fetchNoteList(), QList<ZNote*>{note});
        QVERIFY(l.f.store->fetchNoteList(work).isEmpty());
    }

    // A tag that carries a script may change the note it tags: the frame
    // showing that note is shown anew. A frame showing another note, still
    // holding an edit that could not be written, is not touched: the edit
    // stays and is stored once writes work.
    void scriptedTagLeavesOtherFrames()
    {
        ZNoteSession::getInstance(); // the archive file engine
        ListFixture l(0);
        ZNote* kept = l.f.note(1, QStringLiteral("kept"), QStringLiteral("<p>K</p>"), l.category);
        ZNote* tagged = l.f.note(1, QStringLiteral("tagged"), QStringLiteral("<p>T</p>"), l.category);
        QVERIFY(kept && tagged);
        ZNoteTag* stamp = new ZNoteTag;
        stamp->setName(QStringLiteral("stamp"));
        stamp->setStore(l.f.store);
        stamp->setScript(QStringLiteral("(function(tag){ this.setName('stamped'); })"));
        QVERIFY(l.f.store->insertTag(stamp));
        QList<ZNote*> listed{kept, tagged};
        l.show(QSize(900, 600));
        l.view.setModelData(listed, false);
        layOut(l.view, 880);
        FakeDialogProvider dialogs;
        // Looks the cell up at each call, because an index taken earlier may no longer point to
        // the same note once the grid has changed.
        const auto cellOf = [&l](ZNote* of) {
            const QModelIndexList found = l.view.noteModel()->findMatchItem(ZUidRole, of->getUid());
            return l.view.proxyModel()->mapFromSource(found.first());
        };

        l.view.tableView()->setCurrentIndex(cellOf(kept));
        l.view.cellDelegate()->onOpenEditor(cellOf(kept));
        ZNoteCellEditor* frame = l.view.cellDelegate()->currentFrame();
        QVERIFY(frame && frame->getNote() == kept);
        // Leaves the frame of "kept" with an edit that exists nowhere else yet.
        typeInto(*frame, QStringLiteral("unwritten"));
        // Writes begin to fail only now, so the text is in the editor but cannot be stored when
        // the current cell changes.
        QVERIFY(l.f.failNoteWrites());
        // The cell changes; the edit that cannot be written stays in sight.
        l.view.tableView()->setCurrentIndex(cellOf(tagged));
        // Moving to the other cell tries to save the open frame; the failure is told once, the
        // current note changes all the same, and the frame stays visible.
        QCOMPARE(dialogs.warnings.size(), 1);
        QCOMPARE(l.view.getCurrNote(), tagged);
        QVERIFY(frame->isVisible());

        QScopedPointer<QMenu> menu(l.view.createNoteContextMenu());
        entry(l.view.tagMenu(), QStringLiteral("stamp"))->trigger();
        QCOMPARE(l.f.store->getNoteTagList(tagged), QList<ZNoteTag*>{stamp});
        // Tagging must not bring up a question about the other frame's unsaved edit.
        QCOMPARE(dialogs.dialogRuns, 0);
        QCOMPARE(frame->getNote(), kept);
        QVERIFY(frame->getEditor()->isDirty());
        // The stored body is "K" and the typed text follows it, so "Kunwritten" shows that the
        // body and the edit are both still there.
        QVERIFY(frame->getEditor()->htmlString().contains(QLatin1String("Kunwritten")));

        // The failing writes come from the trigger of this name; dropping it lets the store write
        // again.
        QVERIFY(QSqlQuery(ZNoteStoreTestAccess::database(l.f.store)).exec(QStringLiteral("DROP TRIGGER test_fail")));
        QVERIFY(frame->saveData());
        // Checks the body in the archive, and prints it when the text is missing.
        QVERIFY2(l.f.archiveBody(kept).contains("Kunwritten"), l.f.archiveBody(kept).constData());
    }

    // New Note: inserted next to the current note, the grid reloaded, the
    // editor opened in the new cell a moment later.
    void newNoteFlow()
    {
        ListFixture l(3);
        l.view.onStoreLoaded(l.f.store);
        l.showAll(QSize(900, 600), 903);
        const QList<ZNote*> order = l.category->fetchNoteList();
        // The middle one of three notes, so the new note can land on either side of it.
        ZNote* neighbour = order.at(1);
        const QModelIndexList found = l.view.noteModel()->findMatchItem(ZUidRole, neighbour->getUid());
        l.view.tableView()->setCurrentIndex(l.view.proxyModel()->mapFromSource(found.first()));

        const qint64 fixed = 1234567;
        // A fixed clock makes the "random" colour predictable, since it is chosen by the time in
        // milliseconds.
        ZGuiClock::setSource([fixed]() { return fixed; });
        ZAppSettings::setQuickValue(QStringLiteral("notelist.randomStyle"), true);
        ZNoteTag* tag = new ZNoteTag;
        tag->setName(QStringLiteral("today"));
        tag->setStore(l.f.store);
        QVERIFY(l.f.store->insertTag(tag));
        l.gui.currTagAnswer = tag;

        action(l.view, "actNewExtNote")->trigger();
        QCOMPARE(l.view.modelData().size(), 3);  // the grid follows in the next pass
        QTRY_COMPARE(l.view.modelData().size(), 4);
        // The new note is not returned by the action; the session's current note is how the test
        // gets hold of it.
        ZNote* made = ZNoteSession::getInstance()->getCurrNote();
        QVERIFY(made && !l.notes.contains(made));
        QVERIFY(l.gui.calls().contains(QStringLiteral("switchCenterTab (null)")));
        const QList<ZNote*> after = l.category->fetchNoteList();
        // Next to each other means a distance of 1 in the category's order; before and after are
        // both accepted.
        QCOMPARE(qAbs(after.indexOf(made) - after.indexOf(neighbour)), 1);
        // The colour is the time modulo the number of colours: with ten of them, 1234567 % 10
        // would pick index 7.
        const QStringList colours = ZUtils::listAllColor();
        QCOMPARE(made->getStyle(QStringLiteral("znote_preview_style")),
                 QStringLiteral("background-color :") + colours.at(int(fixed % colours.size())));
        // The tag the main window reports as current is put on the new note without being asked
        // for.
        QCOMPARE(l.f.store->getNoteTagList(made), QList<ZNoteTag*>{tag});
        // Compared with the whole mask, so every bit of the type has to be set and not just one of
        // them.
        QCOMPARE(made->getContentType() & ZNOTE_TYPE_ZNF, uint(ZNOTE_TYPE_ZNF));
        // 8 ms later the new note's cell is current and its editor open.
        QTRY_COMPARE(l.view.getCurrNote(), made);
        QTRY_VERIFY(l.view.cellDelegate()->currentFrame() && l.view.cellDelegate()->currentFrame()->getNote() == made);

        // A text note with the configured preview style.
        ZAppSettings::setQuickValue(QStringLiteral("notelist.randomStyle"), false);
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QStringLiteral("color: navy"));
        // Without a current tag the remaining notes of this test are made untagged.
        l.gui.currTagAnswer = nullptr;
        action(l.view, "actNewTextNote")->trigger();
        QTRY_COMPARE(l.view.modelData().size(), 5);
        ZNote* text = ZNoteSession::getInstance()->getCurrNote();
        QVERIFY(text->getContentType() & ZNOTE_TYPE_TEXT);
        QCOMPARE(text->getStyle(QStringLiteral("znote_preview_style")), QStringLiteral("color: navy"));

        // From a template: its page becomes the body.
        QTemporaryDir templateDir;
        QFile page(templateDir.path() + QStringLiteral("/index.htm"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body><p>Meeting minutes</p></body></html>");
        // Closed before the template is used, so that the page is fully written when it is read.
        page.close();
        ZNoteTemplate temple;
        temple.templePath = templateDir.path();
        // Called directly, since the template is an argument of the slot. A template is given by
        // its directory, and the page in it is the index.htm written above.
        l.view.newNoteAction(ZNOTE_TYPE_ZNF, &temple);
        ZNote* fromTemplate = ZNoteSession::getInstance()->getCurrNote();
        QVERIFY(fromTemplate != text);
        QVERIFY(fromTemplate->getContent(true).contains(QLatin1String("Meeting minutes")));

        // No note where the category holds none of its own; the user is
        // told why.
        QSignalSpy refused(ZNewNotePlace::instance(), &ZNewNotePlace::refused);
        // A virtual category and the trash: neither can hold a new note of its own.
        for (int flags : {1, 16}) {
            l.category->setFlag(flags);
            l.view.newNoteAction(ZNOTE_TYPE_ZNF);
            // The session's current note is unchanged, which shows that nothing was made.
            QCOMPARE(ZNoteSession::getInstance()->getCurrNote(), fromTemplate);
        }
        QCOMPARE(refused.count(), 2);
        // The second refusal came from flag 16, so its reason has to speak of the trash.
        QVERIFY2(refused.last().first().toString().contains(QLatin1String("Trash")),
                 qPrintable(refused.last().first().toString()));
    }

    // Ctrl+N in the grid, or in the editor of a cell, makes the note as the
    // list's "New Note" does, although the window owns Ctrl+N as well: next
    // to the current note, styled, tagged, current. Elsewhere in the window
    // the key stays the window's.
    void ctrlNInTheGrid()
    {
        ListFixture l(3);
        l.view.onStoreLoaded(l.f.store);
        l.showAll(QSize(900, 600), 903);
        QAction windowNewNote(QStringLiteral("New Note"));
        // A rival for the same key at window level. Were both actions eligible at once, Qt would
        // treat the key as ambiguous and trigger neither, so the grid has to claim it first.
        windowNewNote.setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        windowNewNote.setShortcutContext(Qt::WindowShortcut);
        l.view.addAction(&windowNewNote);
        QSignalSpy windowRoad(&windowNewNote, &QAction::triggered);
        QApplication::setActiveWindow(&l.view);
        // Shortcuts are matched against the active window, so the key clicks below need this one
        // to be active.
        QVERIFY(QTest::qWaitForWindowActive(&l.view));

        ZNote* neighbour = l.category->fetchNoteList().at(1);
        const QModelIndexList found = l.view.noteModel()->findMatchItem(ZUidRole, neighbour->getUid());
        l.view.tableView()->setCurrentIndex(l.view.proxyModel()->mapFromSource(found.first()));
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QStringLiteral("color: teal"));
        ZNoteTag* tag = new ZNoteTag;
        tag->setName(QStringLiteral("today"));
        tag->setStore(l.f.store);
        QVERIFY(l.f.store->insertTag(tag));
        l.gui.currTagAnswer = tag;

        l.view.tableView()->setFocus();
        // A real key click, not press(): the test is about which of the two claims on the key wins
        // on delivery.
        QTest::keyClick(l.view.tableView(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(windowRoad.count(), 0);
        QTRY_COMPARE(l.view.modelData().size(), 4);
        ZNote* made = ZNoteSession::getInstance()->getCurrNote();
        QVERIFY(made && !l.notes.contains(made));
        const QList<ZNote*> after = l.category->fetchNoteList();
        QCOMPARE(qAbs(after.indexOf(made) - after.indexOf(neighbour)), 1);
        // Style, tag and place next to the neighbour are what set the list's own "New Note" apart
        // from a bare one made elsewhere.
        QCOMPARE(made->getStyle(QStringLiteral("znote_preview_style")), QStringLiteral("color: teal"));
        QCOMPARE(l.f.store->getNoteTagList(made), QList<ZNoteTag*>{tag});
        QTRY_COMPARE(l.view.getCurrNote(), made);

        // In the editor the new note's cell opened: one more, next to it.
        QTRY_VERIFY(l.view.cellDelegate()->currentFrame()
                    && l.view.cellDelegate()->currentFrame()->getNote() == made);
        TolvarHtmlEditor* editor = htmlEditor(*l.view.cellDelegate()->currentFrame());
        QVERIFY(editor);
        // The focus now lies in the web view inside a cell, a child of the grid, and the key must
        // still belong to the list.
        editor->webView()->setFocus();
        QTest::keyClick(editor->webView(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(windowRoad.count(), 0);
        QTRY_COMPARE(l.view.modelData().size(), 5);
        ZNote* second = ZNoteSession::getInstance()->getCurrNote();
        QVERIFY(second && second != made);
        const QList<ZNote*> last = l.category->fetchNoteList();
        // "made" was current while its editor was open, so the next note goes beside it and not
        // beside the first neighbour.
        QCOMPARE(qAbs(last.indexOf(second) - last.indexOf(made)), 1);
        // The note asked for takes the editor from the one being edited.
        QTRY_VERIFY(l.view.cellDelegate()->currentFrame()
                    && l.view.cellDelegate()->currentFrame()->getNote() == second);

        // Outside the grid the window's Ctrl+N runs; the list makes nothing.
        l.view.searchBox()->setFocus();
        QTest::keyClick(l.view.searchBox(), Qt::Key_N, Qt::ControlModifier);
        // The rival action fires for the first time, which also proves that it was connected and
        // able to take the key all along.
        QCOMPARE(windowRoad.count(), 1);
        // The grid would show a new note only in a later pass, so pending events run before its
        // size is checked.
        QCoreApplication::processEvents();
        QCOMPARE(l.view.modelData().size(), 5);
        QCOMPARE(ZNoteSession::getInstance()->getCurrNote(), second);
    }

    // Two notes made in one millisecond get the same random colour.
    void randomStyleSameMillisecond()
    {
        ListFixture l(0);
        // Both notes see time 99 and so get the same colour index: the choice rests on the clock
        // alone and nothing else varies it.
        ZGuiClock::setSource([]() { return qint64(99); });
        ZAppSettings::setQuickValue(QStringLiteral("notelist.randomStyle"), true);
        l.view.newNoteAction(ZNOTE_TYPE_ZNF);
        ZNote* a = ZNoteSession::getInstance()->getCurrNote();
        l.view.newNoteAction(ZNOTE_TYPE_ZNF);
        ZNote* b = ZNoteSession::getInstance()->getCurrNote();
        // Two different notes are required, or equal colours would say nothing.
        QVERIFY(a && b && a != b);
        QCOMPARE(a->getStyle(QStringLiteral("znote_preview_style")), b->getStyle(QStringLiteral("znote_preview_style")));
    }

    // Pinning puts the note first; the trash actions restore, destroy and
    // empty; favourites and shortcuts link the note into virtual categories.
    void noteActions()
    {
        ListFixture l(4);
        l.view.onStoreLoaded(l.f.store);
        l.view.setModelData(l.notes, false);
        // The last note is chosen because pinning it must visibly change the order.
        ZNote* last = l.view.modelData().last();
        const QModelIndexList found = l.view.noteModel()->findMatchItem(ZUidRole, last->getUid());
        l.view.tableView()->setCurrentIndex(l.view.proxyModel()->mapFromSource(found.first()));
        l.view.onMakeNoteTopAction();
        // Sequence 0 marks a pinned note; undoing the pin below has to give it another number.
        QCOMPARE(last->getSeq(), 0);
        QCOMPARE(l.view.modelData().first(), last);
        // Pinning moved the note to the first cell, so the current cell is set anew before the pin
        // is undone.
        setCurrent(l, 0, 0);
        QCOMPARE(l.view.getCurrNote(), last);
        l.view.onMakeNoteTopNormalAction();
        QVERIFY(last->getSeq() != 0);

        // Favourites: the favourite category is made when missing.
        setCurrent(l, 0, 0);
        ZNote* note = l.view.getCurrNote();
        // Points the setting at a category that does not exist, so the action has to make one, and
        // make it under exactly this id.
        QVERIFY(l.f.store->setSetting(QStringLiteral("favorite_id"), QStringLiteral("fav0000000000000000000000000000001")));
        l.view.onAddToFavoriteAction();
        ZNoteCategory* favourite = l.f.store->loadCategory(QStringLiteral("fav0000000000000000000000000000001"), false);
        QVERIFY(favourite);
        QCOMPARE(favourite->getNoteNum(), 1);
        // "Remove from this Catagory" in the favourites takes it out again.
        l.gui.currCategoryAnswer = favourite;
        QList<ZNote*> favourites{note};
        // Shows the favourites as the grid's content, since removing acts on the current category
        // and the note chosen in it.
        l.view.setModelData(favourites, true);
        setCurrent(l, 0, 0);
        l.view.onRemoveFavoriteAction();
        QCOMPARE(favourite->getNoteNum(), 0);
        QTRY_VERIFY(l.view.modelData().isEmpty());
        // Back to the ordinary category: the steps that follow start from its notes.
        l.gui.currCategoryAnswer = l.category;

        // "Add ShortCut To" links the note into the chosen virtual category.
        ZNoteCategory* reading = new ZNoteCategory;
        reading->setName(QStringLiteral("Reading list"));
        reading->setStore(l.f.store);
        // Flag 1 makes the category virtual, so the note is linked into it and stays in its own
        // category.
        reading->setFlag(1);
        QVERIFY(l.f.store->insertCategory(reading));
        l.view.setModelData(l.notes, false);
        setCurrent(l, 1, 0);
        note = l.view.getCurrNote();
        QVERIFY(note);
        QScopedPointer<QMenu> menu(l.view.createNoteContextMenu());
        entry(l.view.shortcutMenu(), QStringLiteral("Reading list"))->trigger();
        QCOMPARE(reading->getNoteNum(), 1);

        // Delete moves to the trash without asking; the grid follows.
        FakeDialogProvider dialogs;
        l.view.onDeleteNoteAction();
        // Deleting sets the flag and keeps the row; the actual removal is tested further down.
        QCOMPARE(flagOf(l.f.store, note->getUid()), 1);
        QTRY_COMPARE(l.view.modelData().size(), 3);
        QCOMPARE(dialogs.dialogRuns + dialogs.menuRuns, 0);

        // In the trash: restore one, destroy one, empty the rest.
        ZNoteCategory* trash = l.f.store->getTrashCategory();
        l.gui.currCategoryAnswer = trash;
        // Trashes the notes after the first, leaving out the one already there: two more, which
        // makes three in the trash and one never deleted.
        for (ZNote* n : l.notes.mid(1))
            if (n != note)
                QVERIFY(l.f.store->deleteNote(n));
        QCoreApplication::processEvents();
        QList<ZNote*> trashed = trash->fetchNoteList();
        QCOMPARE(trashed.size(), 3);
        l.view.setModelData(trashed, true);
        setCurrent(l, 0, 0);
        ZNote* restored = l.view.getCurrNote();
        l.view.onRestoreNoteAction();
        QCOMPARE(flagOf(l.f.store, restored->getUid()), 0);
        QTRY_COMPARE(l.view.modelData().size(), 2);
        // Its category lists it at once, as the object the trash showed.
        QVERIFY(l.f.store->fetchNoteList(l.category).contains(restored));
        // The restored note has left the grid, so cell 0, 0 now holds another one.
        setCurrent(l, 0, 0);
        // The uid is copied because the note object must not be used once the note is destroyed.
        const QString destroyed = l.view.getCurrNote()->getUid();
        l.view.onDestoryNoteAction();
        QTRY_COMPARE(l.view.modelData().size(), 1);
        QSqlQuery q(ZNoteStoreTestAccess::database(l.f.store));
        // Destroying removes the row itself, unlike deleting, which only flags it.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM note WHERE uid = '%1'").arg(destroyed)) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // Destroy all needs a current note to find the store.
        l.view.tableView()->setCurrentIndex(QModelIndex());
        l.view.onDestoryAllNoteAction();
        // Without a current note the call changed nothing; with one, the same call empties the
        // trash.
        QCOMPARE(l.view.modelData().size(), 1);
        setCurrent(l, 0, 0);
        l.view.onDestoryAllNoteAction();
        QVERIFY(l.view.modelData().isEmpty());
        QVERIFY(trash->fetchNoteList().isEmpty());
        // Of the four notes one was destroyed and one went with the emptied trash, leaving the
        // restored one and the one never deleted.
        QCOMPARE(l.f.store->getNoteCount(), 2);
    }

    // A note write the store refuses is told to the user, and the grid still
    // shows the note as the store holds it.
    void failedWritesAreTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("delete") << "delete";
        QTest::newRow("make top") << "make top";
    }
    void failedWritesAreTold()
    {
        QFETCH(QString, action);
        ListFixture l(3);
        l.view.onStoreLoaded(l.f.store);
        l.view.setModelData(l.notes, false);
        setCurrent(l, 0, 0);
        ZNote* note = l.view.getCurrNote();
        QVERIFY(note);
        const int seq = note->getSeq();
        // Pinning would set the sequence to 0, so it must start from another value for an unwanted
        // change to show.
        QVERIFY(seq != 0);
        // Set up after the current note was chosen, so that the action under test is the one that
        // meets the refusal.
        QVERIFY(l.f.failNoteWrites());
        FakeDialogProvider dialogs;
        if (action == QLatin1String("delete"))
            l.view.onDeleteNoteAction();
        else
            l.view.onMakeNoteTopAction();
        // A reload of the grid may be waiting; it has to run before the list is compared, or a
        // wrongly removed note would go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY(dialogs.warnings.first().contains(note->getName()));
        QCOMPARE(flagOf(l.f.store, note->getUid()), 0);
        QCOMPARE(l.view.modelData().size(), 3);
        QVERIFY(l.view.modelData().contains(note));
        // The object must not keep the sequence of a pin that was never stored.
        QCOMPARE(note->getSeq(), seq);
    }

    // "Note History" opens the history dialog for the current note, modally.
    void noteHistory()
    {
        ListFixture l(2);
        l.view.setModelData(l.notes, false);
        FakeDialogProvider dialogs;
        ZNote* shown = nullptr;
        // The dialog is examined while it runs, since it need not exist after the action returns.
        // A dialog of another type leaves "shown" null and fails the comparison at the end.
        dialogs.answer = [&](QDialog* dialog) {
            if (auto* history = qobject_cast<ZNoteHistory*>(dialog))
                shown = history->note();
            return int(QDialog::Accepted);
        };
        // With no current note there is no history to show, and no dialog may open.
        l.view.tableView()->setCurrentIndex(QModelIndex());
        l.view.onNoteHistoryAction();
        QCOMPARE(dialogs.dialogRuns, 0);
        setCurrent(l, 0, 0);
        ZNote* note = l.view.getCurrNote();
        QVERIFY(note);
        l.view.onNoteHistoryAction();
        QCOMPARE(dialogs.dialogRuns, 1);
        QCOMPARE(shown, note);
    }

    // Select Note and Select All Note fill the pool.
    void selectIntoPool()
    {
        ListFixture l(3);
        l.view.setModelData(l.notes, false);
        setCurrent(l, 0, 0);
        l.view.onSelectNoteAction();
        QCOMPARE(l.gui.pool.size(), 1);
        l.view.onSelectAllNoteAction();
        // The note pooled by the first call is not added twice, so three notes give 3 and not 4.
        QCOMPARE(l.gui.pool.size(), 3);
    }

    // Releasing the mouse on an empty cell offers the one-entry menu.
    void emptyCellMenus()
    {
        ListFixture l(1);
        l.category->setNoteNum(1);
        QList<ZNote*> notes = l.notes;
        l.view.setModelData(notes, false);
        layOut(l.view, 903);
        // The single note sits in column 0, so column 2 of the same row is a cell without a note.
        setCurrent(l, 0, 2);
        QVERIFY(!l.view.getCurrNote());
        FakeDialogProvider dialogs;
        // The release opens the menu for the current cell, so the point inside the event can be
        // arbitrary.
        QMouseEvent left(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        l.view.onNoteListMouseReleased(&left);
        QCOMPARE(dialogs.menuRuns, 1);
        QCOMPARE(texts(dialogs.lastMenu), QStringList{"New Note"});
        QMouseEvent right(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        l.view.onNoteListMouseReleased(&right);
        // The right button leaves the counter at 1: this slot answers the left one.
        QCOMPARE(dialogs.menuRuns, 1);
        l.category->setFlag(16);
        l.view.onNoteListMouseReleased(&left);
        // In the trash the one entry empties it, because no note can be made there.
        QCOMPARE(texts(dialogs.lastMenu), QStringList{"Destory All Note"});
        l.category->setFlag(8);
        l.view.onNoteListMouseReleased(&left);
        // A locked category offers nothing on an empty cell, so the count stays at 2.
        QCOMPARE(dialogs.menuRuns, 2);
        // The delegate's request pops the same menu.
        l.category->setFlag(0);
        l.view.onNewNoteReq(QPoint());
        QCOMPARE(dialogs.menuRuns, 3);
        QCOMPARE(texts(dialogs.lastMenu), QStringList{"New Note"});
    }

    // Positions are (column, row) on a grid where note i sits at column i % 3 and row i / 3, so
    // note 6 is at (0, 2). "effect" names what the key must do besides moving, and is empty when
    // it does nothing more.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QPoint>("from");  // (column, row)
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QString>("effect");
        // An int and not the enum, because the column holding the modifiers is declared as int.
        const int none = Qt::NoModifier;
        QTest::newRow("right") << int(Qt::Key_Right) << none << QPoint(0, 0) << QPoint(1, 0) << QString();
        // From note 2 at the end of row 0 to note 3 at the start of row 1; the left key takes the
        // same way back.
        QTest::newRow("right wraps") << int(Qt::Key_Right) << none << QPoint(2, 0) << QPoint(0, 1) << QString();
        QTest::newRow("left wraps back") << int(Qt::Key_Left) << none << QPoint(0, 1) << QPoint(2, 0) << QString();
        QTest::newRow("left at the start") << int(Qt::Key_Left) << none << QPoint(0, 0) << QPoint(0, 0) << QString();
        QTest::newRow("down") << int(Qt::Key_Down) << none << QPoint(1, 0) << QPoint(1, 1) << QString();
        // Page keys move by a single row, just as the arrows do.
        QTest::newRow("page down") << int(Qt::Key_PageDown) << none << QPoint(1, 0) << QPoint(1, 1) << QString();
        // Note 5 plus a row of three gives place 8, past the last note 6; the cell exists, so the
        // move is made onto an empty one.
        QTest::newRow("down onto the empty cell") << int(Qt::Key_Down) << none << QPoint(2, 1) << QPoint(2, 2)
                                                  << QString();
        QTest::newRow("up") << int(Qt::Key_Up) << none << QPoint(1, 1) << QPoint(1, 0) << QString();
        QTest::newRow("page up at the top") << int(Qt::Key_PageUp) << none << QPoint(1, 0) << QPoint(1, 0)
                                            << QString();
        QTest::newRow("ctrl+s pools") << int(Qt::Key_S) << int(Qt::ControlModifier) << QPoint(1, 0) << QPoint(1, 0)
                                      << "pool";
        // "not ours" means that the handler leaves the event unaccepted, so that someone else may
        // use the key.
        QTest::newRow("ctrl+shift+s nothing") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                              << QPoint(1, 0) << QPoint(1, 0) << "not ours";
        QTest::newRow("alt+d nothing") << int(Qt::Key_D) << int(Qt::AltModifier) << QPoint(1, 0) << QPoint(1, 0)
                                       << "not ours";
        QTest::newRow("ctrl+f favourite") << int(Qt::Key_F) << int(Qt::ControlModifier) << QPoint(1, 0)
                                          << QPoint(1, 0) << "favourite";
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << QPoint(1, 0) << QPoint(1, 0) << "trash";
        // This combination is taken by the handler, yet it opens neither an editor nor a tab.
        QTest::newRow("alt+shift+enter") << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::ShiftModifier)
                                         << QPoint(1, 0) << QPoint(1, 0) << QString();
        QTest::newRow("ctrl+shift+enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                          << QPoint(1, 0) << QPoint(1, 0) << "editor";
        QTest::newRow("return") << int(Qt::Key_Return) << none << QPoint(1, 0) << QPoint(1, 0) << "editor";
        QTest::newRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << QPoint(1, 0)
                                     << QPoint(1, 0) << "tab";
        // From an empty cell even a plain arrow goes nowhere: the keys need a current note.
        QTest::newRow("keys on the empty cell") << int(Qt::Key_Up) << none << QPoint(2, 2) << QPoint(2, 2)
                                                << QString();
    }
    // The grid's keys on a 3-column grid of 7 notes (the last row has one
    // note and two empty cells).
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QString, effect);
        ListFixture l(7);
        l.view.onStoreLoaded(l.f.store);
        l.showAll(QSize(920, 700), 903);
        // The widths above are chosen to give three columns, and the positions in the rows hold
        // for no other number.
        QCOMPARE(l.view.noteModel()->columnCount(), 3);
        setCurrent(l, from.y(), from.x());
        ZNote* note = l.view.getCurrNote();
        // Made after the starting cell was set, so it counts only selections caused by the key.
        QSignalSpy pressed(&l.view, &ZNoteListView::noteSelected);
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods));
        // A new event starts out accepted; ignoring it first makes isAccepted() tell whether the
        // handler took it.
        event.ignore();
        l.view.onNoteTableKeyPressed(&event);
        QCOMPARE(event.isAccepted(), effect != QLatin1String("not ours"));
        const QModelIndex current = l.view.tableView()->currentIndex();
        QCOMPARE(QPoint(current.column(), current.row()), to);
        // A move onto an empty cell selects no note, so the signal is required only when one is
        // current afterwards.
        if (to != from && l.view.getCurrNote())
            QCOMPARE(pressed.count(), 1);
        QCOMPARE(l.gui.pool.size(), effect == QLatin1String("pool") ? 1 : 0);
        if (effect == QLatin1String("favourite")) {
            ZNoteCategory* favourite =
                l.f.store->loadCategory(l.f.store->getSetting(QStringLiteral("favorite_id")), false);
            QVERIFY(favourite && favourite->getNoteNum() == 1);
        }
        // The row that starts on the empty cell has no note whose flag could be read.
        if (note)
            QCOMPARE(flagOf(l.f.store, note->getUid()), effect == QLatin1String("trash") ? 1 : 0);
        // The recorded call is compared as a whole string, so the blank after the uid belongs to
        // it.
        QCOMPARE(l.gui.calls().contains(QStringLiteral("openCenterTab ") + (note ? note->getUid() : QString())
                                        + QLatin1Char(' ')),
                 effect == QLatin1String("tab"));
        ZNoteCellEditor* frame = l.view.cellDelegate()->currentFrame();
        // True only if the open frame shows the very note the key was pressed on; with no note it
        // is false.
        QCOMPARE(bool(frame && frame->getNote() == note && note), effect == QLatin1String("editor"));

        // Any other key goes on to the table's own handling.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        other.ignore();
        l.view.onNoteTableKeyPressed(&other);
        QVERIFY(!other.isAccepted());
    }

    // Ctrl+D links every pooled note into the current note, then empties the
    // pool; things that are not notes are skipped.
    void ctrlDLinks()
    {
        ListFixture l(3);
        l.view.setModelData(l.notes, false);
        // Without a name the link takes its title from the digest, so "Shopping, milk and bread"
        // gives "Shopping".
        l.notes.at(1)->setName(QString());
        l.notes.at(1)->setDigest(QStringLiteral("Shopping, milk and bread"));
        ZNoteTag tag;
        // The tag in the middle must be passed over without stopping the note behind it from being
        // linked.
        l.gui.pool = {l.notes.at(1), &tag, l.notes.at(2)};
        const QModelIndexList found = l.view.noteModel()->findMatchItem(ZUidRole, l.notes.at(0)->getUid());
        l.view.tableView()->setCurrentIndex(l.view.proxyModel()->mapFromSource(found.first()));
        press(l, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(links(l.f.store, l.notes.at(0)->getUid()),
                 (QStringList{linkTo(QStringLiteral("Shopping"), l.notes.at(1)), linkTo(QStringLiteral("Note 3"), l.notes.at(2))}));
        QVERIFY(l.gui.pool.isEmpty());
        // An empty pool stores nothing.
        press(l, Qt::Key_D, Qt::ControlModifier);
        // Still the two links from before: the pool was emptied, so the key does not store them
        // again.
        QCOMPARE(links(l.f.store, l.notes.at(0)->getUid()).size(), 2);

        // A link the store refuses is told, the notes named as their tabs
        // name them; the pool stays for another try.
        FakeDialogProvider dialogs;
        // The trigger sits on the table of links, so notes can still be written and only the
        // linking fails.
        QVERIFY(QSqlQuery(ZNoteStoreTestAccess::database(l.f.store))
                    .exec(QStringLiteral("CREATE TRIGGER test_fail BEFORE INSERT ON extdata "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        l.gui.pool = {l.notes.at(1), l.notes.at(2)};
        press(l, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(links(l.f.store, l.notes.at(0)->getUid()).size(), 2);
        QCOMPARE(dialogs.warnings.size(), 1);
        // One message lists both notes: the unnamed one by its derived title, the other by its
        // name.
        QCOMPARE(dialogs.warnings.first(),
                 QStringLiteral("These notes could not be linked from \"Note 1\": Shopping, Note 3"));
        QCOMPARE(l.gui.pool.size(), 2);
    }

    // A note that cannot be deleted (or put back, or put on top) is named in
    // the message as its tab names it: by its title, or, without one, by the
    // start of its text.
    void failuresNameNotesAsTheirTabs_data()
    {
        // "road" picks the action that fails and whether the note has a title; "told" is the
        // complete message expected.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("told");
        QTest::newRow("delete") << "delete" << "\"Shopping\" could not be deleted.";
        QTest::newRow("delete in the editor") << "editor" << "\"Shopping\" could not be deleted.";
        QTest::newRow("put on top") << "top" << "\"Shopping\" could not be put on top.";
        QTest::newRow("titled note") << "titled" << "\"Note 1\" could not be deleted.";
    }
    void failuresNameNotesAsTheirTabs()
    {
        QFETCH(QString, road);
        QFETCH(QString, told);
        ZNoteSession::getInstance(); // the archive file engine
        ListFixture l(2);
        ZNote* note = l.notes.at(0);
        // Takes the name away, so that the message has to fall back on the start of the text.
        if (road != QLatin1String("titled")) {
            note->setName(QString());
            note->setContent(QStringLiteral("<p>Shopping, milk and bread</p>"));
            note->setDigest(QStringLiteral("Shopping, milk and bread"));
            // Stored while writes still work; the failure set up below is meant for the action
            // under test.
            QVERIFY(note->saveNote(true));
        }
        l.view.setModelData(l.notes, false);
        const QModelIndexList found = l.view.noteModel()->findMatchItem(ZUidRole, note->getUid());
        l.view.tableView()->setCurrentIndex(l.view.proxyModel()->mapFromSource(found.first()));
        QCOMPARE(l.view.getCurrNote(), note);
        FakeDialogProvider dialogs;
        QVERIFY(l.f.failNoteWrites());
        if (road == QLatin1String("editor")) {
            // Deletes from an editor frame and not from the list; both ways must word the failure
            // alike.
            ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
            frame.setNote(note);
            frame.onDeleteAction();
        } else if (road == QLatin1String("top")) {
            l.view.onMakeNoteTopAction();
        } else {
            l.view.onDeleteNoteAction();
        }
        // Comparing the whole list also rules out a second message.
        QCOMPARE(dialogs.warnings, QStringList{told});
    }

    void derivedTitle_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("title");
        // The comma ends the title, and the rest of the text is dropped.
        QTest::newRow("word and comma") << "Groceries, milk, eggs" << "Groceries";
        // A full stop after a single character does not end the title: it is left out and reading
        // goes on. After more text it does end it, as "Idea 1. more" in shortcutMenus() gives
        // "Idea 1".
        QTest::newRow("letter, full stop") << "A. Smith wrote back" << "A Smith wrote back";
        QTest::newRow("one letter") << "x" << "x";
        QTest::newRow("full stop only") << "." << "";
        // Leading spaces are skipped and the tab ends the title, while a space between words, as
        // in the row with "A. Smith", does not.
        QTest::newRow("spaces trimmed") << "   Plan\tfor Monday" << "Plan";
        QTest::newRow("CJK comma") << QString::fromUtf8("\xe4\xbb\x8a\xe5\xa4\xa9\xef\xbc\x8c\xe5\xbc\x80\xe4\xbc\x9a")
                                   << QString::fromUtf8("\xe4\xbb\x8a\xe5\xa4\xa9");
        // Here too a single character precedes the stop, so the stop is dropped and the character
        // after it kept.
        QTest::newRow("ideographic full stop") << QString::fromUtf8("\xe5\xa5\xbd\xe3\x80\x82\xe6\x98\x8e")
                                               << QString::fromUtf8("\xe5\xa5\xbd\xe6\x98\x8e");
        // Text without a separator is cut at 30 characters.
        QTest::newRow("thirty characters") << QString(40, QLatin1Char('a')) << QString(30, QLatin1Char('a'));
        QTest::newRow("empty") << "" << "";
    }
    void derivedTitle()
    {
        QFETCH(QString, digest);
        QFETCH(QString, title);
        QCOMPARE(zDerivedNoteTitle(digest), title);
    }

    // Two stores with 12 and 3 most used notes: 13 rows, separators after
    // rows 10 and 13; an entry that no longer loads is empty and inert.
    void shortcutMenus()
    {
        QTemporaryDir dir;
        ZNoteStore* first = CatalogFixture::openNewStore(dir, QStringLiteral("first"));
        ZNoteStore* second = CatalogFixture::openNewStore(dir, QStringLiteral("second"));
        QVERIFY(first && second);
        ZNoteCategory* a = CatalogFixture::addCategory(first, first->getRootCategory(), QStringLiteral("A"));
        ZNoteCategory* b = CatalogFixture::addCategory(second, second->getRootCategory(), QStringLiteral("B"));
        // Each note gets one recorded use, two more notes than the menu shows for one store.
        for (int i = 0; i < 12; ++i)
            first->updateThingStat(CatalogFixture::addNote(first, a, QStringLiteral("first %1").arg(i)), ZSTAT_NOTE);
        QList<ZNote*> seconds;
        for (int i = 0; i < 3; ++i) {
            seconds << CatalogFixture::addNote(second, b, QString());
            // These notes have no name, so the menu must show the title derived from the digest,
            // cut at the full stop.
            seconds.last()->setDigest(QStringLiteral("Idea %1. more").arg(i));
            second->updateThingStat(seconds.last(), ZSTAT_NOTE);
        }
        ZFakeNoteGui gui;
        // The view reports choices to this window; cleanup() clears the pointer, since the fake is
        // local to the test.
        ZExtensionManager::getInstance()->mainWindow = &gui;
        ZNoteListView view;
        view.setNoteGui(&gui);
        QCOMPARE(view.mostUsedButton()->text(), QStringLiteral("Most Used"));
        QCOMPARE(texts(view.mostUsedButton()->menu()), (QStringList{"Top Categories", "Top Tags", "Top Notes"}));
        QCOMPARE(texts(view.recentUsedButton()->menu()),
                 (QStringList{"Recent Categories", "Recent Tags", "Recent Notes"}));
        ZMenuView* notes = view.statMenu(ZSTAT_NOTE);
        const QStringList shown = opened(notes);
        // Ten of the first store's twelve notes, the second store's three and one separator after
        // each group: 10 + 1 + 3 + 1 = 15.
        QCOMPARE(shown.size(), 15);
        // Counting from 0, the first store fills 0 to 9 and its separator is at 10; the second
        // fills 11 to 13 and its separator is at 14.
        QCOMPARE(shown.at(10), QStringLiteral("-"));
        QCOMPARE(shown.at(14), QStringLiteral("-"));
        QCOMPARE(shown.mid(11, 3), (QStringList{"Idea 0", "Idea 1", "Idea 2"}));

        // Choosing sends the thing to the main window.
        entry(notes, QStringLiteral("Idea 1"))->trigger();
        QCOMPARE(gui.calls(), QStringList{QStringLiteral("onMessage zthingSelected")});

        // A record whose note no longer loads is listed without text and
        // sends nothing.
        ZNote ghost;
        ghost.setUid(QStringLiteral("0123456789abcdef0123456789abcdef01"));
        // Records a use for a uid that no note in the store has, which is how a vanished note
        // looks to the menu.
        second->updateThingStat(&ghost, ZSTAT_NOTE);
        // entry() left the menu shown; hiding it, flushing the old entries and showing it again
        // makes it read the records anew.
        emit notes->aboutToHide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        emit notes->aboutToShow();
        // 13 rows, the ghost's, and the separators after rows 10 and 14.
        QCOMPARE(notes->actions().size(), 16);
        // Index 14 is the place after the second store's three notes at 11 to 13, where the
        // separator stood before.
        QAction* gone = notes->actions().at(14);
        QVERIFY(gone->text().isEmpty());
        gone->trigger();
        // Still the one call from "Idea 1": the empty entry sent nothing.
        QCOMPARE(gui.calls().size(), 1);
        emit notes->aboutToHide();
        CatalogFixture::closeAllStores();
    }

    // For each action the rows give the proxy's filter role, the actions checked afterwards in
    // alphabetical order, and the scope. The scopes 1, 2, 4 and 8 are separate bits, and searching
    // everything is their sum, 15.
    void searchScopes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<int>("scope");
        // "Current Category" is checkable and its slot leaves the marks: a
        // trigger just toggles it.
        QTest::newRow("everything") << "actSearchAll" << 137 << "actSearchAll,actSearchCurrent" << 15;
        // Both marks are set at the start; the trigger takes away its own and leaves role and
        // scope as they were.
        QTest::newRow("current") << "actSearchCurrent" << 137 << "actSearchAll" << 15;
        QTest::newRow("note content") << "actSearchNoteOnly" << 137 << "actSearchCurrent,actSearchNoteOnly" << 1;
        // The one scope that changes the filter role; the others are reached here from the initial
        // role and keep it.
        QTest::newRow("category only") << "actSearchTitleOnly" << 134 << "actSearchCurrent,actSearchTitleOnly" << 2;
        QTest::newRow("tag only") << "actSearchCommentOnly" << 137 << "actSearchCommentOnly,actSearchCurrent" << 4;
        QTest::newRow("meta only") << "actSearchAttachOnly" << 137 << "actSearchAttachOnly,actSearchCurrent" << 8;
    }
    void searchScopes()
    {
        QFETCH(QString, action);
        QFETCH(int, role);
        QFETCH(QString, checked);
        QFETCH(int, scope);
        ListFixture l(4);
        l.view.setModelData(l.notes, false);
        l.view.findChild<QAction*>(action)->trigger();
        QCOMPARE(l.view.proxyModel()->filterRole(), role);
        QCOMPARE(l.view.searchScope(), scope);
        QStringList on;
        for (const char* name : {"actSearchAll", "actSearchCurrent", "actSearchNoteOnly", "actSearchTitleOnly",
                                 "actSearchCommentOnly", "actSearchAttachOnly"})
            if (l.view.findChild<QAction*>(QLatin1String(name))->isChecked())
                on << QLatin1String(name);
        // Sorted to match the expected text, since the names above are in menu order.
        on.sort();
        QCOMPARE(on.join(QLatin1Char(',')), checked);
        // Every note stays listed.
        QCOMPARE(l.view.proxyModel()->rowCount(), l.view.noteModel()->rowCount());

        // "Tag Only" after "Category Only" keeps the name filter.
        l.view.findChild<QAction*>(QStringLiteral("actSearchTitleOnly"))->trigger();
        l.view.findChild<QAction*>(QStringLiteral("actSearchCommentOnly"))->trigger();
        // "Tag Only" sets its scope but not the role, so the result depends on what was chosen
        // before: on its own the row above expects 137, after "Category Only" it is 134.
        QCOMPARE(l.view.proxyModel()->filterRole(), 134);
        QCOMPARE(l.view.searchScope(), 4);
    }

    // Note keys belong to the grid: the window's other widgets keep them.
    void actionsScopedToGrid()
    {
        ListFixture l(2);
        for (const char* name : {"actDeleteNote", "actAddToFavorite", "actOpenNote", "actOpenNoteWin"}) {
            QAction* a = action(l.view, name);
            QVERIFY2(a, name);
            // With this context a shortcut works while the focus is in the widget holding the
            // action or in a child of it. That is why the action must also be among the table's
            // own.
            QCOMPARE(a->shortcutContext(), Qt::WidgetWithChildrenShortcut);
            QVERIFY(l.view.tableView()->actions().contains(a));
        }
        QCOMPARE(action(l.view, "actDeleteNote")->shortcut(), QKeySequence(QKeySequence::Delete));
        QCOMPARE(action(l.view, "actAddToFavorite")->shortcut(), QKeySequence(QStringLiteral("Alt+F")));
        QCOMPARE(action(l.view, "actNewExtNote")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        // The list a caller gets from the view holds the "New Note" action alone, not every note
        // action.
        QCOMPARE(l.view.getNoteActionList(), QList<QAction*>{action(l.view, "actNewExtNote")});
        QCOMPARE(l.view.templeMenu()->objectName(), QStringLiteral("menuNoteTemplate"));
    }

    // The note actions' slots stay the view's, callable by name.
    void slotsOfTheView()
    {
        ListFixture l(0);
        // The signatures are in the normalised form that the meta-object compares, without spaces
        // after commas. newNoteAction appears twice because moc also registers a slot without its
        // defaulted argument.
        const char* const names[] = {
            "newNoteAction(ZNoteType_t,ZNoteTemplate*)", "newNoteAction(ZNoteType_t)", "onNewNoteAction()",
            "onNewExtNoteAction()", "onNewTextNoteAction()", "onNewNoteReq(QPoint)", "onOpenNoteAction()",
            "onOpenNoteWinAction()", "onMakeNoteTopAction()", "onMakeNoteTopNormalAction()", "onDeleteNoteAction()",
            "onRestoreNoteAction()", "onDestoryNoteAction()", "onDestoryAllNoteAction()", "onNoteHistoryAction()",
            "onLockNodeAction()", "onSelectNoteAction()", "onSelectAllNoteAction()", "onAddToFavoriteAction()",
            "onRemoveFavoriteAction()", "onVirtualCatalogMenuTriggered(QModelIndex)",
            "onCatalogMenuTriggered(QModelIndex)", "onTagMenuTriggered(QModelIndex)",
            "onTempleMenuTriggered(QModelIndex)", "showNoteContextMenu(QPoint)", "onNoteListPressed(QModelIndex)",
            "onNoteListMouseReleased(QMouseEvent*)", "onNoteAdded(ZNoteStore*,ZNote*)",
            "onNoteDeleted(ZNoteStore*,QString)", "autoEnterEditor()"};
        // indexOfSlot() gives -1 for an unknown signature; the name is printed so that a failure
        // tells which slot went missing.
        for (const char* name : names)
            QVERIFY2(l.view.metaObject()->indexOfSlot(name) >= 0, name);
        // Menu entries run on the view's current note.
        QVERIFY(QMetaObject::invokeMethod(&l.view, "onDeleteNoteAction"));
    }

private:
    // Finds an action by its object name among the view's children, and gives null when there is
    // none.
    static QAction* action(ZNoteListView& view, const char* name)
    {
        return view.findChild<QAction*>(QLatin1String(name));
    }
};

QTEST_MAIN(TestZNoteListActions)
#include "tst_znotelistactions.moc"
