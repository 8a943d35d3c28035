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
        QTest::addRow("rich") << uint(ZNOTE_TYPE_ZNF) << int(ZNOTE_EDITOR_HTML);
        QTest::addRow("plain") << uint(ZNOTE_TYPE_TEXT) << int(ZNOTE_EDITOR_TEXT);
    }
    void saveOfLetGoNoteTells()
    {
        QFETCH(uint, type);
        QFETCH(int, editorType);
        FrameFixture f;
        QVERIFY(f.ok);
        FakeDialogProvider dialogs;
        ZNote* note = f.note(type, QStringLiteral("Trip"), QStringLiteral("Tickets"), nullptr);
        QVERIFY(note);
        const QString uid = note->getUid();
        const QByteArray stored = f.storedBody(note);
        // As the store does with the objects of a database it lets go of.
        note->setStore(nullptr);
        ZNoteCellEditor frame(static_cast<ZNoteEditorType_t>(editorType));
        frame.resize(700, 500);
        frame.show();
        frame.setNote(note);
        typeInto(frame, QStringLiteral("typedafter"));
        QTRY_VERIFY(frame.getEditor()->htmlDigestString().contains(QLatin1String("typedafter")));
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
