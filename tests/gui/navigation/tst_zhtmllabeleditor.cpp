/*
 * Drives the ZHtmlLabelEditor widget through its controls and checks the font markup it hands
 * back. Qt Test runs each private slot as a test, and a slot ending in _data fills the table of
 * rows that its namesake reads with QFETCH. Text goes in through setTextEx or key presses, a style
 * through setStyle, the size box or a colour button; getStyle, getPlainText and the boxes give the
 * results. Each run builds its own widgets, so no state passes between rows. The colour tests set
 * up CatalogFixture::Dialogs before the click, because its answer callback plays the user at the
 * colour dialog.
 */
#include "catalogfixture.h"
#include "zhtmllabeleditor.h"
#include "zlineeditor.h"

#include <QColorDialog>
#include <QFontComboBox>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

class TestZHtmlLabelEditor : public QObject
{
    Q_OBJECT

private slots:
    void styleRoundTrip_data();
    void styleRoundTrip();
    void colourButtons_data();
    void colourButtons();
    void colourDialogsOpenAtTheColourInUse_data();
    void colourDialogsOpenAtTheColourInUse();
    void keptTextFollowsTypingOnly();
    void namesAreShownLiterally();
    void returnIsLeftToTheOwner();
};


void TestZHtmlLabelEditor::styleRoundTrip_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("stored");

    // Already in the exact form the editor writes, so this row expects its input back unchanged.
    const QString full = QStringLiteral(
        "<font style='FONT-SIZE:14pt;FONT-FAMILY:Arial;BACKGROUND-COLOR:#ffff00;COLOR:#ff0000;'>%1</font>");
    QTest::newRow("size, family and colours") << full << 14 << "Arial" << "#ffff00" << "#ff0000" << full;
    // The input lacks a font family and the last semicolon. The written form has a fixed layout:
    // four properties in this order, FONT-FAMILY present even when empty, each closed by a
    // semicolon.
    QTest::newRow("store default, no family")
        << "<font style='FONT-SIZE:12pt;BACKGROUND-COLOR:transparent;COLOR:#000000'>%1</font>" << 12 << ""
        << "transparent" << "#000000"
        << "<font style='FONT-SIZE:12pt;FONT-FAMILY:;BACKGROUND-COLOR:transparent;COLOR:#000000;'>%1</font>";
    // A black background counts as none: #000000 goes in, transparent comes out, and the rewritten
    // style says transparent too.
    QTest::newRow("black background is transparent")
        << "<font style='FONT-SIZE:11pt;BACKGROUND-COLOR:#000000;COLOR:#0000ff;'>%1</font>" << 11 << ""
        << "transparent" << "#0000ff"
        << "<font style='FONT-SIZE:11pt;FONT-FAMILY:;BACKGROUND-COLOR:transparent;COLOR:#0000ff;'>%1</font>";
    // 140 is above the size box's top of 99, so the box and the rewritten style both hold 99.
    QTest::newRow("size clamped to the box")
        << "<font style='FONT-SIZE:140pt;COLOR:#00ff00;'>%1</font>" << 99 << "" << "transparent" << "#00ff00"
        << "<font style='FONT-SIZE:99pt;FONT-FAMILY:;BACKGROUND-COLOR:transparent;COLOR:#00ff00;'>%1</font>";
    QTest::newRow("unknown colour reads as black")
        << "<font style='FONT-SIZE:13pt;COLOR:nosuchcolour;'>%1</font>" << 13 << "" << "transparent" << "#000000"
        << "<font style='FONT-SIZE:13pt;FONT-FAMILY:;BACKGROUND-COLOR:transparent;COLOR:#000000;'>%1</font>";
    // 0pt is passed over and the size reads 10, while the colour beside it is still taken. The
    // empty last column makes the test skip the rewrite and read-back checks.
    QTest::newRow("zero size ignored")
        << "<font style='FONT-SIZE:0pt;COLOR:#112233;'>%1</font>" << 10 << "" << "transparent" << "#112233"
        << "";
}

