// The style sheet editor and dialog: property insertion, the colour, font,
// picture and gradient choosers through the dialog hook, the dialog's
// results, and gradients from the bundled XML as style sheet text.
#include "fakedialogprovider.h"
#include "zappsettings.h"
#include "zcolordialog.h"
#include "zgradientdialog.h"
#include "zgradientmanager.h"
#include "zgradientstylesheet.h"
#include "ziconeditordialog.h"
#include "zthumbnailmodel.h"
#include "zstylesheetdialog.h"
#include "zstylesheeteditor.h"
#include "zstyletextedit.h"

#include <QColorDialog>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolBar>
#include <QtTest>

namespace {
// Puts the text into the editor with the cursor at the marker "|" (removed);
// "[" and "]" around a part select it.
void setTextWithCursor(ZStyleSheetEditor& editor, QString text)
{
    // Each marker is removed before the next is located, so the positions count in the final text.
    // In "color: [red];" the start is 7; without "[" the "]" is found at 10, and 7 to 10 spans
    // "red". All occurrences are stripped, so test texts cannot contain these characters
    // themselves.
    const int selStart = text.indexOf('[');
    text.remove('[');
    const int selEnd = text.indexOf(']');
    text.remove(']');
    const int caret = text.indexOf('|');
    text.remove('|');
    editor.setText(text);
    QTextCursor cursor(editor.textEdit()->document());
    // Brackets take precedence over the caret marker. A text without brackets must contain "|", or
    // the caret would be -1.
    if (selStart >= 0) {
        cursor.setPosition(selStart);
        // KeepAnchor leaves the anchor at the start while the cursor moves on, which is what
        // creates the selection.
        cursor.setPosition(selEnd, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(caret);
    }
    editor.textEdit()->setTextCursor(cursor);
}

// Reads the gradients from the compiled-in resource. A file that cannot be opened gives an empty
// string, not an error, so the gradient tests depend on the resource being linked into the
// program.
QString defaultGradientsXml()
{
    QFile file(":/defaultgradients.xml");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gives the largest difference in a single channel, alpha included, not a sum. For (10, 20, 30,
// 255) and (13, 20, 28, 255) the differences are 3, 0, 2 and 0, so the result is 3.
int colourDistance(const QColor& a, const QColor& b)
{
    return qMax(qMax(qAbs(a.red() - b.red()), qAbs(a.green() - b.green())),
                qMax(qAbs(a.blue() - b.blue()), qAbs(a.alpha() - b.alpha())));
}
}

class TestZStyleSheetEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void insertProperty_data();
    void insertProperty();
    void insertionIsOneUndoStep();
    void textEditTakesPlainText();
    void fontValues_data();
    void fontValues();
    void addColor_data();
    void addColor();
    void addFont();
    void addResource_data();
    void addResource();
    void resourceActionFollowsMode();
    void contextMenuAddsTheInsertActions();
    void getStyleText_data();
    void getStyleText();
    void previewFollowsTyping();
    void gradientsFromXml();
    void gradientStyleSheetMatchesBrush_data();
    void gradientStyleSheetMatchesBrush();
    void addGradient();
    void gradientXmlErrors();

private:
    // Owned by the fixture; init() makes a new one for every test or data row and cleanup()
    // deletes it.
    QTemporaryDir* m_dir = nullptr;
};

void TestZStyleSheetEditor::init()
{
    m_dir = new QTemporaryDir;
    // An empty temporary directory as the application directory keeps files of the machine running
    // the tests out of the results.
    ZAppSettings::setAppDirPath(m_dir->path());
}

void TestZStyleSheetEditor::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

// The "before" column uses the markers of setTextWithCursor(), while "after" is plain text. The
// rows separate the cases the insertion has to tell apart: an empty document, a bare value, an
// open or closed selector, and a cursor in the middle of a line.
void TestZStyleSheetEditor::insertProperty_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty document") << "|" << "color" << "#ff0000" << "color: #ff0000;";
    // With an empty name the value goes in at the cursor as it stands, without a new line,
    // property name or semicolon.
    QTest::newRow("bare value at cursor") << "color: |;" << "" << "#ff0000" << "color: #ff0000;";
    QTest::newRow("bare value replaces selection")
        << "color: [red];" << "" << "#00ff00" << "color: #00ff00;";
    // An empty value leaves the document untouched, even though the name is set and the selector
    // is open.
    QTest::newRow("empty value inserts nothing") << "a {|" << "color" << "" << "a {";
    // An opening brace without its closing one puts the property on a new line behind a tab. In
    // the next row the brace is closed again, so the new line has no tab.
    QTest::newRow("inside an open selector")
        << "QLabel {|" << "background-color" << "#ff0000"
        << "QLabel {\n\tbackground-color: #ff0000;";
    QTest::newRow("after a closed selector")
        << "QLabel { color: red; }|" << "background-color" << "#ff0000"
        << "QLabel { color: red; }\nbackground-color: #ff0000;";
    // The line under the cursor is not split. The property goes below it, still inside the braces
    // and therefore with a tab.
    QTest::newRow("cursor mid-line goes to line end")
        << "QLabel {\n\tco|lor: red;\n}" << "border-color" << "#000000"
        << "QLabel {\n\tcolor: red;\n\tborder-color: #000000;\n}";
    QTest::newRow("plain line") << "color: red;|" << "font" << "10pt \"Tahoma\""
                                << "color: red;\nfont: 10pt \"Tahoma\";";
    QTest::newRow("selection removed first")
        << "[color: red;]" << "color" << "#0000ff" << "color: #0000ff;";
}

void TestZStyleSheetEditor::insertProperty()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, after);
    ZStyleSheetEditor editor;
    setTextWithCursor(editor, before);
    editor.insertCssProperty(name, value);
    QCOMPARE(editor.text(), after);
}

