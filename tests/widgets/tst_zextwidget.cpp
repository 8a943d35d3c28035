/*
 * Tests a row whose link label can be renamed in place through a menu on its icon button. A click
 * hands the menu to the fake provider's chooseAction hook, where MenuAnswer records the entries
 * and returns the one the test named, so no popup waits for a user. Choosing Rename puts an editor
 * in the label's place; a commit swaps them back and emits commitEdit with the text and the user
 * data. A new fake is made before each test function or data row and deleted after it.
 */
#include "fakedialogprovider.h"
#include "zextlineedit.h"
#include "zextwidget.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Picks the menu entry of the given text; records what the menu held.
struct MenuAnswer
{
    QString answer;
    QStringList seen;
    QList<QVariant> data;

    // Returns null when no text matches, as if the menu had been dismissed. Separators are
    // recorded too, so seen and data share the same indexes. If two entries have the same text,
    // the last one wins.
    QAction* choose(QMenu* menu)
    {
        seen.clear();
        data.clear();
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            seen << (a->isSeparator() ? QStringLiteral("|") : a->text());
            data << a->data();
            // A separator usually has an empty text, which would match the empty answer that init
            // sets.
            if (!a->isSeparator() && a->text() == answer)
                chosen = a;
        }
        return chosen;
    }
};

} // namespace

class TestZExtWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowLayout();
    void menuWithoutSetMenu();
    void menuCarriesUserData();
    void renameRoundTrip();
    void renameToEmpty();
    void editorKeysCommit_data();
    void editorKeysCommit();
    void linkLosesMarkup();
    void multiLineCommit();

private:
    MenuAnswer m_provider;
    FakeDialogProvider* m_fake = nullptr;
};

void TestZExtWidget::init()
{
    // Only the answer is reset; seen and data keep their old content until the next menu is
    // opened.
    m_provider.answer.clear();
    m_fake = new FakeDialogProvider;
    // The answer is read when the menu opens, so a test can set it at any time before the click.
    m_fake->chooseAction = [this](QMenu* menu) { return m_provider.choose(menu); };
}

void TestZExtWidget::cleanup()
{
    delete m_fake;
    m_fake = nullptr;
}

