#include "archive.h"
#include "entrybound.h"
#include "framefixture.h"
#include "zzipengine.h"
#include "zappsettings.h"
#include "zguiclock.h"
#include "zstyleeditor.h"
#include "../../editor/fakenotemanager.h"
#include "../../widgets/fakedialogprovider.h"
#include "znotetag.h"
#include "zunsavededits.h"
#include "filesizelimit.h"
#include "zcsmanager.h"
#include "zdircloudstorage.h"
#include "zsyncscenario.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include "zmenuview.h"
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestZNoteCellEditor : public QObject
{
    Q_OBJECT

    qint64 m_now = 1000000;

    static void showFrame(ZNoteCellEditor& frame)
    {
        frame.resize(700, 500);
        frame.show();
    }
    // What a save of the frame stores as the note's body.
    static QString savedText(ZNoteCellEditor& frame)
    {
        if (textEditor(frame))
            return frame.getEditor()->htmlDigestString();
        return frame.getEditor()->htmlString();
    }

private slots:
    void initTestCase()
    {
        ZGuiClock::setSource([this] { return m_now; });
    }
    void init()
    {
        ZNoteCellEditor::resetThumbnailTime();
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QString());
    }
    void cleanupTestCase()
    {
        ZGuiClock::setSource(nullptr);
    }

    void savePaths_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<QString>("typed");
        QTest::newRow("rich") << 1u << QString(520, QLatin1Char('w'));
        QTest::newRow("text") << 2u << QStringLiteral("plain words");
    }
    // A dirty editor writes body and digest; a rich note keeps HTML and a
    // digest cut to 500 characters, a text note plain text and its font.
    void savePaths()
    {
        QFETCH(uint, type);
        QFETCH(QString, typed);
        FrameFixture f;
        QVERIFY(f.ok);
        ZNote* note = f.note(type, QStringLiteral("n"), type == 1 ? QStringLiteral("<p>A</p>") : QStringLiteral("A"), nullptr);
        QVERIFY(note);
        ZNoteCellEditor frame(ZNoteEditorType_t(type == 2 ? 0 : 1));
        showFrame(frame);
        frame.setNote(note);
        typeInto(frame, typed);
        QVERIFY(frame.getEditor()->isDirty());
        frame.saveData();
        QVERIFY(!frame.getEditor()->isDirty());
        const QString body = note->getContent(true);
        QVERIFY(body.contains(typed));
        QCOMPARE(body.contains(QLatin1String("<p")), type == 1);
        QCOMPARE(note->getDigest().size(), type == 1 ? 500 : typed.size() + 1);
        if (type == 2)
            QVERIFY(note->getStyleValues().contains(QLatin1String("znote_fontstyle")));
        QCOMPARE(note->getName(), QStringLiteral("n"));
    }

    // A single-note file keeps its body as index.htm in its own archive.
    void singleNoteFileSave()
    {
        FrameFixture f;
        QVERIFY(f.ok);
        ZNote* note = f.singleNote(QStringLiteral("<p>A</p>"));
        QVERIFY(note);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        QVERIFY(frame.getEditor()->htmlDigestString().startsWith(QLatin1Char('A')));
        typeInto(frame, QStringLiteral("filed"));
        frame.saveData();
        QVERIFY(!frame.getEditor()->isDirty());
        QVERIFY(frame.lastError().isEmpty());
        QFile index(note->filePath + QStringLiteral("/index.htm"));
        QVERIFY(index.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(index.readAll()).contains(QLatin1String("Afiled")));
    }

    // A clean editor writes nothing on the autosave tick; a failed write keeps
    // the edits and says so: in the status line, and once to the user (not
    // again on every autosave that fails the same way).
    void cleanTickAndFailedSave()
    {
        FrameFixture f;
        FakeDialogProvider dialogs;
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>A</p>"), nullptr);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        QSignalSpy saves(frame.getEditor(), &TolvarEditorAbs::onSaveReq);
        QSignalSpy status(&frame, &ZNoteCellEditor::statusChanged);
        frame.saveData();
        QCOMPARE(saves.count(), 0);

        typeInto(frame, QStringLiteral("kept"));
        QVERIFY(f.failNoteWrites());
        frame.saveData();
        QCOMPARE(saves.count(), 1);
        QVERIFY(frame.getEditor()->isDirty());
        QVERIFY(!frame.lastError().isEmpty());
        QVERIFY(status.count() > 0);
        QCOMPARE(status.last().at(0).toString(), frame.lastError());
        QCOMPARE(dialogs.warnings, QStringList{frame.lastError()});
        QVERIFY(dialogs.warnings.first().contains(QLatin1String("\"n\"")));
        QVERIFY(!frame.saveData());
        QVERIFY(frame.getEditor()->isDirty());
        QCOMPARE(dialogs.warnings.size(), 1);
    }

    // The failure leaves the status line once a later save went through,
    // by the editor's save or by a title written directly.
    void statusClearedByLaterSave_data()
    {
        QTest::addColumn<bool>("titleOnly");
        QTest::newRow("body saved") << false;
        QTest::newRow("title saved") << true;
    }
    void statusClearedByLaterSave()
    {
        QFETCH(bool, titleOnly);
        FrameFixture f;
        FakeDialogProvider dialogs;
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>A</p>"), nullptr);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        QSignalSpy status(&frame, &ZNoteCellEditor::statusChanged);
        QVERIFY(f.failNoteWrites());
        if (titleOnly)
            frame.onTitleSaveReq(QStringLiteral("renamed"));
        else
            typeInto(frame, QStringLiteral("kept"));
        frame.saveData();
        QVERIFY(!frame.lastError().isEmpty());
        QCOMPARE(frame.statusText(), frame.lastError());

        QVERIFY(QSqlQuery(ZNoteStoreTestAccess::database(f.store)).exec(QStringLiteral("DROP TRIGGER test_fail")));
        status.clear();
        if (titleOnly)
            frame.onTitleSaveReq(QStringLiteral("renamed again"));
        else
            QVERIFY(frame.saveData());
        QVERIFY(frame.lastError().isEmpty());
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.last().at(0).toString(), QString());
        QCOMPARE(frame.statusText(), QString());
    }

    void failedSaveKeepsStoredText_data()
    {
        QTest::addColumn<uint>("type");
        QTest::newRow("rich note in its archive") << 1u;
        QTest::newRow("plain text note in its row") << 2u;
    }
    // A save the disk cannot take leaves the note object as stored (body,
    // digest, styles, nothing pending in the store) while the editor keeps
    // the edit: a frame opened on the note shows the stored text. Once the
    // disk takes writes again, the next save stores the edit byte for byte.
    void failedSaveKeepsStoredText()
    {
        QFETCH(uint, type);
        FrameFixture f;
        FakeDialogProvider dialogs;
        const ZNoteEditorType_t editorType = type == 2 ? ZNOTE_EDITOR_TEXT : ZNOTE_EDITOR_HTML;
        ZNote* note = f.note(type, QStringLiteral("n"),
                             type == 1 ? QStringLiteral("<p>stored</p>") : QStringLiteral("stored"), nullptr);
        QVERIFY(note);
        ZNoteCellEditor frame(editorType);
        showFrame(frame);
        frame.setNote(note);
        const QString storedBody = note->getContent(true);
        const QString storedDigest = note->getDigest();
        const QString storedStyles = note->getStyleValues();
        const QString uid = note->getUid();
        const QByteArray storedArchive = f.archiveBody(note);
        typeInto(frame, QStringLiteral(" typed"));
        {
            FileSizeLimit full(64);
            QVERIFY(full.ok());
            QVERIFY(!frame.saveData());
        }
        QVERIFY(frame.getEditor()->isDirty());
        QCOMPARE(dialogs.warnings.size(), 1);
        QCOMPARE(note->getContent(true), storedBody);
        QCOMPARE(note->getDigest(), storedDigest);
        QCOMPARE(note->getStyleValues(), storedStyles);
        QVERIFY(!f.store->contentPool().isEdited(uid));
        QCOMPARE(f.archiveBody(note), storedArchive);
        ZNoteCellEditor reopened(editorType);
        showFrame(reopened);
        reopened.setNote(note);
        QVERIFY(!reopened.getEditor()->htmlDigestString().contains(QLatin1String("typed")));
        QVERIFY(reopened.getEditor()->htmlDigestString().contains(QLatin1String("stored")));

        const QString edited = type == 1 ? frame.getEditor()->htmlString() : frame.getEditor()->htmlDigestString();
        QVERIFY(edited.contains(QLatin1String("typed")));
        QVERIFY(frame.saveData());
        QVERIFY(!frame.getEditor()->isDirty());
        if (type == 1) {
            QCOMPARE(f.archiveBody(note), edited.toUtf8());
        } else {
            QSqlQuery row(ZNoteStoreTestAccess::database(f.store));
            QVERIFY(row.exec(QStringLiteral("SELECT content FROM note WHERE uid='%1'").arg(uid)) && row.next());
            QCOMPARE(row.value(0).toString().toUtf8(), edited.toUtf8());
        }
        QCOMPARE(note->getContent(true), edited);
    }

    void letGoAsks_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("keep editing") << false;
        QTest::newRow("discard these changes") << true;
    }
    // A frame about to go writes its edits; when they cannot be written the
    // user is asked, keep editing being the default: kept, the frame stays
    // with its note and edit, which the next good save writes; discarded,
    // the frame lets go of the note, which stays as stored.
    void letGoAsks()
    {
        QFETCH(bool, discard);
        FrameFixture f;
        FakeDialogProvider dialogs;
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>stored</p>"), nullptr);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        QVERIFY(frame.letGo());
        QCOMPARE(dialogs.dialogRuns, 0);

        const QByteArray storedArchive = f.archiveBody(note);
        typeInto(frame, QStringLiteral(" typed"));
        QStringList buttons;
        QString defaultButton, text;
        dialogs.answer = [&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return int(QDialog::Rejected);
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            return int(discard ? QMessageBox::Discard : QMessageBox::Cancel);
        };
        bool went = false;
        {
            FileSizeLimit full(64);
            QVERIFY(full.ok());
            went = frame.letGo();
        }
        QCOMPARE(went, discard);
        QCOMPARE(dialogs.dialogRuns, 1);
        QVERIFY(buttons.contains(QStringLiteral("keep editing")));
        QVERIFY(buttons.contains(QStringLiteral("discard these changes")));
        QCOMPARE(defaultButton, QStringLiteral("keep editing"));
        QVERIFY(text.contains(QLatin1String("\"n\"")));
        QCOMPARE(f.archiveBody(note), storedArchive);
        QVERIFY(!note->getContent(true).contains(QLatin1String("typed")));

        if (discard) {
            QVERIFY(!frame.getNote());
            QVERIFY(!frame.hasUnsavedEdits());
            QVERIFY(frame.saveData());
            QCOMPARE(f.archiveBody(note), storedArchive);
            return;
        }
        QCOMPARE(frame.getNote(), note);
        QVERIFY(frame.hasUnsavedEdits());
        const QByteArray edited = frame.getEditor()->htmlString().toUtf8();
        QVERIFY(frame.letGo());
        QCOMPARE(dialogs.dialogRuns, 1);
        QCOMPARE(f.archiveBody(note), edited);
    }

    // Any answer but an explicit discard keeps the edits (a dialog closed
    // with Escape, a provider that answers nothing).
    void onlyDiscardDiscards()
    {
        FakeDialogProvider dialogs;
        for (int answer : {int(QDialog::Rejected), int(QDialog::Accepted), int(QMessageBox::Cancel),
                           int(QMessageBox::Ok), int(QMessageBox::No)}) {
            dialogs.dialogResult = answer;
            QVERIFY(!ZUnsavedEdits::askDiscard(nullptr, {QStringLiteral("n")}));
        }
        dialogs.dialogResult = QMessageBox::Discard;
        QVERIFY(ZUnsavedEdits::askDiscard(nullptr, {QStringLiteral("n")}));
    }

    // Names from stores in the question are plain text and bounded: a long
    // name holding markup and path parts is cut, and many names are counted.
    void questionNamesPlainAndBounded()
    {
        FakeDialogProvider dialogs;
        const QString hostile = QStringLiteral("<b>x</b> ../../etc/passwd <img src='y.png'> ")
                                + QString(300, QLatin1Char('t'));
        QStringList names{hostile};
        for (int i = 1; i < 12; ++i)
            names << QStringLiteral("note %1").arg(i);
        Qt::TextFormat format = Qt::RichText;
        QString text;
        dialogs.answer = [&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (box) {
                format = box->textFormat();
                text = box->text();
            }
            return int(QMessageBox::Cancel);
        };
        QVERIFY(!ZUnsavedEdits::askDiscard(nullptr, names));
        QCOMPARE(format, Qt::PlainText);
        QVERIFY2(text.contains(QStringLiteral("\"<b>x</b> ../../etc/passwd <img src='y.png'> ttt")), qPrintable(text));
        QVERIFY(!text.contains(QString(ZUnsavedEdits::MaxNameLength, QLatin1Char('t'))));
        QVERIFY(text.contains(QStringLiteral("note 9")));
        QVERIFY(!text.contains(QStringLiteral("note 10")));
        QVERIFY2(text.contains(QStringLiteral("and 2 more")), qPrintable(text));
    }

    // A note whose page is over the entry bound opens as a page that says
    // so; what is typed over it is never saved over the archive, and stays.
    void tooLargePageNeverSavedOver()
    {
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>A</p>"), nullptr);
        QVERIFY(note);
        const QString archive =
            f.store->getStoreRootPath() + QStringLiteral("/notes/") + note->getUid() + QStringLiteral(".znf");
        QVERIFY(QFile::remove(archive));
        QVERIFY(ZZipEngine::appendContentToArchive(archive, QByteArray(64 * 1024 + 1, 'a'), QStringLiteral("index.htm")));
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        f.store->removeContentFromCachePool(note->getUid());
        EntryBound bound(64 * 1024);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        QTRY_VERIFY(frame.getEditor()->htmlString().contains(QLatin1String("too large to show")));
        typeInto(frame, QStringLiteral("typed"));
        frame.saveData();
        QVERIFY(frame.getEditor()->isDirty());
        QVERIFY(!frame.lastError().isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void unreadableNoteNamedAsListed_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("told"); // the name the message gives
        QTest::newRow("titled") << "Travel plans" << "Travel plans";
        // A note without a title goes by its first words, as in the list.
        QTest::newRow("untitled") << "" << "Trip to the coast";
    }

    // A note whose archive cannot be read (a pipe in its place) opens as a
    // page that says so; a save of what is typed over it fails, and the
    // message names the note as the list does, not by that page's words.
    void unreadableNoteNamedAsListed()
    {
        QFETCH(QString, title);
        QFETCH(QString, told);
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        const QString body = QStringLiteral("<p>Trip to the coast, then home.</p>");
        ZNote* note = f.note(1, title, body, nullptr);
        QVERIFY(note);
        // The words the store keeps for the list, as a save of the body leaves them.
        note->setDigest(ZNoteStore::bodyDigest(body, 1));
        QVERIFY2(note->getDigest().startsWith(QLatin1String("Trip to the coast")), qPrintable(note->getDigest()));
        const QString archive =
            f.store->getStoreRootPath() + QStringLiteral("/notes/") + note->getUid() + QStringLiteral(".znf");
        QVERIFY(QFile::remove(archive));
        QCOMPARE(::mkfifo(QFile::encodeName(archive).constData(), 0600), 0);
        f.store->removeContentFromCachePool(note->getUid());
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        QTRY_VERIFY(frame.getEditor()->htmlString().contains(QLatin1String("cannot be read")));
        typeInto(frame, QStringLiteral("typed"));
        QVERIFY(!frame.saveData());
        QVERIFY(frame.getEditor()->isDirty());
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY2(dialogs.warnings.first().contains(QStringLiteral("\"%1\"").arg(told)),
                 qPrintable(dialogs.warnings.first()));
        QCOMPARE(frame.tabTitle(), told);
        QVERIFY(QFileInfo(archive).isFile() == false && QFileInfo::exists(archive));
    }

    // A note whose page goes on parsing after setNote: its body is long.
    // What is saved meanwhile (the autosave, the tab
    // closing) takes nothing from the page: untouched, nothing is written;
    // typed into, the edit is kept (the tab asks and stays) and written
    // whole once the page has loaded.
    void loadingNoteSavedWhole_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("typed");
        QTest::newRow("untouched, autosave") << "autosave" << false;
        QTest::newRow("untouched, tab closes") << "close" << false;
        QTest::newRow("typed, autosave") << "autosave" << true;
        QTest::newRow("typed, tab closes") << "close" << true;
    }

    void loadingNoteSavedWhole()
    {
        QFETCH(QString, road);
        QFETCH(bool, typed);
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        dialogs.dialogResult = QMessageBox::Cancel;
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        // The page parses for a slice of time before setNote returns: the
        // body grows until it outlasts that slice.
        static int paragraphs = 30000;
        ZNote* note = nullptr;
        for (;;) {
            QString body = QStringLiteral("<p>first part</p>");
            body.reserve(paragraphs * 40);
            for (int i = 0; i < paragraphs; ++i)
                body += QStringLiteral("<p><span>%1</span><span>x</span></p>").arg(i);
            note = f.note(1, QStringLiteral("n"), body + QStringLiteral("<p>last part</p>"), nullptr);
            QVERIFY(note);
            frame.setNote(note);
            if (htmlEditor(frame)->isLoading())
                break;
            QVERIFY(paragraphs < 1000000);
            paragraphs *= 2;
        }
        const QByteArray stored = f.archiveBody(note);
        if (typed)
            typeInto(frame, QStringLiteral(" qw"));
        const bool written = road == QLatin1String("close") ? frame.letGo() : frame.saveData();
        QCOMPARE(written, !typed);
        QCOMPARE(dialogs.dialogRuns, road == QLatin1String("close") && typed ? 1 : 0);
        QCOMPARE(f.archiveBody(note), stored);
        QCOMPARE(frame.getNote(), note);
        QCOMPARE(frame.hasUnsavedEdits(), typed);
        QVERIFY(htmlEditor(frame)->isLoading());

        QTRY_VERIFY_WITH_TIMEOUT(!htmlEditor(frame)->isLoading(), 120000);
        QTRY_VERIFY(!frame.hasUnsavedEdits());
        const QByteArray saved = f.archiveBody(note);
        if (!typed) {
            QCOMPARE(saved, stored);
            return;
        }
        QVERIFY(saved.contains("qw"));
        QVERIFY(saved.contains("first part"));
        QVERIFY(saved.contains("last part"));
        QVERIFY(frame.lastError().isEmpty());
    }

    // One render per 6 s for all frames; style and colour saves render at once.
    void thumbnailThrottle()
    {
        FrameFixture f;
        ZNote* a = f.note(1, QStringLiteral("a"), QStringLiteral("<p>A</p>"), nullptr);
        ZNote* b = f.note(1, QStringLiteral("b"), QStringLiteral("<p>B</p>"), nullptr);
        ZNoteCellEditor first(ZNOTE_EDITOR_HTML), second(ZNOTE_EDITOR_HTML);
        showFrame(first);
        showFrame(second);
        first.setNote(a);
        second.setNote(b);
        auto saveAt = [&](ZNoteCellEditor& frame, ZNote* note, qint64 at) {
            QFile::remove(note->getIconFile());
            m_now = at;
            typeInto(frame, QStringLiteral("x"));
            frame.saveData();
            return QFile::exists(note->getIconFile());
        };
        const qint64 t0 = 5000000;
        QVERIFY(saveAt(first, a, t0));
        QVERIFY(!saveAt(second, b, t0 + 3000));
        QVERIFY(!saveAt(first, a, t0 + 6000));
        QVERIFY(saveAt(second, b, t0 + 6001));
        QCOMPARE(ZNoteCellEditor::lastThumbnailTime(), t0 + 6001);

        QFile::remove(a->getIconFile());
        first.onStyleSaveReq(QStringLiteral("a"), QString(), QStringLiteral("background-color :#112233"));
        QVERIFY(QFile::exists(a->getIconFile()));
        QFile::remove(a->getIconFile());
        first.onColorMenuTriggered(first.colorModel()->index(1, 0));
        QVERIFY(QFile::exists(a->getIconFile()));
    }

    // The style dialog's values are written back however it closes; a clean
    // editor saves the note directly and renders its thumbnail at once.
    void styleDialogWritesBack()
    {
        FrameFixture f;
        ZNote* note = f.note(1, QStringLiteral("old"), QStringLiteral("<p>A</p>"), nullptr);
        note->setStyle(QStringLiteral("znote_preview_title"), QStringLiteral("color:blue;"));
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        FakeDialogProvider dialogs;
        QString shownTitle, shownTitleStyle;
        dialogs.answer = [&](QDialog* dialog) {
            ZStyleEditor* editor = qobject_cast<ZStyleEditor*>(dialog);
            shownTitle = editor->titleEdit->text();
            shownTitleStyle = editor->titleStyle;
            editor->titleEdit->setText(QStringLiteral("new name"));
            editor->viewStyle = QStringLiteral("background-color : #123456;");
            return int(QDialog::Rejected);
        };
        frame.onStyleBtn();
        QCOMPARE(dialogs.dialogRuns, 0);
        QVERIFY(ZNoteCellEditor::styleDialog());
        QVERIFY(qAbs(ZNoteCellEditor::styleDialog()->windowOpacity() - 0.95) < 0.01);

        frame.setNote(note);
        QFile::remove(note->getIconFile());
        frame.onStyleBtn();
        QCOMPARE(dialogs.dialogRuns, 1);
        QCOMPARE(shownTitle, QStringLiteral("old"));
        QCOMPARE(shownTitleStyle, QStringLiteral("color:blue;"));
        QCOMPARE(note->getName(), QStringLiteral("new name"));
        QCOMPARE(note->getStyle(QStringLiteral("znote_preview_style")), QStringLiteral("background-color : #123456;"));
        QCOMPARE(htmlEditor(frame)->displayStyle(), QStringLiteral("background-color : #123456;"));
        QVERIFY(QFile::exists(note->getIconFile()));
        ZNote* stored = f.store->loadNote(note->getUid());
        QCOMPARE(stored->getName(), QStringLiteral("new name"));
    }

    // The dialog shows the styles the note takes from its store's settings
    // too; one it leaves as shown is no change of the user's. Opened on a
    // note object read before another copy gave the note a title style of
    // its own, a rename in the dialog keeps that style.
    void styleDialogKeepsStylesLeftAsShown()
    {
        FrameFixture f;
        ZNote* note = f.note(1, QStringLiteral("old"), QStringLiteral("<p>A</p>"), nullptr);
        QVERIFY(note);
        QVERIFY(!note->getStyleValues().contains(QLatin1String("znote_preview_title")));
        const QString fromStore = note->getStyle(QStringLiteral("znote_preview_title"));
        QVERIFY(!fromStore.isEmpty());
        // The other copy's change, replayed into the row.
        QSqlQuery q(QSqlDatabase::database(f.store->getStoreFileFullName(), false));
        QVERIFY(q.exec(QStringLiteral("UPDATE note SET style='{\"znote_preview_title\":\"color:green;\"}' WHERE uid='%1'")
                           .arg(note->getUid())));
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        FakeDialogProvider dialogs;
        QString shownTitleStyle;
        dialogs.answer = [&](QDialog* dialog) {
            ZStyleEditor* editor = qobject_cast<ZStyleEditor*>(dialog);
            shownTitleStyle = editor->titleStyle;
            editor->titleEdit->setText(QStringLiteral("new name"));
            return int(QDialog::Accepted);
        };
        frame.onStyleBtn();
        QCOMPARE(dialogs.dialogRuns, 1);
        QCOMPARE(shownTitleStyle, fromStore);
        QVERIFY(q.exec(QStringLiteral("SELECT title, style FROM note WHERE uid='%1'").arg(note->getUid())) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("new name"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("{\"znote_preview_title\":\"color:green;\"}"));
        QCOMPARE(note->getStyle(QStringLiteral("znote_preview_title")), QStringLiteral("color:green;"));
    }

    // A rich note another copy destroyed, its archive gone with it, and an
    // editor opened afterwards on the note object a list still held: a new
    // title or colour alone brings back no row without a text; the user
    // hears why. A plain note, whose text its object holds, comes back.
    void renameOfNoteRemovedWithItsText_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<bool>("back");
        QTest::newRow("rich") << 1u << false;
        QTest::newRow("plain") << 2u << true;
    }
    void renameOfNoteRemovedWithItsText()
    {
        QFETCH(uint, type);
        QFETCH(bool, back);
        FrameFixture f;
        ZNote* note = f.note(type, QStringLiteral("old"), type == 1 ? QStringLiteral("<p>A</p>") : QStringLiteral("A"),
                             nullptr);
        QVERIFY(note);
        QVERIFY(note->saveNote());
        const QString uid = note->getUid();
        // Gone as a replayed removal and the round's clean-up leave it.
        QSqlQuery q(QSqlDatabase::database(f.store->getStoreFileFullName(), false));
        QVERIFY(q.exec(QStringLiteral("DELETE FROM note WHERE uid='%1'").arg(uid)));
        QVERIFY(QFile::remove(f.store->noteArchivePath(uid)));
        ZNoteCellEditor frame(ZNoteCellEditor::editorTypeFor(note));
        showFrame(frame);
        frame.setNote(note);
        FakeDialogProvider dialogs;
        frame.onTitleSaveReq(QStringLiteral("renamed"));
        QVERIFY(q.exec(QStringLiteral("SELECT title FROM note WHERE uid='%1'").arg(uid)));
        QCOMPARE(q.next(), back);
        QCOMPARE(dialogs.warnings.size(), 1);
        if (back) {
            QCOMPARE(q.value(0).toString(), QStringLiteral("renamed"));
            QVERIFY2(dialogs.warnings.first().contains(QLatin1String("stored again")), qPrintable(dialogs.warnings.first()));
        } else {
            QVERIFY(!QFile::exists(f.store->noteArchivePath(uid)));
            QVERIFY2(dialogs.warnings.first().contains(QLatin1String("it was removed, and its text with it")),
                     qPrintable(dialogs.warnings.first()));
        }
    }

    // The style dialog of a clean editor writes the note at once; a write
    // that fails is told to the user and kept in the status line.
    void failedStyleSave()
    {
        FrameFixture f;
        FakeDialogProvider dialogs;
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>A</p>"), nullptr);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        QVERIFY(!frame.getEditor()->isDirty());
        QVERIFY(f.failNoteWrites());
        dialogs.answer = [](QDialog* dialog) {
            qobject_cast<ZStyleEditor*>(dialog)->titleEdit->setText(QStringLiteral("renamed"));
            return int(QDialog::Accepted);
        };
        frame.onStyleBtn();
        QCOMPARE(dialogs.dialogRuns, 1);
        QVERIFY(!frame.lastError().isEmpty());
        QCOMPARE(dialogs.warnings, QStringList{frame.lastError()});
        QVERIFY(dialogs.warnings.first().contains(QLatin1String("\"renamed\"")));
    }

    // Note style, then the store's, then the application's, else transparent.
    void displayStyleChain()
    {
        FrameFixture f;
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>A</p>"), nullptr);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        TolvarHtmlEditor* editor = htmlEditor(frame);
        QVERIFY(!note->getStyleValues().contains(QLatin1String("znote_preview_style")));
        QVERIFY(f.store->setSetting(QStringLiteral("znote_preview_style"), QStringLiteral("background-color :#020202")));
        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QStringLiteral("background-color :#010101"));
        frame.setNote(note);
        QCOMPARE(editor->displayStyle(), QStringLiteral("background-color :#020202"));

        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QString());
        QVERIFY(f.store->setSetting(QStringLiteral("znote_preview_style"), QString()));
        frame.setNote(note);
        QVERIFY(editor->getEditor()->styleSheet().contains(QLatin1String("transparent")));

        ZAppSettings::setQuickValue(QStringLiteral("notelist.previewStyle"), QStringLiteral("background-color :#010101"));
        frame.setNote(note);
        QCOMPARE(editor->displayStyle(), QStringLiteral("background-color :#010101"));

        note->setStyle(QStringLiteral("znote_preview_style"), QStringLiteral("background-image:url(tolvarnote_backgroundpath/a.png)"));
        frame.setNote(note);
        QCOMPARE(editor->displayStyle(),
                 QStringLiteral("background-image:url(%1/a.png)").arg(ZAppSettings::folderPath(ZAppSettings::Backgrounds)));

        QCOMPARE(ZNoteCellEditor::colorStyleText(QStringLiteral(" Black ")), QStringLiteral("background-color :transparent"));
        QCOMPARE(ZNoteCellEditor::colorStyleText(QString()), QString());
        const QModelIndex row = frame.colorModel()->index(2, 0);
        const QString color = frame.colorModel()->data(row, 132).toString();
        QVERIFY(!color.isEmpty());
        frame.onColorMenuTriggered(row);
        QCOMPARE(note->getStyle(QStringLiteral("znote_preview_style")), QStringLiteral("background-color :") + color);
        QVERIFY(note->getStyleValues().contains(color));
    }

    void editorChangedTitle()
    {
        FrameFixture f;
        ZNote* note = f.note(1, QString(), QStringLiteral("<p>%1</p>").arg(QString(40, QLatin1Char('t'))), nullptr);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        frame.setNote(note);
        QSignalSpy changed(&frame, &ZNoteCellEditor::editorChanged);
        frame.onEditorDirtyChanged(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(2).toString(), QString(30, QLatin1Char('t')));
        QCOMPARE(changed.last().at(1).toUInt(), 1u);
        note->setName(QStringLiteral("named"));
        frame.onEditorDirtyChanged(false);
        QCOMPARE(changed.last().at(2).toString(), QStringLiteral("named"));
    }

    void menuActions()
    {
        FrameFixture f;
        ZNoteCategory* home = f.category(QStringLiteral("home"));
        ZNoteCategory* work = f.category(QStringLiteral("work"));
        QVERIFY(home && work);
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p><b id='w'>Alpha</b> beta</p>"), home);
        ZNoteTag* tag = new ZNoteTag;
        tag->setName(QStringLiteral("alpha"));
        tag->setStore(f.store);
        QVERIFY(f.store->insertTag(tag));
        const int tags = f.store->fetchTagList().size();

        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        int workRow = -1;
        for (int i = 0; i < frame.categoryModel()->rowCount(); ++i)
            if (frame.categoryModel()->index(i, 0).data().toString() == QLatin1String("work"))
                workRow = i;
        QVERIFY(workRow >= 0);
        frame.onCatalogMenuTriggered(frame.categoryModel()->index(workRow, 0));
        QCOMPARE(note->getCategoryId(), work->getUid());

        // A note whose category id names no category (its category went
        // while it lay in the trash) is moved all the same.
        {
            const QString nowhere = ZUid::create();
            QSqlQuery q(ZNoteStoreTestAccess::database(f.store));
            QVERIFY(q.exec(QStringLiteral("UPDATE note SET categoryId = '%1' WHERE uid = '%2'").arg(nowhere, note->getUid())));
            note->setCategoryId(nowhere);
            int homeRow = -1;
            for (int i = 0; i < frame.categoryModel()->rowCount(); ++i)
                if (frame.categoryModel()->index(i, 0).data().toString() == QLatin1String("home"))
                    homeRow = i;
            QVERIFY(homeRow >= 0);
            frame.onCatalogMenuTriggered(frame.categoryModel()->index(homeRow, 0));
            QCOMPARE(note->getCategoryId(), home->getUid());
            QVERIFY(q.exec(QStringLiteral("SELECT categoryId FROM note WHERE uid = '%1'").arg(note->getUid())) && q.next());
            QCOMPARE(q.value(0).toString(), home->getUid());
            QCOMPARE(f.store->fetchNoteList(home), QList<ZNote*>{note});
        }

        selectWord(frame, QStringLiteral("w"));
        QCOMPARE(frame.getEditor()->getSelectedText(), QStringLiteral("Alpha"));
        frame.setAsTagAction()->trigger();
        QCOMPARE(f.store->fetchTagList().size(), tags);

        frame.setAsTitleAction()->trigger();
        QCOMPARE(note->getName(), QStringLiteral("Alpha"));
    }

    // The list's frames carry a close and a max/min button, close first,
    // each with its own tool tip.
    void maxMinTools()
    {
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        QVERIFY(!frame.closeButton() && !frame.maxMinButton());
        frame.setShowMaxMinTool(true);
        QVERIFY(frame.closeButton() && frame.maxMinButton());
        QCOMPARE(frame.closeButton()->toolTip(), QStringLiteral("Close"));
        QCOMPARE(frame.maxMinButton()->toolTip(), QStringLiteral("Maximize of Minilize window"));
        QCOMPARE(frame.maxMinButton()->maximumWidth(), 22);
    }

    // Compat mode switches off every control that changes the note's place or look.
    void compatMode()
    {
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        frame.setEnableCompat();
        QVERIFY(!frame.styleButton()->isEnabled());
        QVERIFY(!frame.colorButton()->isEnabled());
        QVERIFY(!frame.categoryMenu()->isEnabled());
        QVERIFY(!frame.tagMenu()->isEnabled());
        QVERIFY(!frame.setAsTagAction()->isEnabled());
        QVERIFY(!frame.setAsTitleAction()->isEnabled());
    }

    void twoFramesOnOneNote_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<bool>("openedFirstSavesFirst");
        QTest::addColumn<QString>("name");
        const QString plan = QStringLiteral("Plan");
        QTest::newRow("rich, the editor opened first saves first") << 1u << true << plan;
        QTest::newRow("rich, the editor opened last saves first") << 1u << false << plan;
        QTest::newRow("plain text, the editor opened first saves first") << 2u << true << plan;
        QTest::newRow("plain text, the editor opened last saves first") << 2u << false << plan;
        // An untitled note is named in the message as its tab names it.
        QTest::newRow("rich, untitled") << 1u << true << QString();
        QTest::newRow("plain text, untitled") << 2u << false << QString();
    }
    // Two editors of one note, both edited. The later save does not write
    // over what the earlier one stored: that text is kept beside the note as
    // a conflicting copy, byte for byte, the later editor's text goes into
    // the note, and the user is told. The earlier editor, clean by then,
    // shows what the note holds, and later saves make no further copy.
    void twoFramesOnOneNote()
    {
        QFETCH(uint, type);
        QFETCH(bool, openedFirstSavesFirst);
        QFETCH(QString, name);
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        const ZNoteEditorType_t editorType = type == 2 ? ZNOTE_EDITOR_TEXT : ZNOTE_EDITOR_HTML;
        const QString body = QStringLiteral("stored \u00fc\u20ac\U0001F600");
        ZNote* note = f.note(type, name, type == 1 ? QStringLiteral("<p>%1</p>").arg(body) : body, nullptr);
        QVERIFY(note);
        ZNoteCellEditor opened(editorType);
        ZNoteCellEditor reopened(editorType);
        showFrame(opened);
        showFrame(reopened);
        opened.setNote(note);
        reopened.setNote(note);
        typeInto(opened, QStringLiteral(" from the tab"));
        typeInto(reopened, QStringLiteral(" from the window"));
        ZNoteCellEditor& first = openedFirstSavesFirst ? opened : reopened;
        ZNoteCellEditor& second = openedFirstSavesFirst ? reopened : opened;
        const QString firstTyped = openedFirstSavesFirst ? QStringLiteral("from the tab") : QStringLiteral("from the window");
        const QString secondTyped = openedFirstSavesFirst ? QStringLiteral("from the window") : QStringLiteral("from the tab");

        const QString firstText = savedText(first);
        QVERIFY(first.saveData());
        QCOMPARE(f.storedBody(note), firstText.toUtf8());
        QVERIFY(second.getEditor()->isDirty());
        QVERIFY(f.conflictingCopies(name).isEmpty());
        QVERIFY(dialogs.warnings.isEmpty());

        const QString secondText = savedText(second);
        QVERIFY(secondText.contains(body) && !secondText.contains(firstTyped));
        QVERIFY(second.saveData());
        QVERIFY(!second.getEditor()->isDirty());
        QCOMPARE(f.storedBody(note), secondText.toUtf8());
        QCOMPARE(note->getContent(true), secondText);
        const QList<ZNote*> copies = f.conflictingCopies(name);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(f.storedBody(copies.first()), firstText.toUtf8());
        QCOMPARE(copies.first()->getContent(true), firstText);
        QCOMPARE(dialogs.warnings.size(), 1);
        QVERIFY(dialogs.warnings.first().contains(copies.first()->getName()));
        QVERIFY(!second.tabTitle().isEmpty());
        QVERIFY2(dialogs.warnings.first().startsWith(QStringLiteral("Note \"%1\" ").arg(second.tabTitle())),
                 qPrintable(dialogs.warnings.first()));
        QCOMPARE(second.statusText(), dialogs.warnings.first());

        // The earlier editor had nothing unsaved: it shows the note as stored.
        QVERIFY(!first.getEditor()->isDirty());
        QVERIFY(first.getEditor()->htmlDigestString().contains(secondTyped));
        QVERIFY(!first.getEditor()->htmlDigestString().contains(firstTyped));
        typeInto(first, QStringLiteral(" later"));
        QVERIFY(first.saveData());
        typeInto(second, QStringLiteral(" last"));
        QVERIFY(second.saveData());
        QCOMPARE(f.conflictingCopies(name).size(), 1);
        QCOMPARE(dialogs.warnings.size(), 1);
        const QString stored = QString::fromUtf8(f.storedBody(note));
        QVERIFY(stored.contains(secondTyped) && stored.contains(QLatin1String("later")) && stored.contains(QLatin1String("last")));
    }

    void cleanFrameShowsOtherSave_data()
    {
        QTest::addColumn<uint>("type");
        QTest::newRow("rich") << 1u;
        QTest::newRow("plain text") << 2u;
    }
    // One editor saves while another shows the same note with no edits of
    // its own: that one shows the saved text at once, and what is typed into
    // it next goes on from there, without a copy or a word.
    void cleanFrameShowsOtherSave()
    {
        QFETCH(uint, type);
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        const ZNoteEditorType_t editorType = type == 2 ? ZNOTE_EDITOR_TEXT : ZNOTE_EDITOR_HTML;
        ZNote* note = f.note(type, QStringLiteral("Plan"), type == 1 ? QStringLiteral("<p>stored</p>") : QStringLiteral("stored"), nullptr);
        QVERIFY(note);
        ZNoteCellEditor tab(editorType);
        ZNoteCellEditor window(editorType);
        showFrame(tab);
        showFrame(window);
        tab.setNote(note);
        window.setNote(note);
        typeInto(window, QStringLiteral(" from the window"));
        QVERIFY(window.saveData());
        QVERIFY(!tab.getEditor()->isDirty());
        QVERIFY(tab.getEditor()->htmlDigestString().contains(QLatin1String("from the window")));

        typeInto(tab, QStringLiteral(" from the tab"));
        const QString tabText = savedText(tab);
        QVERIFY(tab.saveData());
        QCOMPARE(f.storedBody(note), tabText.toUtf8());
        QVERIFY(tabText.contains(QLatin1String("from the window")) && tabText.contains(QLatin1String("from the tab")));
        QVERIFY(f.conflictingCopies(QStringLiteral("Plan")).isEmpty());
        QVERIFY(dialogs.warnings.isEmpty());
    }

    // The version another editor stored cannot be kept (the store takes no
    // new note): nothing goes over it, the edit stays in its editor and the
    // user is told. Once the copy is made, a failed write of the edit does
    // not copy that version again on the next save.
    void otherVersionNotKeptNothingWritten()
    {
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        ZNote* note = f.note(1, QStringLiteral("Plan"), QStringLiteral("<p>stored</p>"), nullptr);
        QVERIFY(note);
        ZNoteCellEditor tab(ZNOTE_EDITOR_HTML);
        ZNoteCellEditor window(ZNOTE_EDITOR_HTML);
        showFrame(tab);
        showFrame(window);
        tab.setNote(note);
        window.setNote(note);
        typeInto(tab, QStringLiteral(" from the tab"));
        typeInto(window, QStringLiteral(" from the window"));
        const QString windowText = savedText(window);
        QVERIFY(window.saveData());
        QSqlQuery db(ZNoteStoreTestAccess::database(f.store));
        QVERIFY(db.exec(QStringLiteral("CREATE TRIGGER test_no_copy BEFORE INSERT ON note "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QVERIFY(!tab.saveData());
        QVERIFY(tab.getEditor()->isDirty());
        QCOMPARE(f.storedBody(note), windowText.toUtf8());
        QCOMPARE(note->getContent(true), windowText);
        QVERIFY(f.conflictingCopies(QStringLiteral("Plan")).isEmpty());
        QCOMPARE(dialogs.warnings, QStringList{tab.lastError()});

        QVERIFY(db.exec(QStringLiteral("DROP TRIGGER test_no_copy")));
        QVERIFY(f.failNoteWrites());
        QVERIFY(!tab.saveData());
        QVERIFY(tab.getEditor()->isDirty());
        QCOMPARE(f.storedBody(note), windowText.toUtf8());
        QCOMPARE(f.conflictingCopies(QStringLiteral("Plan")).size(), 1);

        QVERIFY(db.exec(QStringLiteral("DROP TRIGGER test_fail")));
        const QString tabText = savedText(tab);
        QVERIFY(tab.saveData());
        QCOMPARE(f.storedBody(note), tabText.toUtf8());
        const QList<ZNote*> copies = f.conflictingCopies(QStringLiteral("Plan"));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(f.storedBody(copies.first()), windowText.toUtf8());
    }

    void removedWhileOpen_data()
    {
        QTest::addColumn<uint>("type");
        // "destroyed on A", "trashed on A", "destroyed here", "trashed here",
        // "trashed here, category deleted"
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("road");       // "autosave", "Ctrl+S", "close"
        QTest::addColumn<bool>("secondEditor");  // a second frame, nothing typed, has it open too and goes first
        QTest::newRow("rich, destroyed on A, autosave") << 1u << "destroyed on A" << "autosave" << false;
        QTest::newRow("rich, destroyed on A, Ctrl+S") << 1u << "destroyed on A" << "Ctrl+S" << false;
        QTest::newRow("rich, destroyed on A, close") << 1u << "destroyed on A" << "close" << false;
        QTest::newRow("plain, destroyed on A, autosave") << 2u << "destroyed on A" << "autosave" << false;
        QTest::newRow("plain, destroyed on A, close") << 2u << "destroyed on A" << "close" << false;
        QTest::newRow("rich, trashed on A, autosave") << 1u << "trashed on A" << "autosave" << false;
        QTest::newRow("plain, trashed on A, close") << 2u << "trashed on A" << "close" << false;
        QTest::newRow("rich, destroyed here, autosave") << 1u << "destroyed here" << "autosave" << false;
        QTest::newRow("plain, destroyed here, close") << 2u << "destroyed here" << "close" << false;
        QTest::newRow("rich, trashed here, Ctrl+S") << 1u << "trashed here" << "Ctrl+S" << false;
        QTest::newRow("plain, trashed here, autosave") << 2u << "trashed here" << "autosave" << false;
        QTest::newRow("rich, trashed here, category deleted, autosave")
            << 1u << "trashed here, category deleted" << "autosave" << false;
        QTest::newRow("rich, destroyed on A, two editors, autosave") << 1u << "destroyed on A" << "autosave" << true;
        QTest::newRow("rich, destroyed here, two editors, close") << 1u << "destroyed here" << "close" << true;
    }
    // Two copies of a store over a folder cloud. B has a note open with
    // unsaved typing when the note goes: A removes it for good and B syncs,
    // A moves it to the trash, or it is trashed (and destroyed) on B. The
    // editor's text is saved, byte for byte, and the note comes back in its
    // category, out of the trash, with its archive, and the user is told
    // where; only when its category is gone it stays in the trash with the
    // text, and the user is told so. Both copies end with it. A second
    // editor that had the note open and goes first leaves the archive to
    // the one still holding it.
    void removedWhileOpen()
    {
        QFETCH(uint, type);
        QFETCH(QString, removal);
        QFETCH(QString, road);
        QFETCH(bool, secondEditor);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString appDir = ZAppSettings::appDirPath();
        ZAppSettings::setAppDirPath(dir.path());
        struct Restore {
            QString path;
            ~Restore()
            {
                ZcsManager::getInstance()->storages.clear();
                ZAppSettings::setAppDirPath(path);
            }
        } restore{appDir};
        FakeDialogProvider dialogs;
        ZDirCloudStorage forA(dir.filePath("cloud"));
        ZDirCloudStorage forB(dir.filePath("cloud"));
        ZSyncScenario scenario(dir.filePath("copies"));
        QVERIFY(scenario.ok());
        QVERIFY(scenario.bind(&forA, &forB));
        ZNoteStore* a = scenario.a();
        ZNoteStore* b = scenario.b();
        ZNoteCategory* trips = scenario.addCategory(a, "Trips");
        QVERIFY(trips);
        const QString tripsUid = trips->getUid();
        ZNote* made = new ZNote;
        made->setStore(a);
        made->setContentType(type);
        made->setName("Trip plan");
        const QString stored = QStringLiteral("stored \u00e9\u20ac\U0001F600");
        if (type == 2)
            made->setContent(stored);
        QVERIFY(a->insertNote(made, trips));
        const QString uid = made->getUid();
        const QByteArray picture("\x89PNG picture", 12);
        if (type == 1) {
            made->setContent(QStringLiteral("<p>%1</p>").arg(stored));
            QVERIFY(made->saveNote());
            QVERIFY(a->addNoteArchiveEntry(uid, "pic.png", picture));
        }
        QVERIFY(scenario.sync(a));
        QVERIFY(scenario.sync(b));

        ZNote* note = b->loadNote(uid);
        QVERIFY(note);
        ZNoteCellEditor frame(ZNoteCellEditor::editorTypeFor(note));
        showFrame(frame);
        frame.setNote(note);
        typeInto(frame, QStringLiteral(" typed on B"));
        QVERIFY(frame.getEditor()->isDirty());
        QPointer<ZNoteCellEditor> second;
        if (secondEditor) {
            second = new ZNoteCellEditor(ZNoteCellEditor::editorTypeFor(note));
            showFrame(*second);
            second->setNote(note);
        }

        const bool here = removal.contains(QLatin1String("here"));
        const bool trashed = removal.startsWith(QLatin1String("trashed"));
        const bool categoryGone = removal.endsWith(QLatin1String("category deleted"));
        if (here) {
            QVERIFY(b->deleteNote(uid));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!trashed)
                QVERIFY(b->destoryNote(uid));
            if (categoryGone) {
                ZNoteCategory* tripsOnB = b->loadCategory(tripsUid, false);
                QVERIFY(tripsOnB);
                QVERIFY(b->deleteCategory(tripsOnB));
            }
        } else {
            QVERIFY(a->deleteNote(uid));
            if (!trashed)
                QVERIFY(a->destoryNote(uid));
            QVERIFY(scenario.sync(a));
            QVERIFY(scenario.sync(b));
        }
        QCOMPARE(b->hasNoteRow(uid), trashed);
        QVERIFY(frame.getNote());
        QVERIFY(frame.getEditor()->isDirty());
        // A view listing the trash here has an object of its own.
        if (here && trashed)
            QVERIFY(b->loadNote(uid) != frame.getNote());
        if (second) {
            delete second;
            QVERIFY(QFile::exists(b->noteArchivePath(uid)));
        }

        const QString text = savedText(frame);
        QVERIFY(text.contains(stored + QStringLiteral(" typed on B")));
        if (road == "autosave")
            QVERIFY(frame.saveData());
        else if (road == "Ctrl+S")
            frame.getEditor()->fileSave();
        else
            QVERIFY(frame.close());
        QVERIFY(!frame.getEditor()->isDirty());
        QVERIFY(frame.lastError().isEmpty());
        QVERIFY(b->hasNoteRow(uid));
        QCOMPARE(dialogs.warnings.size(), 1);
        const QString told = dialogs.warnings.first();
        QVERIFY2(told.contains("\"Trip plan\""), qPrintable(told));
        if (categoryGone)
            QVERIFY2(told.contains("trash"), qPrintable(told));
        else
            QVERIFY2(told.contains("\"Trips\""), qPrintable(told));
        QCOMPARE(frame.statusText(), told);
        // Whichever object the store lists the note by shows what was saved.
        ZNote* listed = b->loadNote(uid);
        QVERIFY(listed);
        QVERIFY(listed->getDigest().contains(QStringLiteral(" typed on B")));
        if (type == 1) {
            QSqlQuery hash(QSqlDatabase::database(b->getStoreFileFullName(), false));
            QVERIFY(hash.exec(QStringLiteral("SELECT hash FROM note WHERE uid='%1'").arg(uid)) && hash.next());
            QCOMPARE(listed->getMd5sum(), hash.value(0).toString());
        }

        // Both copies end with the editor's text, where B keeps it.
        for (ZNoteStore* store : {b, a})
            QVERIFY(scenario.sync(store));
        const QStringList apart = scenario.differences();
        QVERIFY2(apart.isEmpty(), qPrintable(apart.join("; ")));
        for (ZNoteStore* store : {a, b}) {
            QSqlQuery row(QSqlDatabase::database(store->getStoreFileFullName(), false));
            QVERIFY(row.exec(QStringLiteral("SELECT categoryId, noteflag, content FROM note WHERE uid='%1'").arg(uid)));
            QVERIFY(row.next());
            QCOMPARE(row.value(0).toString(), tripsUid);
            QCOMPARE(row.value(1).toInt(), categoryGone ? 1 : 0);
            if (type == 2) {
                QCOMPARE(row.value(2).toString().toUtf8(), text.toUtf8());
                continue;
            }
            QCOMPARE(scenario.bodyOf(store, uid).toUtf8(), text.toUtf8());
            kavlo::Archive zip(store->noteArchivePath(uid), kavlo::Archive::ZIP);
            QByteArray kept;
            QVERIFY(zip.extract(QStringLiteral("pic.png"), &kept));
            QCOMPARE(kept, picture);
        }
    }

    void deleteFromFrameKeepsTyping_data()
    {
        QTest::addColumn<uint>("type");
        QTest::newRow("rich") << 1u;
        QTest::newRow("plain") << 2u;
    }
    // The frame's own Delete moves its note to the trash with what was typed
    // into it; no later save takes the note back out.
    void deleteFromFrameKeepsTyping()
    {
        QFETCH(uint, type);
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        ZNoteCategory* home = f.category(QStringLiteral("Home"));
        ZNote* note = f.note(type, QStringLiteral("n"), type == 1 ? QStringLiteral("<p>A</p>") : QStringLiteral("A"), home);
        QVERIFY(home && note);
        const QString uid = note->getUid();
        ZNoteCellEditor frame(ZNoteCellEditor::editorTypeFor(note));
        showFrame(frame);
        frame.setNote(note);
        typeInto(frame, QStringLiteral("typed before Delete"));
        frame.onDeleteAction();
        QVERIFY(!frame.getEditor()->isDirty());
        QVERIFY(f.storedBody(note).contains("typed before Delete"));
        QVERIFY(frame.saveData());
        QVERIFY(f.store->isNoteRowTrashed(uid));
        QVERIFY(dialogs.warnings.isEmpty());
    }

    // Delete from a frame whose typed text the disk cannot take: the note
    // stays where it is, out of the trash, and the text stays in the frame,
    // told; once the disk takes writes again it is stored.
    void deleteWithUnwritableTypingKeepsNote()
    {
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        ZNoteCategory* home = f.category(QStringLiteral("Home"));
        ZNote* note = f.note(1, QStringLiteral("n"), QStringLiteral("<p>A</p>"), home);
        QVERIFY(home && note);
        const QString uid = note->getUid();
        // A picture that does not compress: the archive written with the
        // typed text is larger than the room left on the disk, while the
        // few pages of a move to the trash would still fit.
        QByteArray picture(2 << 20, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        QVERIFY(f.store->addNoteArchiveEntry(uid, QStringLiteral("pic.png"), picture));
        ZNoteCellEditor frame(ZNoteCellEditor::editorTypeFor(note));
        showFrame(frame);
        frame.setNote(note);
        typeInto(frame, QStringLiteral("typed before Delete"));
        const QByteArray stored = f.storedBody(note);
        f.store->checkpointDatabase();
        {
            FileSizeLimit full(1 << 20);
            QVERIFY(full.ok());
            frame.onDeleteAction();
        }
        QVERIFY(!f.store->isNoteRowTrashed(uid));
        QVERIFY(f.store->hasNoteRow(uid));
        QCOMPARE(f.storedBody(note), stored);
        QVERIFY(frame.getEditor()->isDirty());
        QVERIFY(frame.getEditor()->htmlString().contains(QStringLiteral("typed before Delete")));
        QCOMPARE(frame.getNote(), note);
        QCOMPARE(dialogs.warnings.size(), 1);
        // The disk takes writes again: the text is stored, the note where it was.
        QVERIFY(frame.saveData());
        QVERIFY(f.storedBody(note).contains("typed before Delete"));
        QVERIFY(!f.store->isNoteRowTrashed(uid));
    }

    void noteOpenedFromTrash_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<QString>("road");          // "Ctrl+S", "autosave", "close"
        QTest::addColumn<QString>("whileOpen");     // "", "restored", "restored, trashed again", "saved, restored, trashed again"
        QTest::newRow("rich, Ctrl+S") << 1u << "Ctrl+S" << "";
        QTest::newRow("plain, autosave") << 2u << "autosave" << "";
        QTest::newRow("rich, close") << 1u << "close" << "";
        QTest::newRow("rich, restored, Ctrl+S") << 1u << "Ctrl+S" << "restored";
        QTest::newRow("rich, restored and trashed again, Ctrl+S") << 1u << "Ctrl+S" << "restored, trashed again";
        QTest::newRow("plain, saved, restored and trashed again, autosave")
            << 2u << "autosave" << "saved, restored, trashed again";
    }
    // A note the user opened from the trash is edited there: its saves keep
    // the text and leave it in the trash, and nothing is said. Only a trash
    // made while the frame has the note open (after a restore, say) is one
    // that a save takes the note back out of, saying so.
    void noteOpenedFromTrash()
    {
        QFETCH(uint, type);
        QFETCH(QString, road);
        QFETCH(QString, whileOpen);
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        ZNoteCategory* travel = f.category(QStringLiteral("Travel"));
        ZNote* made = f.note(type, QStringLiteral("Packing"), type == 1 ? QStringLiteral("<p>A</p>") : QStringLiteral("A"),
                             travel);
        QVERIFY(travel && made);
        const QString uid = made->getUid();
        QVERIFY(f.store->deleteNote(made));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The object the trash list shows it by.
        QVERIFY(f.store->getTrashCategory());
        const QList<ZNote*> trash = f.store->fetchNoteList(f.store->getTrashCategory());
        QCOMPARE(trash.size(), 1);
        ZNote* note = trash.first();
        QCOMPARE(note->getUid(), uid);

        ZNoteCellEditor frame(ZNoteCellEditor::editorTypeFor(note));
        showFrame(frame);
        frame.setNote(note);
        if (whileOpen.startsWith(QLatin1String("saved"))) {
            typeInto(frame, QStringLiteral(" first"));
            QVERIFY(frame.saveData());
            QVERIFY(f.store->isNoteRowTrashed(uid));
        }
        if (whileOpen.contains(QLatin1String("restored")))
            QVERIFY(f.store->restoreNote(uid));
        const bool trashedWhileOpen = whileOpen.endsWith(QLatin1String("trashed again"));
        if (trashedWhileOpen)
            QVERIFY(f.store->deleteNote(uid));
        typeInto(frame, QStringLiteral(" typed in the trash"));
        const QString text = savedText(frame);
        if (road == "autosave")
            QVERIFY(frame.saveData());
        else if (road == "Ctrl+S")
            frame.getEditor()->fileSave();
        else
            QVERIFY(frame.close());
        QVERIFY(!frame.getEditor()->isDirty());
        QVERIFY(frame.lastError().isEmpty());
        QCOMPARE(f.storedBody(note), text.toUtf8());

        const bool restored = whileOpen == QLatin1String("restored");
        // Out of the trash only as the user put it (a restore) or, after a
        // trash made while open, by the save, which says so.
        QCOMPARE(f.store->isNoteRowTrashed(uid), !restored && !trashedWhileOpen);
        if (trashedWhileOpen) {
            QCOMPARE(dialogs.warnings.size(), 1);
            QVERIFY2(dialogs.warnings.first().contains(QLatin1String("\"Travel\"")), qPrintable(dialogs.warnings.first()));
        } else {
            QVERIFY2(dialogs.warnings.isEmpty(), qPrintable(dialogs.warnings.join(QLatin1Char('\n'))));
            QVERIFY2(!frame.statusText().contains(QLatin1String("trash")), qPrintable(frame.statusText()));
        }
        QCOMPARE(f.store->getTrashCategory()->getNoteNum(), restored || trashedWhileOpen ? 0 : 1);
        QCOMPARE(travel->getNoteNum(), restored || trashedWhileOpen ? 1 : 0);
    }

    void untouchedFrameLetsRemovedNoteGo_data()
    {
        QTest::addColumn<uint>("type");
        QTest::newRow("rich") << 1u;
        QTest::newRow("plain") << 2u;
    }
    // A frame with nothing typed, whose note is destroyed while it shows
    // it: when the frame goes, the note stays gone, and so does its archive.
    void untouchedFrameLetsRemovedNoteGo()
    {
        QFETCH(uint, type);
        FrameFixture f;
        QVERIFY(f.ok);
        ZNote* note = f.note(type, QStringLiteral("Gone"), type == 1 ? QStringLiteral("<p>A</p>") : QStringLiteral("A"), nullptr);
        QVERIFY(note);
        const QString uid = note->getUid();
        ZNoteCellEditor* frame = new ZNoteCellEditor(ZNoteCellEditor::editorTypeFor(note));
        showFrame(*frame);
        frame->setNote(note);
        QVERIFY(f.store->deleteNote(uid));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.store->destoryNote(uid));
        delete frame;
        QVERIFY(!f.store->hasNoteRow(uid));
        QVERIFY(!QFile::exists(f.store->noteArchivePath(uid)));
    }

    // The store goes while a frame holds one of its notes: nothing is
    // written, the edit stays, and the user is told once.
    void storeClosesUnderFrame()
    {
        FakeDialogProvider dialogs;
        FrameFixture* f = new FrameFixture;
        ZNote* note = f->note(1, QStringLiteral("n"), QStringLiteral("<p>A</p>"), nullptr);
        ZNoteCellEditor frame(ZNOTE_EDITOR_HTML);
        showFrame(frame);
        frame.setNote(note);
        typeInto(frame, QStringLiteral("late"));
        QSignalSpy saves(frame.getEditor(), &TolvarEditorAbs::onSaveReq);
        f->store->closeDb();
        frame.saveData();
        QCOMPARE(saves.count(), 0);
        delete f;
        QVERIFY(!frame.getNote());
        frame.saveData();
        frame.getEditor()->fileSave();
        QVERIFY(frame.getEditor()->isDirty());
        QCOMPARE(dialogs.warnings, QStringList{frame.lastError()});
    }
};

QTEST_MAIN(TestZNoteCellEditor)
#include "tst_znotecelleditor.moc"