// The insertion adds a line break, a tab and the property, and a single undo must take all of it
// back.
void TestZStyleSheetEditor::insertionIsOneUndoStep()
{
    ZStyleSheetEditor editor;
    setTextWithCursor(editor, "QLabel {|");
    editor.insertCssProperty("color", "#ff0000");
    editor.textEdit()->undo();
    QCOMPARE(editor.text(), QStringLiteral("QLabel {"));
}

void TestZStyleSheetEditor::textEditTakesPlainText()
{
    ZStyleTextEdit edit;
    QVERIFY(!edit.acceptRichText());
    const qreal blank = QFontMetricsF(edit.font()).horizontalAdvance(' ');
    // A tab is as wide as four blanks of the editor's font. The comparison allows half a pixel
    // because font widths are fractional.
    QVERIFY(qAbs(edit.tabStopDistance() - 4 * blank) < 0.5);
}

// Weights use QFont's scale where 50 is normal and 75 is bold. The style sheet value is eight
// times that: 75 gives 600, 63 gives 504 and 25 gives 200. A normal weight or style is left out,
// so the plain row starts with the size. Underline and strike-out go into the separate decoration
// text, joined by a blank when both are set.
void TestZStyleSheetEditor::fontValues_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strike");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("decoration");
    QTest::newRow("plain") << "Tahoma" << 50 << int(QFont::StyleNormal) << 10 << false << false
                           << "10pt \"Tahoma\"" << "";
    QTest::newRow("bold italic") << "Arial" << 75 << int(QFont::StyleItalic) << 12 << false
                                 << false << "600 italic 12pt \"Arial\"" << "";
    QTest::newRow("oblique") << "Arial" << 50 << int(QFont::StyleOblique) << 9 << false << false
                             << "oblique 9pt \"Arial\"" << "";
    QTest::newRow("underline") << "Arial" << 50 << int(QFont::StyleNormal) << 9 << true << false
                               << "9pt \"Arial\"" << "underline";
    QTest::newRow("struck out") << "Arial" << 50 << int(QFont::StyleNormal) << 9 << false << true
                                << "9pt \"Arial\"" << "line-through";
    QTest::newRow("both") << "Arial" << 63 << int(QFont::StyleNormal) << 9 << true << true
                          << "504 9pt \"Arial\"" << "underline line-through";
    QTest::newRow("light") << "Arial" << 25 << int(QFont::StyleNormal) << 9 << false << false
                           << "200 9pt \"Arial\"" << "";
}