void TestZExtWidget::rowLayout()
{
    ZExtWidget row;
    QCOMPARE(row.rowLayout()->indexOf(row.iconButton()), 0);
    QCOMPARE(row.rowLayout()->indexOf(row.getLinkLabel()), 1);
    QVERIFY(row.iconButton()->autoRaise());
    QCOMPARE(row.getLinkLabel()->textFormat(), Qt::RichText);
    QVERIFY(row.getLinkLabel()->openExternalLinks());
    QCOMPARE(row.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(row.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    // The editor does not exist until the first rename.
    QVERIFY(!row.editor());
}

void TestZExtWidget::menuWithoutSetMenu()
{
    ZExtWidget row;
    row.iconButton()->click();
    // Rename is offered even when setMenu was never called, and its data is then an invalid
    // QVariant. The answer is empty, so nothing is chosen.
    QCOMPARE(m_provider.seen, QStringList{QStringLiteral("Rename")});
    QVERIFY(!m_provider.data.at(0).isValid());
}

void TestZExtWidget::menuCarriesUserData()
{
    ZExtWidget row;
    QAction open(QStringLiteral("Open"));
    QAction remove(QStringLiteral("Remove"));
    row.setMenu(&open, QStringLiteral("first"));
    row.setMenu(&remove, QStringLiteral("att-7"));
    QSignalSpy triggered(&remove, &QAction::triggered);
    m_provider.answer = QStringLiteral("Remove");
    row.iconButton()->click();
    // Each setMenu call adds a separator and its action after what is already there.
    QCOMPARE(m_provider.seen, QStringList({"Rename", "|", "Open", "|", "Remove"}));
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(remove.data(), QVariant(QStringLiteral("att-7")));
    // The user data belongs to the row, not to one action: "att-7" from the second call has
    // replaced "first" on Open as well.
    QCOMPARE(open.data(), QVariant(QStringLiteral("att-7")));
}

void TestZExtWidget::renameRoundTrip()
{
    ZExtWidget row;
    row.setText(QStringLiteral("report.pdf"));
    QAction open(QStringLiteral("Open"));
    row.setMenu(&open, 42);
    QSignalSpy committed(&row, &ZExtWidget::commitEdit);
    row.show();

    m_provider.answer = QStringLiteral("Rename");
    row.iconButton()->click();
    ZExtLineEdit* editor = row.editor();
    QVERIFY(editor);
    // An index of -1 means the label has left the layout and is not merely hidden; the editor now
    // has its place at index 1.
    QCOMPARE(row.rowLayout()->indexOf(row.getLinkLabel()), -1);
    QCOMPARE(row.rowLayout()->indexOf(editor), 1);
    QVERIFY(!row.getLinkLabel()->isVisibleTo(&row));
    QCOMPARE(editor->toPlainText(), QStringLiteral("report.pdf"));

    // The editor opens with the old name in it; without the selection the typed text would be
    // added to it instead of replacing it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("summary.pdf"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(committed.count(), 1);
    QCOMPARE(committed.at(0).at(0).toString(), QStringLiteral("summary.pdf"));
    QCOMPARE(committed.at(0).at(1), QVariant(42));
    QCOMPARE(row.getLinkLabel()->text(), QStringLiteral("summary.pdf"));
    QCOMPARE(row.rowLayout()->indexOf(row.getLinkLabel()), 1);
    QCOMPARE(row.rowLayout()->indexOf(editor), -1);
    QVERIFY(!editor->isVisibleTo(&row));

    // The editor is made once and reused.
    row.onRenameAction();
    QCOMPARE(row.editor(), editor);
    // The text has not changed since the last commit, yet the signal is emitted again.
    row.onEditorCommit();
    QCOMPARE(committed.count(), 2);
    // A commit while not renaming does nothing.
    row.onEditorCommit();
    QCOMPARE(committed.count(), 2);
}

void TestZExtWidget::renameToEmpty()
{
    ZExtWidget row;
    row.setText(QStringLiteral("name"));
    QSignalSpy committed(&row, &ZExtWidget::commitEdit);
    row.setEditMode();
    row.editor()->clear();
    // Emitting the editor's signal by hand tests its connection to the row without any key
    // handling. Empty text is a valid name here, not a cancel.
    emit row.editor()->commitTxt();
    QCOMPARE(committed.count(), 1);
    QCOMPARE(committed.at(0).at(0).toString(), QString());
    QCOMPARE(row.getLinkLabel()->text(), QString());
}

void TestZExtWidget::editorKeysCommit_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("commits");
    // Escape commits just as Return does; it does not restore the old text.
    QTest::newRow("escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("return") << int(Qt::Key_Return) << true;
    QTest::newRow("enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("letter") << int(Qt::Key_A) << false;
}

void TestZExtWidget::editorKeysCommit()
{
    QFETCH(int, key);
    QFETCH(bool, commits);
    ZExtLineEdit editor;
    QVERIFY(editor.tabChangesFocus());
    QCOMPARE(editor.lineWrapMode(), QTextEdit::NoWrap);
    QCOMPARE(editor.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(editor.height(), editor.sizeHint().height());
    QSignalSpy spy(&editor, &ZExtLineEdit::commitTxt);
    QTest::keyClick(&editor, Qt::Key(key));
    QCOMPARE(spy.count(), commits ? 1 : 0);
    // A committing key must leave no character or line break behind, while the letter must end up
    // in the text.
    QCOMPARE(editor.toPlainText().isEmpty(), commits);
}

void TestZExtWidget::linkLosesMarkup()
{
    ZExtWidget row;
    row.setText(QStringLiteral("<a href='https://example.org/'>site</a>"));
    QSignalSpy committed(&row, &ZExtWidget::commitEdit);
    row.setEditMode();
    // The editor gets the visible text without the markup. Committing it unchanged therefore turns
    // the link into plain text, and its target is lost.
    QCOMPARE(row.editor()->toPlainText(), QStringLiteral("site"));
    row.onEditorCommit();
    QCOMPARE(row.getLinkLabel()->text(), QStringLiteral("site"));
}

void TestZExtWidget::multiLineCommit()
{
    ZExtWidget row;
    QSignalSpy committed(&row, &ZExtWidget::commitEdit);
    row.setEditMode();
    // Inserted directly, because a typed Return would commit after the first line.
    row.editor()->insertPlainText(QStringLiteral("line one\nline two"));
    row.onEditorCommit();
    QCOMPARE(committed.at(0).at(0).toString(), QStringLiteral("line one\nline two"));
}

QTEST_MAIN(TestZExtWidget)
#include "tst_zextwidget.moc"
