// The user types in a note's editor open in a grid cell while a round brings
// in another copy's change: the editor stays open on its note with the
// keyboard, and every word typed is in the note.
#include "roundeditorcase.h"

class TestZRoundEditorCell : public CatalogSyncFixture::RoundEditorCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void editorStaysThroughRound_data() { editorStaysThroughRoundRows(QStringLiteral("cell")); }
    void editorStaysThroughRound() { editorStaysThroughRoundRow(); }
};

QTEST_MAIN(TestZRoundEditorCell)
#include "tst_zroundeditorcell.moc"