void TestZHtmlLabelEditor::styleRoundTrip()
{
    QFETCH(QString, style);
    QFETCH(int, size);
    QFETCH(QString, family);
    QFETCH(QString, background);
    QFETCH(QString, color);
    QFETCH(QString, stored);

    ZHtmlLabelEditor editor;
    // The blanks show that getPlainText trims: Work comes back without them.
    editor.setTextEx(QStringLiteral("  Work  "));
    QCOMPARE(editor.getStyle(), QString()); // nothing touched yet
    // From here on getStyle is no longer empty; it rebuilds the markup from the controls rather
    // than returning the string passed in.
    editor.setStyle(style);
    QCOMPARE(editor.fontSize(), size);
    QCOMPARE(editor.sizeBox()->value(), size);
    QCOMPARE(editor.fontFamily(), family);
    QCOMPARE(editor.backgroundName(), background);
    QCOMPARE(editor.textColor().name(), color);
    QCOMPARE(editor.getPlainText(), QStringLiteral("Work"));
    if (!stored.isEmpty()) {
        QCOMPARE(editor.getStyle(), stored);
        // Reading the stored form back gives the same controls.
        ZHtmlLabelEditor again;
        again.setStyle(stored);
        QCOMPARE(again.fontSize(), size);
        QCOMPARE(again.fontFamily(), family);
        QCOMPARE(again.backgroundName(), background);
        QCOMPARE(again.textColor().name(), color);
    }
}

void TestZHtmlLabelEditor::colourButtons_data()
{
    QTest::addColumn<bool>("background");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("expected");

    QTest::newRow("background colour") << true << "#00ff00" << true << "BACKGROUND-COLOR:#00ff00;";
    QTest::newRow("black background") << true << "#000000" << true << "BACKGROUND-COLOR:transparent;";
    QTest::newRow("text colour") << false << "#123456" << true << "COLOR:#123456;";
    // Pressing the button is enough to make getStyle return markup; the rejected green must not
    // appear in it.
    QTest::newRow("cancelled still touches") << true << "#00ff00" << false << "BACKGROUND-COLOR:transparent;";
}

void TestZHtmlLabelEditor::colourButtons()
{
    QFETCH(bool, background);
    QFETCH(QString, chosen);
    QFETCH(bool, accept);
    QFETCH(QString, expected);

    CatalogFixture::Dialogs dialogs;
    // Called during the click. The colour is set on the dialog in the cancelled row too, so that
    // row proves a picked colour is dropped on Rejected.
    dialogs.answer = [&](QDialog* dialog) {
        if (auto* colours = qobject_cast<QColorDialog*>(dialog))
            colours->setCurrentColor(QColor(chosen));
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    ZHtmlLabelEditor editor;
    editor.setTextEx(QStringLiteral("Name"));
    (background ? editor.backgroundButton() : editor.colorButton())->click();
    QCOMPARE(dialogs.dialogRuns, 1);
    QVERIFY2(editor.getStyle().contains(expected), qPrintable(editor.getStyle()));
    // The %1 that takes the name must survive a colour change, or the style could not be applied
    // to a name later.
    QVERIFY(editor.getStyle().endsWith(QLatin1String(">%1</font>")));
}

void TestZHtmlLabelEditor::colourDialogsOpenAtTheColourInUse_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("background");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("kept");

    // The three-argument arg fills all places in one pass, so passing "%1" for %3 leaves a literal
    // %1 in the finished style instead of having it replaced again.
    const QString style = QStringLiteral("<font style='FONT-SIZE:12pt;BACKGROUND-COLOR:%1;COLOR:%2;'>%3</font>");
    QTest::newRow("black name") << style.arg("transparent", "#000000", "%1") << false << "#000000"
                                << "COLOR:#000000;";
    QTest::newRow("red name") << style.arg("transparent", "#c00000", "%1") << false << "#c00000"
                              << "COLOR:#c00000;";
    QTest::newRow("yellow background") << style.arg("#ffff00", "#000000", "%1") << true << "#ffff00"
                                       << "BACKGROUND-COLOR:#ffff00;";
    // With no background the dialog opens at white, yet accepting that white unchanged must keep
    // transparent and not write #ffffff.
    QTest::newRow("no background shows white") << style.arg("transparent", "#000000", "%1") << true << "#ffffff"
                                               << "BACKGROUND-COLOR:transparent;";
    QTest::newRow("fresh editor") << QString() << false << "#000000" << "COLOR:#000000;";
}