void TestZStyleSheetEditor::fontValues()
{
    QFETCH(QString, family);
    QFETCH(int, weight);
    QFETCH(int, style);
    QFETCH(int, points);
    QFETCH(bool, underline);
    QFETCH(bool, strike);
    QFETCH(QString, value);
    QFETCH(QString, decoration);
    QFont font(family, points, weight);
    font.setStyle(QFont::Style(style));
    font.setUnderline(underline);
    font.setStrikeOut(strike);
    QCOMPARE(ZStyleSheetEditor::fontValue(font), value);
    QCOMPARE(ZStyleSheetEditor::fontDecoration(font), decoration);
    // A label styled with the value gets the chosen weight and size back.
    QLabel label;
    label.setStyleSheet("QLabel { font: " + value + "; }");
    // A style sheet font takes effect when the widget is polished. The label is not shown here, so
    // polishing has to be forced before its font is read.
    label.ensurePolished();
    // This closes the circle: a weight of 63 was written as 504 and must come back as 63.
    QCOMPARE(label.font().weight(), weight);
    QCOMPARE(label.font().pointSize(), points);
    QCOMPARE(label.font().style(), QFont::Style(style));
}

// An empty "entry" stands for the tool bar button itself, other values for a line of its menu. The
// text starts as "a b" with the cursor before "b". The button inserts the bare colour there,
// giving "a #ff0000b", while a menu entry adds a whole property on a new line. Alpha is dropped
// from the inserted text.
void TestZStyleSheetEditor::addColor_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("after");
    QTest::newRow("tool bar button") << "" << QColor(255, 0, 0) << true << "a #ff0000b";
    QTest::newRow("menu entry") << "border-color" << QColor(0, 0x80, 0) << true
                                << "a b\nborder-color: #008000;";
    QTest::newRow("half transparent") << "" << QColor(0x12, 0x34, 0x56, 128) << true
                                      << "a #123456b";
    QTest::newRow("cancelled") << "color" << QColor(255, 0, 0) << false << "a b";
}

void TestZStyleSheetEditor::addColor()
{
    QFETCH(QString, entry);
    QFETCH(QColor, chosen);
    QFETCH(bool, accept);
    QFETCH(QString, after);
    FakeDialogProvider provider;
    QColor initial;
    bool alphaShown = false;
    provider.answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<QColorDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        initial = dialog->currentColor();
        alphaShown = dialog->testOption(QColorDialog::ShowAlphaChannel);
        dialog->setCurrentColor(chosen);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    ZStyleSheetEditor editor;
    setTextWithCursor(editor, "a |b");
    if (entry.isEmpty()) {
        editor.addColorAction()->trigger();
    } else {
        QAction* menuEntry = nullptr;
        // Menu entries are found by their text, which is the property name. The check after the
        // loop stops the test if the entry does not exist, before the pointer is used.
        for (QAction* a : editor.addColorAction()->menu()->actions())
            if (a->text() == entry)
                menuEntry = a;
        QVERIFY(menuEntry);
        menuEntry->trigger();
    }
    QCOMPARE(provider.dialogRuns, 1);
    QCOMPARE(initial, QColor(255, 255, 255, 255));
    // The chooser offers an alpha channel, although the inserted text has the form #rrggbb.
    QVERIFY(alphaShown);
    QCOMPARE(editor.text(), after);
}

