// An editor opened on a note object the store let go of (a view held it
// from before the store closed or swapped its database: the object no
// longer reaches any store): what is typed into it cannot be written, and
// a save says so and keeps the words, never reporting them saved.
#include "framefixture.h"

#include "../../widgets/fakedialogprovider.h"

#include <QtTest>

class TestZLetGoNoteEditor : public QObject
{
    Q_OBJECT

private slots:
    void saveOfLetGoNoteTells_data()
    {
        QTest::addColumn<uint>("type");
        QTest::addColumn<int>("editorType");
        // The object goes once the store's deferred deletes run (at the end
        // of the round that swapped the database): the frame still knows
        // what it holds is a store note's.
        QTest::addColumn<bool>("objectGoes");
        for (const bool goes : {false, true}) {
            const char* when = goes ? ", object gone since" : "";
            QTest::addRow("rich%s", when) << uint(ZNOTE_TYPE_ZNF) << int(ZNOTE_EDITOR_HTML) << goes;
            QTest::addRow("plain%s", when) << uint(ZNOTE_TYPE_TEXT) << int(ZNOTE_EDITOR_TEXT) << goes;
        }
    }
    void saveOfLetGoNoteTells()
    {
        QFETCH(uint, type);
        QFETCH(int, editorType);
        QFETCH(bool, objectGoes);
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        ZNote* note = f.note(type, QStringLiteral("Trip"), QStringLiteral("Tickets"), nullptr);
        QVERIFY(note);
        const QString uid = note->getUid();
        const QByteArray stored = f.storedBody(note);
        // As the store does with the objects of a database it lets go of
        // (one the store no longer holds, when it goes).
        QPointer<ZNote> held = note;
        if (objectGoes) {
            held = new ZNote;
            held->setUid(uid);
            held->setContentType(type);
            held->setName(note->getName());
            held->setContent(note->getContent(true));
        }
        held->setStore(nullptr);
        ZNoteCellEditor frame(static_cast<ZNoteEditorType_t>(editorType));
        frame.resize(700, 500);
        frame.show();
        frame.setNote(held);
        typeInto(frame, QStringLiteral("typedafter"));
        QTRY_VERIFY(frame.getEditor()->htmlDigestString().contains(QLatin1String("typedafter")));
        if (objectGoes) {
            held->deleteLater();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!held && !frame.getNote());
        }
        // Neither the owners' save nor the user's Ctrl+S reports it written.
        QVERIFY(!frame.saveData());
        QVERIFY(frame.getEditor()->isDirty());
        QVERIFY(frame.hasUnsavedEdits());
        QVERIFY2(!frame.lastError().isEmpty(), "nothing told");
        QCOMPARE(dialogs.warnings.size(), 1);
        frame.getEditor()->fileSave();
        QVERIFY(frame.getEditor()->isDirty());
        QVERIFY(frame.getEditor()->htmlDigestString().contains(QLatin1String("typedafter")));
        // Nothing was written anywhere.
        ZNote* row = f.store->loadNote(uid);
        QVERIFY(row);
        QCOMPARE(f.storedBody(row), stored);
    }
};

QTEST_MAIN(TestZLetGoNoteEditor)
#include "tst_zletgonoteeditor.moc"