// Accepting the dialog as it opens leaves the name as it was: a name
// never turns white on white by a press of Enter.
void TestZHtmlLabelEditor::colourDialogsOpenAtTheColourInUse()
{
    QFETCH(QString, style);
    QFETCH(bool, background);
    QFETCH(QString, opened);
    QFETCH(QString, kept);

    CatalogFixture::Dialogs dialogs;
    // Stays empty unless a QColorDialog really opened, in which case the comparison with the
    // expected colour fails.
    QString seen;
    dialogs.answer = [&](QDialog* dialog) {
        if (auto* colours = qobject_cast<QColorDialog*>(dialog))
            seen = colours->currentColor().name();
        return int(QDialog::Accepted);
    };
    ZHtmlLabelEditor editor;
    editor.setTextEx(QStringLiteral("Name"));
    if (!style.isEmpty())
        editor.setStyle(style);
    (background ? editor.backgroundButton() : editor.colorButton())->click();
    QCOMPARE(dialogs.dialogRuns, 1);
    QCOMPARE(seen, opened);
    QVERIFY2(editor.getStyle().contains(kept), qPrintable(editor.getStyle()));
}

void TestZHtmlLabelEditor::keptTextFollowsTypingOnly()
{
    ZHtmlLabelEditor editor;
    editor.show();
    editor.setTextEx(QStringLiteral("First"));
    editor.sizeBox()->setValue(15); // touches the style
    // Once the style is touched, setting text from code changes the box but not the text
    // getPlainText returns: the box shows Second, the editor still answers First.
    editor.setTextEx(QStringLiteral("Second"));
    QCOMPARE(editor.getPlainText(), QStringLiteral("First"));
    QCOMPARE(editor.lineEditor()->toPlainText(), QStringLiteral("Second"));
    // The X must land behind the shown text to give SecondX. The key press also makes the kept
    // text follow the box again.
    editor.lineEditor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.lineEditor(), QStringLiteral("X"));
    QCOMPARE(editor.getPlainText(), QStringLiteral("SecondX"));
    QVERIFY(editor.getHtml().contains(QLatin1String("FONT-SIZE:15pt")));
}

void TestZHtmlLabelEditor::namesAreShownLiterally()
{
    ZHtmlLabelEditor editor;
    editor.setTextEx(QStringLiteral("<b>x</b> & y"));
    QCOMPARE(editor.lineEditor()->toPlainText(), QStringLiteral("<b>x</b> & y"));
    QCOMPARE(editor.getPlainText(), QStringLiteral("<b>x</b> & y"));
    // Applying a style renders the text anew, which is where the angle brackets or the ampersand
    // could be taken for markup.
    editor.setStyle(QStringLiteral("<font style='FONT-SIZE:12pt;COLOR:#ff0000;'>%1</font>"));
    QCOMPARE(editor.lineEditor()->toPlainText(), QStringLiteral("<b>x</b> & y"));
}

void TestZHtmlLabelEditor::returnIsLeftToTheOwner()
{
    ZLineEditor line;
    // Built by hand because its accepted flag is read afterwards. A key event starts out accepted,
    // so the box has to ignore Return for its parent to get it, and it must not insert a line
    // break either.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&line, &ret);
    QVERIFY(!ret.isAccepted());
    QCOMPARE(line.toPlainText(), QString());
}

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestZHtmlLabelEditor)
#include "tst_zhtmllabeleditor.moc"