void TestZStyleSheetEditor::addFont()
{
    FakeDialogProvider provider;
    QFont chosen;
    provider.answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<QFontDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        // The dialog settles on a font of this machine; insert what it chose.
        QFont font(dialog->currentFont().family(), 12);
        font.setUnderline(true);
        dialog->setCurrentFont(font);
        chosen = dialog->currentFont();
        return int(QDialog::Accepted);
    };
    ZStyleSheetEditor editor;
    setTextWithCursor(editor, "QLabel {|");
    editor.addFontAction()->trigger();
    const QString text = editor.text();
    // The underline must have survived the dialog, or the decoration expected below would not
    // apply to the chosen font.
    QVERIFY(chosen.underline());
    // One choice adds two properties, since the font value itself has no room for the underline.
    // The second one follows on its own line with the same indentation.
    QCOMPARE(text, "QLabel {\n\tfont: " + ZStyleSheetEditor::fontValue(chosen)
                 + ";\n\ttext-decoration: underline;");
    QVERIFY2(text.contains("12pt \""), qPrintable(text));

    // From here on the provider rejects whatever dialog is opened, and the text must stay exactly
    // as the first choice left it.
    provider.answer = [](QDialog*) { return int(QDialog::Rejected); };
    editor.addFontAction()->trigger();
    QCOMPARE(editor.text(), text);
}

// The picked path is placed inside url() unchanged, be it a relative file or a resource path
// starting with ":/". Cancelling leaves the document empty.
void TestZStyleSheetEditor::addResource_data()
{
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("after");
    QTest::newRow("custom icon") << "CustomIcons/star.png" << "background-image: url(CustomIcons/star.png);";
    QTest::newRow("resource") << ":/custom/x.png" << "background-image: url(:/custom/x.png);";
    QTest::newRow("cancelled") << "" << "";
}

void TestZStyleSheetEditor::addResource()
{
    QFETCH(QString, picked);
    QFETCH(QString, after);
    FakeDialogProvider provider;
    QStringList offered;
    provider.answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<ZIconEditorDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        // Collects the icons the grid offers, row by row over its 12 columns. Cells without an
        // icon give an invalid value and are skipped.
        for (int r = 0; r < dialog->gridModel()->rowCount(); ++r)
            for (int c = 0; c < 12; ++c) {
                const QVariant v = dialog->gridModel()->data(dialog->gridModel()->index(r, c), Qt::UserRole);
                if (v.isValid())
                    offered << v.toString();
            }
        if (picked.isEmpty())
            return int(QDialog::Rejected);
        // The answer for the file chooser has to be in place before Browse is clicked, because the
        // click asks for it at once.
        provider.openFileAnswer = picked;
        dialog->browseButton()->click();
        dialog->okButton()->click();
        // Passing on the dialog's own result means that the OK button must really have accepted
        // it.
        return dialog->result();
    };
    ZStyleSheetEditor editor;
    for (QAction* a : editor.addResourceAction()->menu()->actions())
        if (a->text() == "background-image")
            a->trigger();
    QCOMPARE(editor.text(), after);
    // At least two icons must be offered, and the first two are compared. Further entries are left
    // open.
    QVERIFY(offered.size() >= 2);
    QCOMPARE(offered.mid(0, 2), (QStringList{":/category.png", ":/tags.png"}));
}

