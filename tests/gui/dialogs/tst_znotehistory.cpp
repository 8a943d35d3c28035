// The note history dialog: versions fetched by a stand-in companion from
// archives a test prepared, shown beside the note, and put back.
#include "archive.h"
#include "entrybound.h"
#include "../notelist/framefixture.h"
#include "../../widgets/fakedialogprovider.h"
#include "stubcompanion.h"
#include "shots.h"

#include "tolvarhtmleditor.h"
#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zitemroles.h"
#include "zlogcapture.h"
#include "zpipewatch.h"
#include "znotehistory.h"
#include "znotesession.h"
#include "zsnapshotlistmodel.h"
#include "ztoolbar.h"
#include "zzipengine.h"

#include <QAbstractButton>
#include <QAction>
#include <QListView>
#include <QMessageBox>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Records the warnings the dialog gives instead of showing them.
class WarningRecorder : public ZDialogProvider
{
public:
    WarningRecorder() { ZDialogProvider::setInstance(this); }
    ~WarningRecorder() override { ZDialogProvider::setInstance(nullptr); }
    QMessageBox::StandardButton warning(QWidget*, const QString&, const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        warnings << text;
        return QMessageBox::Ok;
    }
    QStringList warnings;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Makes every archive image a save builds fail its read-back check, so a
// save fails while replacing an archive with an older one still works.
void scramble(QByteArray& image)
{
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(image.at(i) ^ 0x5a);
}

const QString kOld = QStringLiteral("1700000000000");
const QString kMid = QStringLiteral("1705000000000");
const QString kNew = QStringLiteral("1710000000000");
}

class TestZNoteHistory : public QObject
{
    Q_OBJECT

    // A note whose three earlier bodies lie as archives in a folder the
    // stand-in companion "downloads" from.
    struct History
    {
        FrameFixture f;
        QStringList log;
        LoggingGui gui{&log};
        StubCompanion* companion = nullptr;
        ZNote* note = nullptr;
        QMap<QString, QString> bodies;

        History()
        {
            QVERIFY(f.ok);
            note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>first</p>"), nullptr);
            QVERIFY(note);
            companion = new StubCompanion(f.store, &log);
            bodies[kOld] = QStringLiteral("<p>old body</p>");
            bodies[kMid] = QStringLiteral("<p>middle body</p>");
            bodies[kNew] = QStringLiteral("<p>Grüße, 日本語, new body</p>");
            const QString cloud = f.dir.path() + QStringLiteral("/cloud/");
            QDir().mkpath(cloud);
            for (const QString& version : {kOld, kMid, kNew}) {
                note->setContent(bodies[version]);
                QVERIFY(note->saveNote(true));
                const QString copy = cloud + version + QStringLiteral(".znf");
                QVERIFY(QFile::copy(archive(), copy));
                companion->versionArchives[version] = copy;
            }
            note->setContent(QStringLiteral("<p>current — ✓</p>"));
            QVERIFY(note->saveNote(true));
            companion->snapshots = QStringList{kMid, kOld, kNew};
        }
        ~History() { delete companion; }
        QString archive() const
        {
            return f.store->getStoreRootPath() + QStringLiteral("/notes/") + note->getUid() + QStringLiteral(".znf");
        }
    };

    static QString paneHtml(TolvarHtmlEditor* pane) { return pane->htmlString(); }

