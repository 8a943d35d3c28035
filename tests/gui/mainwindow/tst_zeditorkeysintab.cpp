// Every key that edits, moves or selects in the text of a note editor open
// in a tab stays in the editor, in both kinds of editor; only the
// program's commands act from inside it.
#include "editorkeysfixture.h"

class TestZEditorKeysInTab : public EditorKeysFixture::Case
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void keysStayInTheEditor_data() { keysStayInTheEditorRows(QStringLiteral("tab")); }
    void keysStayInTheEditor() { keysStayInTheEditorRow(); }
};

QTEST_MAIN(TestZEditorKeysInTab)
#include "tst_zeditorkeysintab.moc"
