// A rich note opened in its card, in a tab or in a window of its own takes
// a word typed at once, before the event loop turns again, also after
// Ctrl+End, whatever its first element.
#include "editorkeysfixture.h"

using namespace EditorKeysFixture;
using namespace StoresFixture;

class TestZEditorKeysJustOpened : public EditorKeysFixture::Case
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindow(); }
    void cleanupTestCase() { closeWindow(); }
    void cleanup() { cleanUpRow(); }

    void keysGoIntoANoteJustOpened_data();
    void keysGoIntoANoteJustOpened();
};

// --- A note just opened ------------------------------------------------------

void TestZEditorKeysJustOpened::keysGoIntoANoteJustOpened_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("ctrlEnd");
    const QString picture = QStringLiteral("<img src=\"lake.png\" width=\"320\" height=\"200\">");
    const struct {
        const char* name;
        QString body;
    } bodies[] = {
        {"picture in a heading first", QStringLiteral("<h2>%1</h2><p>Two days by the lake</p>").arg(picture)},
        {"only a picture", picture},
        {"table first", QStringLiteral("<table border=\"1\"><tr><td>Tent</td><td>Stove</td></tr></table><p>Boots</p>")},
        {"list first", QStringLiteral("<ul><li>Passport</li><li>Tickets</li></ul>")},
        {"empty body", QString()},
        {"text", QStringLiteral("<p>Two days by the lake</p>")},
    };
    for (const auto& b : bodies) {
        for (const QString& frame : {QStringLiteral("cell"), QStringLiteral("tab"), QStringLiteral("window")}) {
            for (const bool ctrlEnd : {false, true}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2%3")
                                             .arg(QLatin1String(b.name), frame,
                                                  ctrlEnd ? QStringLiteral(", Ctrl+End") : QString())))
                    << b.body << frame << ctrlEnd;
            }
        }
    }
}

// A rich note opened (in its card, in a tab, in a window of its own) and a
// word typed at once, before the event loop turns again, also after
// Ctrl+End: the word is in the note, whatever its first element (a picture
// where a click near the top left would land, a table, a list, nothing).
void TestZEditorKeysJustOpened::keysGoIntoANoteJustOpened()
{
    QFETCH(QString, body);
    QFETCH(QString, frame);
    QFETCH(bool, ctrlEnd);
    ZNoteStore* store = openStore(QStringLiteral("opened"));
    QVERIFY(store);
    ZNote* lake = note(store, QStringLiteral("Mountain lake weekend"), body, ZNOTE_TYPE_ZNF);
    ZNote* other = note(store, QStringLiteral("Packing list"), QStringLiteral("<p>Passport</p>"), ZNOTE_TYPE_ZNF);
    QVERIFY(lake && other);
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    QVERIFY(ZZipEngine::appendContentToArchive(store->noteArchivePath(lake->getUid()), png, QStringLiteral("lake.png")));
    ZNoteListView* list = m_win->gui->noteListView();
    QTRY_COMPARE(list->cellDelegate()->editedNote(), other);
    QVERIFY(list->modelData().contains(lake));
    m_win->host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_win->host));
    list->tableView()->setCurrentIndex(cellOf(lake));
    list->tableView()->setFocus(Qt::OtherFocusReason);

    ZNoteCellEditor* opened = nullptr;
    if (frame == QLatin1String("cell")) {
        opened = openInCell(lake);
    } else if (frame == QLatin1String("tab")) {
        QTest::keyClick(m_win->host->windowHandle(), Qt::Key_Return, Qt::ControlModifier);
        opened = tabFrameOf(lake);
    } else {
        QTest::keyClick(m_win->host->windowHandle(), Qt::Key_Return, Qt::AltModifier);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ZNoteEditor*>(top);
            if (window && window->isVisible() && window->getNote() == lake) {
                m_windows << window;
                opened = window->frame();
            }
        }
        QVERIFY(opened);
        QTRY_COMPARE(QApplication::activeWindow(), opened->window());
    }
    QVERIFY(opened);
    QWidget* typedAt = QApplication::focusWidget();
    QVERIFY(typedAt);
    QCOMPARE(typedAt, opened->getEditor()->getEditor());
    if (ctrlEnd)
        postKey(typedAt, Qt::Key_End, Qt::ControlModifier);
    for (const QChar c : QStringLiteral("zqx"))
        postKey(typedAt, Qt::Key_A + (c.unicode() - 'a'), Qt::NoModifier, QString(c));

    // At the start of the note, or at its end after Ctrl+End.
    QTRY_VERIFY2(editorText(opened).contains(QLatin1String("zqx")), qPrintable(opened->getEditor()->htmlString()));
    const QString text = editorText(opened).trimmed();
    QVERIFY2(ctrlEnd ? text.endsWith(QLatin1String("zqx")) : text.startsWith(QLatin1String("zqx")), qPrintable(text));
    QCOMPARE(QApplication::focusWidget(), typedAt);
    QVERIFY(opened->saveData());
    const QString stored = storedText(lake);
    QVERIFY2(stored.contains(QLatin1String("zqx")), qPrintable(stored));
    // Nothing of the note went: its picture, its table, its list.
    for (const char* part : {"lake.png", "<table", "<li>", "Boots"}) {
        if (body.contains(QLatin1String(part)))
            QVERIFY2(stored.contains(QLatin1String(part)), qPrintable(stored));
    }
}

QTEST_MAIN(TestZEditorKeysJustOpened)
#include "tst_zeditorkeysjustopened.moc"
