// Force Download swaps the store's database: the editor the user types in,
// open in a window of its own, closes and opens again where it was, with the
// keyboard, once the changes made since the cloud's version are back over it;
// what is typed meanwhile goes into it, in order.
#include "swapeditorcase.h"

class TestZDownloadEditorWindow : public CatalogSyncFixture::SwapEditorCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void editorBackAfterSwap_data() { editorBackAfterSwapRows(QStringLiteral("window"), true); }
    void editorBackAfterSwap() { editorBackAfterSwapRow(); }
};

QTEST_MAIN(TestZDownloadEditorWindow)
#include "tst_zdownloadeditorwindow.moc"
