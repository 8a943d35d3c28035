// A step that swaps the store's database closes the editor the user types
// in, open in a window of its own, and opens it again where it was, with the
// keyboard; what is typed meanwhile goes into it, in order.
#include "swapeditorcase.h"

class TestZSwapEditorWindow : public CatalogSyncFixture::SwapEditorCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void editorBackAfterSwap_data() { editorBackAfterSwapRows(QStringLiteral("window")); }
    void editorBackAfterSwap() { editorBackAfterSwapRow(); }
};

QTEST_MAIN(TestZSwapEditorWindow)
#include "tst_zswapeditorwindow.moc"
