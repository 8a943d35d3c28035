// Every key that edits, moves or selects in the text of a note editor open
// in a note window stays in the editor, in both kinds of editor; only the
// program's commands act from inside it.
#include "editorkeysfixture.h"

class TestZEditorKeysInWindow : public EditorKeysFixture::Case
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void keysStayInTheEditor_data() { keysStayInTheEditorRows(QStringLiteral("window")); }
    void keysStayInTheEditor() { keysStayInTheEditorRow(); }
};

QTEST_MAIN(TestZEditorKeysInWindow)
#include "tst_zeditorkeysinwindow.moc"