void TestZStyleSheetEditor::resourceActionFollowsMode()
{
    ZStyleSheetEditor withResources(nullptr, ZStyleSheetEditor::ResourceMode);
    ZStyleSheetEditor without(nullptr, ZStyleSheetEditor::NoResourceMode);
    QVERIFY(withResources.addResourceAction()->isEnabled());
    // Without resource mode the action still exists but cannot be triggered.
    QVERIFY(!without.addResourceAction()->isEnabled());
    QStringList menu;
    for (QAction* a : withResources.addResourceAction()->menu()->actions())
        menu << a->text();
    QCOMPARE(menu, ZStyleSheetEditor::resourceProperties());
    QCOMPARE(withResources.addGradientAction()->menu()->actions().size(), 11);
    QCOMPARE(withResources.addColorAction()->menu()->actions().size(), 11);
    QVERIFY(!withResources.addFontAction()->menu());
    // The tool bar: Resource | Gradient | Color | Font.
    const QList<QAction*> bar = withResources.toolBar()->actions();
    // Four actions with three separators between them make seven entries, so Resource is at 0 and
    // Font at 6.
    QCOMPARE(bar.size(), 7);
    QCOMPARE(bar.at(0), withResources.addResourceAction());
    QCOMPARE(bar.at(6), withResources.addFontAction());
    // Every text counts as valid and keeps OK enabled.
    withResources.setOkButtonEnabled(false);
    withResources.setText("not { a : style");
    // Text that looks like HTML stays as it is.
    withResources.setText("/* <b>bold</b> */ color: red;");
    QCOMPARE(withResources.text(), QStringLiteral("/* <b>bold</b> */ color: red;"));
    // OK was switched off by hand above, so finding it enabled shows that setting a text turned it
    // on again.
    QVERIFY(withResources.buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    QCOMPARE(withResources.validityLabel()->text(), QStringLiteral("Valid Style Sheet"));
}

void TestZStyleSheetEditor::contextMenuAddsTheInsertActions()
{
    FakeDialogProvider provider;
    QList<QAction*> seen;
    // Read while the menu is shown: its own entries go with it.
    bool separatorBeforeInserts = false;
    provider.chooseAction = [&](QMenu* menu) {
        // The menu's own entries are destroyed along with it, so after the call these pointers are
        // only compared. The last two belong to the editor and remain valid.
        seen = menu->actions();
        // The size is tested first to keep the index from going negative. The separator must stand
        // third from the end, right before the two insert actions.
        separatorBeforeInserts = seen.size() >= 3 && seen.at(seen.size() - 3)->isSeparator();
        // Returning null stands for closing the menu without choosing anything.
        return nullptr;
    };
    ZStyleSheetEditor editor;
    editor.slotContextMenuRequested(QPoint(5, 5));
    QCOMPARE(provider.menuRuns, 1);
    QVERIFY(seen.size() >= 3);
    QVERIFY(separatorBeforeInserts);
    QCOMPARE(seen.at(seen.size() - 2), editor.addResourceAction());
    QCOMPARE(seen.last(), editor.addGradientAction());
    // The menu is gone once the request has been handled.
    QVERIFY(provider.lastMenu.isNull());
}

// Clearing the text and pressing OK gives an empty result, whereas clearing it and pressing Escape
// gives back the initial text. An empty string therefore counts as a real answer and must not be
// mistaken for cancelling.
void TestZStyleSheetEditor::getStyleText_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cancel keeps the text") << "color: red;" << "color: blue;" << "Cancel" << "color: red;";
    QTest::newRow("OK after clearing") << "color: red;" << "" << "OK" << "";
    QTest::newRow("OK with an edit") << "color: red;" << "color: blue;" << "OK" << "color: blue;";
    QTest::newRow("Escape keeps the text") << "color: red;" << "" << "Escape" << "color: red;";
}

void TestZStyleSheetEditor::getStyleText()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    FakeDialogProvider provider;
    QString shown;
    QStringList saved;
    provider.answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<ZStyleSheetDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        // The signal is watched from inside the hook because GetStyleText() creates the dialog
        // itself and this is where the test gets hold of it. The captured list outlives the
        // dialog, as the call below returns before the list goes out of scope.
        connect(dialog, &ZStyleSheetDialog::saveEvent, [&](const QString& t) { saved << t; });
        shown = dialog->text();
        dialog->editor()->setText(typed);
        // The dialog is shown because the hook replaces the usual run, and the clicks and the
        // Escape key should reach a visible window.
        dialog->show();
        if (button == "OK")
            dialog->okButton()->click();
        else if (button == "Cancel")
            dialog->cancelButton()->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        return dialog->result();
    };
    // The call returns when the hook has answered, so the recorded values can be checked straight
    // afterwards.
    QCOMPARE(ZStyleSheetDialog::GetStyleText(initial, nullptr), expected);
    QCOMPARE(shown, initial);
    QCOMPARE(provider.lastDialogTitle, QStringLiteral("StyleSheet Editor"));
    // The save signal fires once with the typed text on OK and not at all on Cancel or Escape.
    QCOMPARE(saved, button == "OK" ? QStringList{typed} : QStringList());
}

