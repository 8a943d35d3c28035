// A round that takes another copy's full version, a switch to a snapshot or
// Back swaps the store's database: the editor the user types in, open in a
// window of its own, closes and opens again where it was, with the keyboard;
// what is typed meanwhile goes into it, in order.
#include "swapeditorcase.h"

class TestZSwapEditorWindow : public CatalogSyncFixture::SwapEditorCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void editorBackAfterSwap_data() { editorBackAfterSwapRows(QStringLiteral("window"), false); }
    void editorBackAfterSwap() { editorBackAfterSwapRow(); }
};

QTEST_MAIN(TestZSwapEditorWindow)
#include "tst_zswapeditorwindow.moc"
