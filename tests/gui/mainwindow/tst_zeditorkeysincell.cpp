// Every key that edits, moves or selects in the text of a note editor open
// in a grid cell stays in the editor, in both kinds of editor; only the
// program's commands act from inside it.
#include "editorkeysfixture.h"

class TestZEditorKeysInCell : public EditorKeysFixture::Case
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void keysStayInTheEditor_data() { keysStayInTheEditorRows(QStringLiteral("cell")); }
    void keysStayInTheEditor() { keysStayInTheEditorRow(); }
};

QTEST_MAIN(TestZEditorKeysInCell)
#include "tst_zeditorkeysincell.moc"
