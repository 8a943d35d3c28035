// A step that swaps the store's database closes the editor the user types
// in, open in a grid cell (also a cell of a tag's list), and opens it again
// where it was, with the keyboard; what is typed meanwhile goes into it, in
// order.
#include "swapeditorcase.h"

class TestZSwapEditorCell : public CatalogSyncFixture::SwapEditorCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void editorBackAfterSwap_data() { editorBackAfterSwapRows(QStringLiteral("cell")); }
    void editorBackAfterSwap() { editorBackAfterSwapRow(); }
};

QTEST_MAIN(TestZSwapEditorCell)
#include "tst_zswapeditorcell.moc"
