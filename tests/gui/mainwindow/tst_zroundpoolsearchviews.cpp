// The object pool's list or the search results the user browses go on as
// they were through a round that brings another copy's change to a note in
// them, with the store's notes of now; the note opened from them is the
// store's note of now.
#include "roundviewscase.h"

class TestZRoundPoolSearchViews : public CatalogSyncFixture::RoundViewsCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void viewsFollowRound_data() { viewsFollowRoundRows({QStringLiteral("pool"), QStringLiteral("search")}); }
    void viewsFollowRound() { viewsFollowRoundRow(); }
};

QTEST_MAIN(TestZRoundPoolSearchViews)
#include "tst_zroundpoolsearchviews.moc"