void TestZStyleSheetEditor::previewFollowsTyping()
{
    ZStyleSheetDialog dialog;
    dialog.setText("color: red;");
    // Bare declarations are wrapped in a QLabel rule before they are applied to the preview.
    QCOMPARE(dialog.previewLabel()->styleSheet(), QStringLiteral("QLabel{color: red;}"));
    QTest::keyClicks(dialog.editor()->textEdit(), "x");
    // The expected value is built from the dialog's text, so the test does not depend on where in
    // the text the key was inserted.
    QCOMPARE(dialog.previewLabel()->styleSheet(), "QLabel{" + dialog.text() + "}");
    QCOMPARE(dialog.previewLabel()->text(), QStringLiteral("Sample Text"));
    // The preview really takes the colour.
    dialog.setText("color: #ff0000; background-color: #0000ff;");
    dialog.resize(480, 320);
    const QImage shot = dialog.previewLabel()->grab().toImage();
    // The pixel is taken two columns from the right edge at mid height, away from the sample text,
    // so it shows the plain background colour.
    QCOMPARE(shot.pixelColor(shot.width() - 2, shot.height() / 2), QColor(0, 0, 255));
}

void TestZStyleSheetEditor::gradientsFromXml()
{
    ZGradientManager manager;
    QVERIFY(manager.restoreState(defaultGradientsXml()));
    QCOMPARE(manager.count(), 19);
    QCOMPARE(manager.gradientNames().first(), QStringLiteral("BlackWhite"));
    const QGradient czech = manager.gradient("Czech");
    QCOMPARE(czech.type(), QGradient::ConicalGradient);
    QCOMPARE(czech.spread(), QGradient::RepeatSpread);
    QCOMPARE(czech.stops().size(), 6);
    QCOMPARE(czech.stops().at(4).second, QColor(17, 69, 126));
    QCOMPARE(zGradientStyleSheet(manager.gradient("BlackWhite")),
             QStringLiteral("qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
                            "stop:0 rgba(0, 0, 0, 255), stop:1 rgba(255, 255, 255, 255))"));
    // Loading again adds under fresh names.
    QVERIFY(manager.restoreState(defaultGradientsXml()));
    // Loading adds to what is there instead of replacing it: 19 + 19 = 38. The second "BlackWhite"
    // gets the name "BlackWhite2".
    QCOMPARE(manager.count(), 38);
    QVERIFY(manager.gradientNames().contains("BlackWhite2"));
}

