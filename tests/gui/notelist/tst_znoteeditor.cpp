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
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestZNoteEditor : public QObject
{
    Q_OBJECT

    static int rowOf(QAbstractItemModel* model, const QString& name)
    {
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data().toString() == name)
                return i;
        return -1;
    }

private slots:
    // The program's own icon theme, as the main window sets it.
    void initTestCase()
    {
        QIcon::setThemeSearchPaths(QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/../app/icons")}
                                   + QIcon::themeSearchPaths());
        QIcon::setThemeName(QStringLiteral("silk"));
    }
    void init()
    {
        ZNoteEditor::resetSharedState();
    }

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
            QTest::qWait(300);
            window->grab().save(shots + QStringLiteral("/znoteeditor.png"));
            window->frame()->grab().save(shots + QStringLiteral("/znotecelleditor.png"));
        }
        window->closeAction()->trigger();
        QVERIFY(note->getContent(true).contains(QLatin1String("closing words")));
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
        QVERIFY(f.failNoteWrites());
        FakeDialogProvider dialogs;
        // tools/screenshots.sh looks at the question through this.
        const QString shots = qEnvironmentVariable("TOLVARNOTE_SHOT_DIR");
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        QVERIFY(window->frame()->getEditor()->isDirty());
        QCOMPARE(dialogs.warnings.size(), 1);
        QCOMPARE(dialogs.dialogRuns, 1);

        dialogs.dialogResult = QMessageBox::Discard;
        window->closeAction()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(dialogs.dialogRuns, 2);
        QVERIFY(window.isNull());
        QVERIFY(!note->getContent(true).contains(QLatin1String("unsaved words")));
        QVERIFY(note->getContent(true).contains(QLatin1String("Milk")));
    }

    void maximiseTwiceRestores()
    {
        ZNoteEditor window(ZNOTE_EDITOR_HTML);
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
        window.onMaxMinAction();
        QVERIFY(!ZNoteEditor::isWindowMaximized());
        QCOMPARE(window.geometry(), before);
    }

    void compatMode()
    {
        ZNoteEditor window(ZNOTE_EDITOR_HTML);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(window.categoryButton()->isEnabled());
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

        window.onCatalogMenuTriggered(window.categoryModel()->index(rowOf(window.categoryModel(), QStringLiteral("work")), 0));
        QCOMPARE(note->getCategoryId(), work->getUid());
        QCOMPARE(window.categoryButton()->text(), QStringLiteral("work"));
        QCOMPARE(zExactPointer<ZNoteCategory>(window.categoryButton()->userData), work);

        QVERIFY(f.failNoteWrites());
        window.onCatalogMenuTriggered(window.categoryModel()->index(rowOf(window.categoryModel(), QStringLiteral("play")), 0));
        QCOMPARE(note->getCategoryId(), work->getUid());
        QCOMPARE(window.categoryButton()->text(), QStringLiteral("work"));
        Q_UNUSED(play);
    }
};

QTEST_MAIN(TestZNoteEditor)
#include "tst_znoteeditor.moc"
