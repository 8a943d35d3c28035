// Force Download swaps the store's database: the editor the user types in,
// open in a tab, closes and opens again where it was, with the keyboard, once
// the changes made since the cloud's version are back over it; what is typed
// meanwhile goes into it, in order.
#include "swapeditorcase.h"

class TestZDownloadEditorTab : public CatalogSyncFixture::SwapEditorCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void editorBackAfterSwap_data() { editorBackAfterSwapRows(QStringLiteral("tab"), true); }
    void editorBackAfterSwap() { editorBackAfterSwapRow(); }
};

QTEST_MAIN(TestZDownloadEditorTab)
#include "tst_zdownloadeditortab.moc"
