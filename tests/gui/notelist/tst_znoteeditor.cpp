/*
 * Drives the separate note window as a user would and checks both what it shows and what reaches
 * the store. Tests about saving take a note from FrameFixture's store, hand it over with setNote()
 * or forNote(), type through typeInto() and trigger closeAction(); the stored text is then read
 * back past the window. The window's last place and its maximised state are static in ZNoteEditor,
 * so init() clears them before every test function and data row. Destruction on close is deferred,
 * so tests that expect the window gone flush those deletions first and watch a QPointer.
 */
#include "framefixture.h"
#include "zexactvariant.h"
#include "zhtmlbutton.h"
#include "zmenuview.h"
#include "znoteeditor.h"
#include "../../widgets/fakedialogprovider.h"

#include <QAction>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include "zappsettings.h"
#include <QtTest>

class TestZNoteEditor : public QObject
{
    Q_OBJECT

    static int rowOf(QAbstractItemModel* model, const QString& name)
    {
        // Compares the display text of column 0 and takes the first match, so the categories of
        // one test need different names.
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data().toString() == name)
                return i;
        return -1;
    }

private slots:
    // The program's own icon theme, as the main window sets it.
    void initTestCase()
    {
        // The program's icon directory, found relative to the test binary, goes ahead of the
        // default paths so that "silk" is looked up there first.
        QIcon::setThemeSearchPaths(QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons")}
                                   + QIcon::themeSearchPaths());
        QIcon::setThemeName(QStringLiteral("silk"));
    }
    void init()
    {
        ZNoteEditor::resetSharedState();
    }

    // The edit is never saved explicitly: closing alone has to write it to the note and then
    // dispose of the window.
    void closeSavesAndDeletes()
    {
        FrameFixture f;
        ZNoteCategory* home = f.category(QStringLiteral("Home notes"));
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<h2>Shopping</h2><p>Milk, bread and <b>coffee</b>.</p>"), home);
        QPointer<ZNoteEditor> window = new ZNoteEditor(ZNOTE_EDITOR_HTML);
        window->resize(700, 500);
        window->show();
        window->setNote(note);
        typeInto(*window->frame(), QStringLiteral("closing words"));
        // tools/screenshots.sh looks at the window through this.
        const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
        if (!shots.isEmpty()) {
            // Gives the window time to paint before it is grabbed; an ordinary run without the
            // variable skips the wait.
            QTest::qWait(300);
            window->grab().save(shots + QStringLiteral("/znoteeditor.png"));
            window->frame()->grab().save(shots + QStringLiteral("/znotecelleditor.png"));
        }
        window->closeAction()->trigger();
        QVERIFY(note->getContent(true).contains(QLatin1String("closing words")));
        // deleteLater() posts an event that waits for an event loop. Sending it here, for every
        // receiver, makes the window go before the QPointer is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
    }

    // A window whose note cannot be written stays open with the edits, and
    // the user is told; it goes only when the user discards the edits, and
    // the note keeps the text stored last.
    void closeKeepsWindowWhenSaveFails()
    {
        FrameFixture f;
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>Milk</p>"), nullptr);
        QPointer<ZNoteEditor> window = new ZNoteEditor(ZNOTE_EDITOR_HTML);
        window->resize(700, 500);
        window->show();
        window->setNote(note);
        typeInto(*window->frame(), QStringLiteral("unsaved words"));
        // Writes are made to fail after the note was loaded and typed into, so that the save on
        // closing is the step that meets the failure.
        QVERIFY(f.failNoteWrites());
        FakeDialogProvider dialogs;
        // tools/screenshots.sh looks at the question through this.
        const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
        // The lambda holds dialogs by reference and reads dialogResult when the dialog runs, so
        // the later change to Discard also changes the answer to the second question.
        dialogs.answer = [&](QDialog* dialog) {
            if (!shots.isEmpty()) {
                dialog->show();
                QTest::qWait(100);
                dialog->grab().save(shots + QStringLiteral("/zunsavededits.png"));
                dialog->hide();
            }
            return dialogs.dialogResult;
        };
        window->closeAction()->trigger();
        // Had the close gone through, this would delete the window; without the flush the check
        // that it survives would prove nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        QVERIFY(window->frame()->getEditor()->isDirty());
        // One failed close gives one warning about the failure and one dialog asking what to do
        // with the edits.
        QCOMPARE(dialogs.warnings.size(), 1);
        QCOMPARE(dialogs.dialogRuns, 1);

        // The second close meets the same failing writes, asks again, and this time the answer
        // lets the window go without a save.
        dialogs.dialogResult = QMessageBox::Discard;
        window->closeAction()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(dialogs.dialogRuns, 2);
        QVERIFY(window.isNull());
        QVERIFY(!note->getContent(true).contains(QLatin1String("unsaved words")));
        QVERIFY(note->getContent(true).contains(QLatin1String("Milk")));
    }

    // The rows differ in whether the tab already holds an unsaved edit when the window saves; that
    // decides between showing the window's text and keeping a conflicting copy.
    void tabAndWindowOnOneNote_data()
    {
        QTest::addColumn<bool>("tabEditedFirst");
        QTest::newRow("nothing typed in the tab before") << false;
        QTest::newRow("the tab edited before") << true;
    }
    // A note open in a tab is opened in a window as well; text typed in the
    // window is saved as the window closes. The tab shows it when it holds
    // nothing unsaved; otherwise the tab's next save keeps the window's
    // text beside the note as a conflicting copy. Nothing typed is lost.
    void tabAndWindowOnOneNote()
    {
        QFETCH(bool, tabEditedFirst);
        FrameFixture f;
        FakeDialogProvider dialogs;
        ZNote* note = f.note(1, QStringLiteral("Plan"), QStringLiteral("<p>Milk</p>"), nullptr);
        ZNoteCellEditor tab(ZNOTE_EDITOR_HTML);
        tab.resize(700, 500);
        tab.show();
        tab.setNote(note);
        if (tabEditedFirst)
            typeInto(tab, QStringLiteral(" typed in the tab"));
        // Both editors work on the same ZNote object, which is what brings their edits into
        // conflict.
        QPointer<ZNoteEditor> window = ZNoteEditor::forNote(note);
        window->resize(700, 500);
        window->show();
        typeInto(*window->frame(), QStringLiteral(" typed in the window"));
        // Taken before closing, because the editor goes with its window. It is the reference for
        // the stored body and later for the conflicting copy.
        const QString windowText = window->frame()->getEditor()->htmlString();
        window->closeAction()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window.isNull());
        QCOMPARE(f.storedBody(note), windowText.toUtf8());
        // A tab edited before keeps its edit and stays dirty. An untouched tab takes over the
        // window's text and must still count as unedited, or its next save would look like a
        // conflict.
        QCOMPARE(tab.getEditor()->isDirty(), tabEditedFirst);
        QCOMPARE(tab.getEditor()->htmlDigestString().contains(QLatin1String("typed in the window")), !tabEditedFirst);

        // Makes the tab dirty in both rows, so that saveData() has something to write in the
        // untouched case too.
        typeInto(tab, QStringLiteral(" and more"));
        const QString tabText = tab.getEditor()->htmlString();
        QVERIFY(tab.saveData());
        // The tab saves last, so its text becomes the note's body in both rows; the window's text
        // is then either part of it or kept in the copy.
        QCOMPARE(f.storedBody(note), tabText.toUtf8());
        const QList<ZNote*> copies = f.conflictingCopies(QStringLiteral("Plan"));
        if (tabEditedFirst) {
            QCOMPARE(copies.size(), 1);
            QCOMPARE(f.storedBody(copies.first()), windowText.toUtf8());
            QCOMPARE(dialogs.warnings.size(), 1);
        } else {
            QVERIFY(copies.isEmpty());
            QVERIFY(tabText.contains(QLatin1String("typed in the window")));
            QVERIFY(dialogs.warnings.isEmpty());
        }
    }

    void maximiseTwiceRestores()
    {
        ZNoteEditor window(ZNOTE_EDITOR_HTML);
        // The window lives on the stack, so a delete on close would destroy it a second time when
        // the scope ends.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setGeometry(40, 50, 900, 640);
        window.show();
        const QRect before = window.geometry();
        window.onMaxMinAction();
        QVERIFY(ZNoteEditor::isWindowMaximized());
        // Maximised, the window moves to the work area's corner and fills it
        // (as far as its minimum size lets it).
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(window.geometry() != before);
        QCOMPARE(window.geometry().topLeft(), area.topLeft());
        QCOMPARE(window.geometry().height(), area.height());
        // The same slot toggles: the second call has to bring back exactly the geometry from
        // before the first.
        window.onMaxMinAction();
        QVERIFY(!ZNoteEditor::isWindowMaximized());
        QCOMPARE(window.geometry(), before);
    }

    // Where a note window opens: the last place while it is on the screen,
    // else 70% of the window it comes from, centred over it, never smaller
    // than 560 x 420 nor beyond the screen.
    void placement_data()
    {
        QTest::addColumn<QRect>("last");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("placed");
        const QRect none;
        // 70% of 1000 x 800 is 700 x 560; centred, the left edge is 100 + (1000 - 700) / 2 = 250
        // and the top 80 + (800 - 560) / 2 = 200.
        QTest::newRow("over the main window") << none << QRect(100, 80, 1000, 800) << QRect(250, 200, 700, 560);
        QTest::newRow("last place") << QRect(300, 200, 640, 480) << QRect(100, 80, 1000, 800)
                                    << QRect(300, 200, 640, 480);
        QTest::newRow("last place off the screen") << QRect(3000, 200, 640, 480) << QRect(100, 80, 1000, 800)
                                                   << QRect(250, 200, 700, 560);
        // The size is kept and the window pushed back inside: 1280 - 640 = 640 and 1024 - 480 =
        // 544.
        QTest::newRow("last place partly off") << QRect(900, 700, 640, 480) << none << QRect(640, 544, 640, 480);
        // A last place below the minimum size is dropped, not enlarged where it was. 70% of 400 x
        // 300 is raised to 560 x 420, and centring that gives -80, -60, which is moved to 0, 0.
        QTest::newRow("last place too small") << QRect(10, 10, 100, 100) << QRect(0, 0, 400, 300) << QRect(0, 0, 560, 420);
        QTest::newRow("small main window") << none << QRect(0, 0, 400, 300) << QRect(0, 0, 560, 420);
        // With nothing to open over, the screen takes that part: 70% of 1280 x 1024 is 896 x 717
        // rounded, at (1280 - 896) / 2 = 192 and (1024 - 717) / 2 = 153 rounded down.
        QTest::newRow("no main window") << none << none << QRect(192, 153, 896, 717);
        QTest::newRow("main window off the screen") << none << QRect(-5000, 0, 400, 300) << QRect(192, 153, 896, 717);
    }
    void placement()
    {
        QFETCH(QRect, last);
        QFETCH(QRect, over);
        QFETCH(QRect, placed);
        const QRect screen(0, 0, 1280, 1024);
        QCOMPARE(ZNoteEditor::placement(last, over, screen), placed);
    }

    // A window opens over the main window at a size to work in, and the next
    // one where the last was left, also after a restart.
    void opensOverTheMainWindowAndRemembers()
    {
        QTemporaryDir dir;
        // Sends the settings to a temporary directory; the path is put back at the end because
        // that directory is removed with the test.
        ZAppSettings::setAppDirPath(dir.path());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget host;
        // Bounded by the work area so that the test also runs on a small screen: with 800 x 600
        // available the host becomes 720 x 540.
        host.setGeometry(area.x() + 40, area.y() + 30, qMin(1000, area.width() - 80), qMin(700, area.height() - 60));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QPointer<ZNoteEditor> first = new ZNoteEditor(ZNOTE_EDITOR_HTML);
        first->placeOver(&host);
        QVERIFY2(first->width() >= 560 && first->height() >= 420, qPrintable(QStringLiteral("%1 x %2").arg(first->width()).arg(first->height())));
        QCOMPARE(first->geometry().center(), host.frameGeometry().center());
        first->show();
        const QRect moved(area.x() + 20, area.y() + 20, qMin(760, area.width() - 40), qMin(520, area.height() - 40));
        first->setGeometry(moved);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        // The window object is gone by now, so its place must have been recorded in the shared
        // state on the way out.
        QCOMPARE(ZNoteEditor::lastGeometry(), moved);

        ZNoteEditor second(ZNOTE_EDITOR_HTML);
        second.setAttribute(Qt::WA_DeleteOnClose, false);
        second.placeOver(&host);
        QCOMPARE(second.geometry(), moved);
        // After a restart the place is read from the settings.
        ZNoteEditor::resetSharedState();
        QCOMPARE(ZNoteEditor::lastGeometry(), moved);
        QSettings settings(ZAppSettings::settingsFilePath(), QSettings::IniFormat);
        QVERIFY(settings.contains(QStringLiteral("Settings/notewindow.geometry")));
        ZAppSettings::setAppDirPath(QString());
    }

    void compatMode()
    {
        ZNoteEditor window(ZNOTE_EDITOR_HTML);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(window.categoryButton()->isEnabled());
        // Compat mode is switched on for a window without a note; it has to reach the embedded
        // frame as well as the window's own category button.
        window.setEnableCompat();
        QVERIFY(!window.categoryButton()->isEnabled());
        QVERIFY(window.frame()->isCompat());
        QVERIFY(!window.frame()->colorButton()->isEnabled());
    }

    // The button follows the note's category: a refused move leaves it.
    void categoryButtonAfterMove()
    {
        FrameFixture f;
        ZNoteCategory* home = f.category(QStringLiteral("home"));
        ZNoteCategory* work = f.category(QStringLiteral("work"));
        ZNoteCategory* play = f.category(QStringLiteral("play"));
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>A</p>"), home);
        ZNoteEditor window(ZNOTE_EDITOR_HTML);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setNote(note);
        QCOMPARE(window.categoryButton()->text(), QStringLiteral("home"));

        // The slot takes an index of the category model, looked up by name so that the test does
        // not depend on the order of the categories.
        window.onCatalogMenuTriggered(window.categoryModel()->index(rowOf(window.categoryModel(), QStringLiteral("work")), 0));
        QCOMPARE(note->getCategoryId(), work->getUid());
        QCOMPARE(window.categoryButton()->text(), QStringLiteral("work"));
        QCOMPARE(zExactPointer<ZNoteCategory>(window.categoryButton()->userData), work);

        // From here the store refuses the move, so note, button text and button data must stay
        // with "work".
        QVERIFY(f.failNoteWrites());
        window.onCatalogMenuTriggered(window.categoryModel()->index(rowOf(window.categoryModel(), QStringLiteral("play")), 0));
        QCOMPARE(note->getCategoryId(), work->getUid());
        QCOMPARE(window.categoryButton()->text(), QStringLiteral("work"));
        // "play" is reached by its name in the model; the pointer itself is not needed.
        Q_UNUSED(play);
    }
};

QTEST_MAIN(TestZNoteEditor)
#include "tst_znoteeditor.moc"
