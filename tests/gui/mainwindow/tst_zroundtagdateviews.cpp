// A tag's list or a day's list the user browses goes on as it was through a
// round that brings another copy's change to a note in it, with the store's
// notes of now; the note opened from it is the store's note of now.
#include "roundviewscase.h"

class TestZRoundTagDateViews : public CatalogSyncFixture::RoundViewsCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void viewsFollowRound_data() { viewsFollowRoundRows({QStringLiteral("tag"), QStringLiteral("date")}); }
    void viewsFollowRound() { viewsFollowRoundRow(); }
};

QTEST_MAIN(TestZRoundTagDateViews)
#include "tst_zroundtagdateviews.moc"