    static void open(ZNoteHistory& dialog, History& h)
    {
        dialog.setCompanion(h.companion);
        dialog.setNote(h.note);
        dialog.resize(900, 600);
        dialog.show();
        QTRY_COMPARE(dialog.model()->rowCount(), 3);
        QTRY_VERIFY(!dialog.shownVersion().isEmpty());
    }

private slots:
    void initTestCase()
    {
        ZNoteSession::getInstance();
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QString());
    }

    // Three versions newest first, the newest selected (not current) and
    // shown, every archive fetched first, UTF-8 intact in both panes.
    void filling()
    {
        History h;
        ZNoteHistory dialog;
        open(dialog, h);
        QCOMPARE(dialog.model()->list(), (QStringList{kNew, kMid, kOld}));
        QCOMPARE(h.log, (QStringList{QStringLiteral("list"), QStringLiteral("history ") + kNew + QLatin1Char(',') + kMid
                                                                 + QLatin1Char(',') + kOld}));
        for (const QString& version : {kOld, kMid, kNew})
            QVERIFY(QFile::exists(dialog.versionFile(version)));
        QVERIFY(dialog.versionFile(kNew).endsWith(QStringLiteral("/cache/") + kNew + QLatin1Char('-') + h.note->getUid()
                                                  + QStringLiteral(".znf")));
        QVERIFY(dialog.view()->selectionModel()->isRowSelected(0, QModelIndex()));
        QVERIFY(!dialog.view()->currentIndex().isValid());
        QCOMPARE(dialog.shownVersion(), kNew);
        QTRY_VERIFY(paneHtml(dialog.historyPane()).contains(QStringLiteral("Grüße, 日本語, new body")));
        QTRY_VERIFY(paneHtml(dialog.currentPane()).contains(QStringLiteral("current — ✓")));

        // Comparisons, not editors: the panes show no tool bars.
        QVERIFY(!dialog.currentPane()->toolBar()->isVisible());
        QVERIFY(!dialog.historyPane()->toolBar()->isVisible());
        QVERIFY(dialog.currentPane()->isVisible());

        saveShot(&dialog, QStringLiteral("notehistory"));
        // Replace With before any row was made current replaces nothing.
        dialog.replaceAction()->trigger();
        QVERIFY(h.note->getContent(true).contains(QStringLiteral("current — ✓")));
    }

    // The row made current is the one put back, whatever the right pane
    // shows; the left pane then shows it.
    void replaceWithChosenRow()
    {
        History h;
        ZNoteHistory dialog;
        open(dialog, h);
        dialog.onListClicked(dialog.model()->index(2, 0));
        QCOMPARE(dialog.shownVersion(), kOld);
        dialog.view()->setCurrentIndex(dialog.model()->index(1, 0));
        dialog.replaceAction()->trigger();
        QCOMPARE(h.note->getContent(true), h.bodies[kMid]);
        QCOMPARE(dialog.shownVersion(), kOld);
        QTRY_VERIFY(paneHtml(dialog.currentPane()).contains(QStringLiteral("middle body")));

        // The UTF-8 version comes back whole.
        dialog.view()->setCurrentIndex(dialog.model()->index(0, 0));
        dialog.replaceAction()->trigger();
        QCOMPARE(h.note->getContent(true), h.bodies[kNew]);
        QTRY_VERIFY(paneHtml(dialog.currentPane()).contains(QStringLiteral("Grüße, 日本語, new body")));
    }

    // A version without a fetched archive shows nothing and replaces nothing.
    void missingArchive()
    {
        History h;
        h.companion->versionArchives.remove(kMid);
        ZNoteHistory dialog;
        open(dialog, h);
        QVERIFY(!QFile::exists(dialog.versionFile(kMid)));
        ZLogCapture logs;
        dialog.onListClicked(dialog.model()->index(1, 0));
        QCOMPARE(dialog.shownVersion(), kNew);
        QVERIFY(logs.contains(QStringLiteral("file not exists:")));
        dialog.view()->setCurrentIndex(dialog.model()->index(1, 0));
        dialog.replaceAction()->trigger();
        QVERIFY(h.note->getContent(true).contains(QStringLiteral("current — ✓")));
    }

    // An editor open on the note with typing not yet written: the user is
    // asked first. Keeping on editing leaves the note, its archive and the
    // typing in the editor as they were, and the typing is written by the
    // next save; replacing puts the older version in the note and in the
    // editor, so the editor's next save keeps that version. An editor with
    // nothing unsaved is not asked about. The typing that could not be
    // written is no different: the question comes before any write.
    void openDirtyEditor_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("keep editing") << true << false << int(QMessageBox::Cancel) << false;
        QTest::newRow("closed with Escape") << true << false << int(QDialog::Rejected) << false;
        QTest::newRow("replace") << true << false << int(QMessageBox::Discard) << true;
        QTest::newRow("unwritable, keep editing") << true << true << int(QMessageBox::Cancel) << false;
        QTest::newRow("unwritable, replace") << true << true << int(QMessageBox::Discard) << true;
        QTest::newRow("nothing unsaved") << false << false << int(QMessageBox::Cancel) << true;
    }
    void openDirtyEditor()
    {
        QFETCH(bool, typed);
        QFETCH(bool, unwritable);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        History h;
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        frame.resize(600, 400);
        frame.show();
        frame.setNote(h.note);
        if (typed)
            typeInto(frame, QStringLiteral("typed and kept"));
        QCOMPARE(frame.getEditor()->isDirty(), typed);

        FakeDialogProvider dialogs;
        QString question;
        QStringList buttons;
        dialogs.answer = [&](QDialog* dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
                question = box->text();
                for (QAbstractButton* button : box->buttons())
                    buttons << button->text();
            }
            return answer;
        };
        ZNoteHistory dialog;
        open(dialog, h);
        const QByteArray archiveBefore = fileBytes(h.archive());
        dialog.view()->setCurrentIndex(dialog.model()->index(2, 0));
        if (unwritable)
            ZNoteStore::setArchiveImageTamper(scramble);
        dialog.replaceAction()->trigger();
        ZNoteStore::setArchiveImageTamper(nullptr);
        QCOMPARE(dialogs.dialogRuns, typed ? 1 : 0);
        QVERIFY(dialogs.warnings.isEmpty());
        if (typed) {
            QVERIFY2(question.contains(QStringLiteral("\"n\"")), qPrintable(question));
            buttons.sort();
            QCOMPARE(buttons, (QStringList{QStringLiteral("keep editing"), QStringLiteral("replace")}));
        }

        if (!replaced) {
            QCOMPARE(fileBytes(h.archive()), archiveBefore);
            QVERIFY(h.note->getContent(true).contains(QStringLiteral("current — ✓")));
            QVERIFY(frame.getEditor()->isDirty());
            QCOMPARE(frame.getNote(), h.note);
            QVERIFY(frame.getEditor()->htmlString().contains(QStringLiteral("typed and kept")));
            QVERIFY(frame.saveData());
            QVERIFY(h.note->getContent(true).contains(QStringLiteral("typed and kept")));
            return;
        }
        QCOMPARE(h.note->getContent(true), h.bodies[kOld]);
        QVERIFY(!frame.getEditor()->isDirty());
        QTRY_VERIFY(frame.getEditor()->htmlString().contains(QStringLiteral("old body")));
        frame.saveData();
        QVERIFY(h.note->getContent(true).contains(QStringLiteral("old body")));
        QVERIFY(!h.note->getContent(true).contains(QStringLiteral("typed")));
    }

    // The editor the user typed in before Note History took the keyboard
    // takes it back once the dialog is closed: after Replace With loaded
    // the older version into it, what is typed next goes into that version,
    // in the editor's window as the desktop hands the keyboard back.
    void keysAfterReplaceReachTheEditor()
    {
        History h;
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        frame.resize(600, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.setNote(h.note);
        QApplication::setActiveWindow(&frame);
        typeInto(frame, QStringLiteral("typed and kept"));
        QWidget* view = htmlEditor(frame)->webView();
        QCOMPARE(QApplication::focusWidget(), view);

        FakeDialogProvider dialogs;
        dialogs.answer = [](QDialog*) { return int(QMessageBox::Discard); };
        ZNoteHistory dialog;
        open(dialog, h);
        QApplication::setActiveWindow(&dialog);
        dialog.view()->setCurrentIndex(dialog.model()->index(2, 0));
        dialog.replaceAction()->trigger();
        QCOMPARE(dialogs.dialogRuns, 1);
        QTRY_VERIFY(!htmlEditor(frame)->isLoading());
        QVERIFY(frame.getEditor()->htmlString().contains(QStringLiteral("old body")));
        // The older version loaded has a caret where the keys go.
        QTRY_COMPARE(js(frame, QStringLiteral("window.getSelection().rangeCount")).toInt(), 1);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());

        QApplication::setActiveWindow(&frame);
        QTRY_COMPARE(QApplication::focusWidget(), view);
        for (char key : {'q', 'w', 'z'})
            QTest::keyClick(frame.windowHandle(), key);
        QTRY_VERIFY2(frame.getEditor()->htmlDigestString().contains(QStringLiteral("qwz")),
                     qPrintable(frame.getEditor()->htmlString()));
        QVERIFY(frame.getEditor()->htmlDigestString().contains(QStringLiteral("old body")));
        QVERIFY(frame.saveData());
        QVERIFY(h.note->getContent(true).contains(QStringLiteral("qwz")));
    }

    // A pipe where an older version should lie is never opened: neither
    // shown nor put back, the dialog says why, and the note stays.
    void versionThatIsNoFile()
    {
        History h;
        ZNoteHistory dialog;
        open(dialog, h);
        const QString path = dialog.versionFile(kMid);
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const QByteArray archiveBefore = fileBytes(h.archive());
        WarningRecorder answers;
        ZLogCapture logs;
        {
            ZPipeWatch watch(path);
            QVERIFY(watch.isValid());
            const QModelIndex middle = dialog.model()->index(1, 0);
            dialog.onListClicked(middle);
            dialog.view()->setCurrentIndex(middle);
            dialog.replaceAction()->trigger();
            // The store itself refuses it the same way.
            QVERIFY(!h.f.store->replaceNoteWith(h.note, path));
            QVERIFY(!watch.read());
        }
        QCOMPARE(dialog.shownVersion(), kNew);
        QCOMPARE(answers.warnings.size(), 1);
        QVERIFY2(answers.warnings.first().contains(QStringLiteral("not a file that can be read")),
                 qPrintable(answers.warnings.first()));
        QVERIFY(logs.contains(QStringLiteral("not a regular file")));
        QCOMPARE(fileBytes(h.archive()), archiveBefore);
        QVERIFY(h.note->getContent(true).contains(QStringLiteral("current — ✓")));
    }

    // A damaged older version is refused before anything changes: the note's
    // archive, its row and an open editor's unsaved typing stay, and the
    // dialog says why.
    void damagedVersionRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("empty") << "empty";
        QTest::newRow("cut in half") << "half";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("no body entry") << "nobody";
    }
    void damagedVersionRefused()
    {
        QFETCH(QString, damage);
        History h;
        const QString source = h.companion->versionArchives.value(kMid);
        const QByteArray whole = fileBytes(source);
        QByteArray damaged;
        if (damage == QLatin1String("half")) {
            damaged = whole.left(whole.size() / 2);
        } else if (damage == QLatin1String("garbage")) {
            damaged = QByteArray(whole.size(), 'x');
        } else if (damage == QLatin1String("nobody")) {
            QVERIFY(QFile::remove(source));
            QVERIFY(ZZipEngine::appendContentToArchive(source, QByteArray("picture"), QStringLiteral("a.png")));
            damaged = fileBytes(source);
        }
        QVERIFY(writeBytes(source, damaged));

        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        frame.resize(600, 400);
        frame.show();
        frame.setNote(h.note);
        typeInto(frame, QStringLiteral("typed"));
        QVERIFY(frame.getEditor()->isDirty());

        WarningRecorder answers;
        ZNoteHistory dialog;
        open(dialog, h);
        const QByteArray archiveBefore = fileBytes(h.archive());
        dialog.view()->setCurrentIndex(dialog.model()->index(1, 0));
        dialog.replaceAction()->trigger();
        QCOMPARE(answers.warnings.size(), 1);
        QVERIFY(answers.warnings.first().contains(QStringLiteral("damaged")));
        QCOMPARE(fileBytes(h.archive()), archiveBefore);
        QVERIFY(h.note->getContent(true).contains(QStringLiteral("current — ✓")));
        QVERIFY(frame.getEditor()->isDirty());

        // The store refuses it by itself too.
        QVERIFY(!h.f.store->replaceNoteWith(h.note, dialog.versionFile(kMid)));
        QCOMPARE(fileBytes(h.archive()), archiveBefore);
    }

    // An older version whose body is over the entry bound is shown as a page
    // that says so and never replaces the note; the dialog says why.
    void tooLargeVersionRefused()
    {
        History h;
        const QString source = h.companion->versionArchives.value(kMid);
        QVERIFY(QFile::remove(source));
        QVERIFY(ZZipEngine::appendContentToArchive(source, QByteArray(64 * 1024 + 1, 'x'), QStringLiteral("index.htm")));
        EntryBound bound(64 * 1024);
        WarningRecorder answers;
        ZNoteHistory dialog;
        open(dialog, h);
        const QByteArray archiveBefore = fileBytes(h.archive());
        const QModelIndex middle = dialog.model()->index(1, 0);
        dialog.view()->setCurrentIndex(middle);
        dialog.onListClicked(middle);
        QTRY_VERIFY(paneHtml(dialog.historyPane()).contains(QStringLiteral("too large to show")));
        dialog.replaceAction()->trigger();
        QCOMPARE(answers.warnings.size(), 1);
        QVERIFY(answers.warnings.first().contains(QStringLiteral("larger than")));
        QCOMPARE(fileBytes(h.archive()), archiveBefore);
        QVERIFY(h.note->getContent(true).contains(QStringLiteral("current — ✓")));
    }

    void withoutVersions()
    {
        History h;
        h.companion->snapshots.clear();
        ZNoteHistory dialog;
        dialog.setCompanion(h.companion);
        dialog.setNote(h.note);
        QTRY_COMPARE(h.log.size(), 1);
        QCOMPARE(dialog.model()->rowCount(), 0);
        QVERIFY(dialog.shownVersion().isEmpty());

        ZNoteHistory empty;
        empty.setNote(nullptr);
        QTest::qWait(10);
        QCOMPARE(empty.model()->rowCount(), 0);
        QCOMPARE(h.log.size(), 1);
    }
};

QTEST_MAIN(TestZNoteHistory)
#include "tst_znotehistory.moc"