// Makes one row for every gradient in the bundled XML, so a gradient added there is tested without
// a change here.
void TestZStyleSheetEditor::gradientStyleSheetMatchesBrush_data()
{
    QTest::addColumn<QString>("name");
    ZGradientManager manager;
    manager.restoreState(defaultGradientsXml());
    for (const QString& name : manager.gradientNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestZStyleSheetEditor::gradientStyleSheetMatchesBrush()
{
    QFETCH(QString, name);
    ZGradientManager manager;
    manager.restoreState(defaultGradientsXml());
    QGradient gradient = manager.gradient(name);
    // The text is generated before the coordinate mode is changed further down, so it describes
    // the gradient as it was loaded.
    const QString code = zGradientStyleSheet(gradient);
    QVERIFY(!code.isEmpty());

    // The style sheet fills a label's box over a white ground ...
    const QSize size(120, 80);
    QWidget host;
    // Lets the widget be laid out and grabbed without a window appearing on the screen.
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.setAutoFillBackground(true);
    QPalette white = host.palette();
    white.setColor(QPalette::Window, Qt::white);
    host.setPalette(white);
    host.resize(size);
    auto* label = new QLabel(&host);
    // Without a border the background covers the whole label, which the comparison with a plain
    // filled rectangle relies on.
    label->setStyleSheet("QLabel { border: none; background: " + code + "; }");
    label->setGeometry(QRect(QPoint(0, 0), size));
    const QImage shown = host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The sizes must agree before pixels are compared one to one. A grab at a device pixel ratio
    // of 2 would be 240 by 160 and fail here.
    QCOMPARE(shown.size(), size);

    // ... as the gradient's own brush fills the same box.
    QImage reference(size, QImage::Format_ARGB32);
    reference.fill(Qt::white);
    // In this mode coordinates from 0 to 1 span the filled rectangle, as they do in a style sheet
    // gradient. Otherwise the whole gradient would be squeezed into a single pixel unit.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    QPainter painter(&reference);
    painter.fillRect(reference.rect(), QBrush(gradient));
    painter.end();

    int worst = 0;
    // A coarse grid is enough: y runs from 4 to 76 in steps of 9 and x from 3 to 113 in steps of
    // 11, which gives 9 * 11 = 99 samples.
    for (int y = 4; y < size.height(); y += 9) {
        for (int x = 3; x < size.width(); x += 11)
            worst = qMax(worst, colourDistance(shown.pixelColor(x, y), reference.pixelColor(x, y)));
    }
    // The two drawing paths may round differently, so up to 8 per channel is accepted. The message
    // names the gradient code and the largest difference.
    QVERIFY2(worst <= 8, qPrintable(QStringLiteral("%1: %2 off").arg(code).arg(worst)));
}

void TestZStyleSheetEditor::addGradient()
{
    FakeDialogProvider provider;
    QString title;
    int offered = 0;
    // Starts as true so that the check below fails if the hook did not run or OK was enabled
    // before a choice was made.
    bool okEnabledWithoutChoice = true;
    // The hook reads this by reference, so clearing it later turns the second run into a cancelled
    // one.
    QString pick = "BlackWhite";
    provider.answer = [&](QDialog* d) {
        auto* dialog = qobject_cast<ZGradientDialog*>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        title = dialog->windowTitle();
        offered = dialog->listWidget()->count();
        okEnabledWithoutChoice = dialog->buttonBox()->button(QDialogButtonBox::Ok)->isEnabled();
        if (pick.isEmpty())
            return int(QDialog::Rejected);
        dialog->selectGradient(pick);
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    };
    ZStyleSheetEditor editor;
    // The manager does not exist until a gradient is asked for, which is why the pointer is
    // checked before and after.
    QVERIFY(!editor.gradientManager());
    for (QAction* a : editor.addGradientAction()->menu()->actions())
        if (a->text() == "background-color")
            a->trigger();
    QCOMPARE(title, QStringLiteral("Select Gradient"));
    QCOMPARE(offered, 19);
    QVERIFY(!okEnabledWithoutChoice);
    QCOMPARE(editor.text(), "background-color: " + zGradientStyleSheet(editor.gradientManager()->gradient("BlackWhite")) + ";");
    // The manager is made once and kept; cancelling inserts nothing.
    ZGradientManager* manager = editor.gradientManager();
    pick.clear();
    // Here the action itself is triggered, not a menu entry. The dialog runs a second time on the
    // same manager, and its 19 gradients are not loaded again.
    editor.addGradientAction()->trigger();
    QCOMPARE(editor.gradientManager(), manager);
    QCOMPARE(manager->count(), 19);
    QCOMPARE(provider.dialogRuns, 2);
    QVERIFY(editor.text().startsWith("background-color: qlineargradient("));
}

void TestZStyleSheetEditor::gradientXmlErrors()
{
    ZGradientManager manager;
    // The document breaks off inside a gradient. It must be refused as a whole, so the count stays
    // 0 after this and the next attempt. An empty but well-formed root is accepted and adds
    // nothing.
    QVERIFY(!manager.restoreState("<gradients><gradient name=\"x\">"));
    QVERIFY(!manager.restoreState("not xml"));
    QCOMPARE(manager.count(), 0);
    QVERIFY(manager.restoreState("<gradients/>"));
    QCOMPARE(manager.count(), 0);
    // An unknown name answers a default gradient; the picker answers "not chosen".
    QCOMPARE(manager.gradient("none").type(), QGradient::LinearGradient);
    FakeDialogProvider provider;
    // No answer function is set, so the provider reports this fixed result. The dialog counts as
    // accepted although no gradient was selected in it.
    provider.dialogResult = QDialog::Accepted;
    // Starts as true, so the final check passes only if the call has written false.
    bool ok = true;
    ZGradientDialog::getGradient(&ok, &manager, nullptr, "Select Gradient");
    QVERIFY(!ok);
}

QTEST_MAIN(TestZStyleSheetEditor)
#include "tst_zstylesheeteditor.moc"
