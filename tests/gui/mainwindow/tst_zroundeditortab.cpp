// The user types in a note's editor open in a tab while a round brings in
// another copy's change: the editor stays open on its note with the keyboard,
// and every word typed is in the note.
#include "roundeditorcase.h"

class TestZRoundEditorTab : public CatalogSyncFixture::RoundEditorCase
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void editorStaysThroughRound_data() { editorStaysThroughRoundRows(QStringLiteral("tab")); }
    void editorStaysThroughRound() { editorStaysThroughRoundRow(); }
};

QTEST_MAIN(TestZRoundEditorTab)
#include "tst_zroundeditortab.moc"
