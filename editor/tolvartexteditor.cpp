/*
 * Builds a note editor, a QTextEdit under a tool bar, and carries out its formatting. initGui
 * makes the two widgets first, because the setup methods use them as parent and signal target, and
 * connects the text edit's signals to the buttons only once those methods have made them. Control
 * then runs both ways: a click or a choice calls a slot that formats the text, and the text edit's
 * signals come back to keep the bar in step with the caret and the clipboard. The display style
 * goes its own way, into a style sheet worked out again whenever the editor is shown.
 */
#include "tolvartexteditor.h"

#include "zdialogprovider.h"
#include "zeditoricon.h"
#include "zkeytextfilter.h"
#include "zreadabletext.h"
#include "zsearchbox.h"
#include "ztoolbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMimeData>
#include <QPixmap>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

TolvarTextEditor::TolvarTextEditor(QWidget* parent)
    : TolvarEditorAbs(parent)
{
    initGui();
}

// The search box starts as null, and deleting null does nothing. The delete runs before the base
// destructor frees child widgets; a box with a parent leaves that parent's child list as it goes,
// so it is not freed twice.
TolvarTextEditor::~TolvarTextEditor()
{
    delete m_searchBox;
}

// Only makes the button; the caller puts it on the bar with addWidget. The bar is its parent and
// owns it, so m_toolBar has to exist before the first call.
QToolButton* TolvarTextEditor::makeButton(const QString& toolTip, const QString& iconName)
{
    auto* button = new QToolButton(m_toolBar);
    button->setIcon(ZEditorIcon::icon(iconName));
    button->setToolTip(toolTip);
    button->setMaximumWidth(22);
    return button;
}

void TolvarTextEditor::initGui()
{
    m_layout = new QVBoxLayout;
    m_toolBar = new ZToolBar(this);
    m_toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_textEdit = new QTextEdit(this);
    // No key types a control character into the text.
    ZKeyTextFilter::install(m_textEdit);
    setLayout(m_layout);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_layout->addWidget(m_toolBar);
    m_layout->addWidget(m_textEdit);
    m_textEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    m_textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    setupFileActions();
    setupEditActions();
    setupTextActions();

    connect(m_textEdit, &QTextEdit::customContextMenuRequested, this, &TolvarTextEditor::onContextMenu);
    connect(m_textEdit, &QTextEdit::currentCharFormatChanged, this,
            &TolvarTextEditor::currentTextFormatChanged);
    connect(m_textEdit, &QTextEdit::cursorPositionChanged, this, &TolvarTextEditor::cursorTextPositionChanged);
    connect(m_textEdit, &QTextEdit::cursorPositionChanged, this, &TolvarTextEditor::onStatusMsg);
    connect(m_textEdit, &QTextEdit::textChanged, this, &TolvarTextEditor::adjustSource);
    connect(m_textEdit, &QTextEdit::copyAvailable, m_cutBtn, &QWidget::setEnabled);
    connect(m_textEdit, &QTextEdit::copyAvailable, m_copyBtn, &QWidget::setEnabled);
    // These signals belong to the document, not to the text edit. setHtml and setPlainText keep
    // the same document, so the connections last; after a setDocument the three buttons would no
    // longer follow the text shown.
    QTextDocument* doc = m_textEdit->document();
    connect(doc, &QTextDocument::modificationChanged, m_saveBtn, &QWidget::setEnabled);
    connect(doc, &QTextDocument::undoAvailable, m_undoBtn, &QWidget::setEnabled);
    connect(doc, &QTextDocument::redoAvailable, m_redoBtn, &QWidget::setEnabled);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &TolvarTextEditor::clipboardDataChanged);

    setCurrentFileName(QString());
    fontChanged(m_textEdit->font());
    colorChanged(Qt::white);
    alignmentChanged(m_textEdit->alignment());
    m_saveBtn->setEnabled(doc->isModified());
    m_undoBtn->setEnabled(doc->isUndoAvailable());
    m_redoBtn->setEnabled(doc->isRedoAvailable());
    m_cutBtn->setEnabled(false);
    m_copyBtn->setEnabled(false);
    // The name set above also cleared the modified flag, so maybeSave inside fileNew returns at
    // once and no save request goes out while the editor is being built.
    fileNew();
    m_textEdit->setFocus(Qt::OtherFocusReason);
    m_dirty = false;
}

void TolvarTextEditor::setupFileActions()
{
    m_saveBtn = makeButton(tr("Save"), QStringLiteral("editor_save"));
    connect(m_saveBtn, &QToolButton::clicked, this, &TolvarTextEditor::fileSave);
    m_toolBar->addWidget(m_saveBtn, 0);
}

void TolvarTextEditor::setupEditActions()
{
    m_undoBtn = makeButton(tr("Undo"), QStringLiteral("editor_undo"));
    m_undoBtn->setShortcut(QKeySequence::Undo);
    connect(m_undoBtn, &QToolButton::clicked, m_textEdit, &QTextEdit::undo);
    m_toolBar->addWidget(m_undoBtn, 0);

    m_redoBtn = makeButton(tr("Redo"), QStringLiteral("editor_redo"));
    m_redoBtn->setShortcut(QKeySequence::Redo);
    connect(m_redoBtn, &QToolButton::clicked, m_textEdit, &QTextEdit::redo);
    m_toolBar->addWidget(m_redoBtn, 0);

    m_cutBtn = makeButton(tr("Cut"), QStringLiteral("editor_cut"));
    m_cutBtn->setShortcut(QKeySequence::Cut);
    connect(m_cutBtn, &QToolButton::clicked, m_textEdit, &QTextEdit::cut);
    m_toolBar->addWidget(m_cutBtn, 0);

    m_copyBtn = makeButton(tr("Copy"), QStringLiteral("editor_copy"));
    m_copyBtn->setShortcut(QKeySequence::Copy);
    connect(m_copyBtn, &QToolButton::clicked, m_textEdit, &QTextEdit::copy);
    m_toolBar->addWidget(m_copyBtn, 0);

    m_pasteBtn = makeButton(tr("Paste"), QStringLiteral("editor_paste"));
    m_pasteBtn->setShortcut(QKeySequence::Paste);
    connect(m_pasteBtn, &QToolButton::clicked, m_textEdit, &QTextEdit::paste);
    m_toolBar->addWidget(m_pasteBtn, 0);
    // The clipboard signal is connected later, in initGui, and tells only of changes, so text
    // already on the clipboard is looked up once here. m_pasteBtn has to be set by now.
    clipboardDataChanged();

    m_cutAct = new QAction(ZEditorIcon::icon(QStringLiteral("editor_cut")), tr("Cut"), this);
    m_cutAct->setShortcut(QKeySequence::Cut);
    connect(m_cutAct, &QAction::triggered, m_textEdit, &QTextEdit::cut);
    m_copyAct = new QAction(ZEditorIcon::icon(QStringLiteral("editor_copy")), tr("Copy"), this);
    m_copyAct->setShortcut(QKeySequence::Copy);
    connect(m_copyAct, &QAction::triggered, m_textEdit, &QTextEdit::copy);
    m_pasteAct = new QAction(ZEditorIcon::icon(QStringLiteral("editor_paste")), tr("Paste"), this);
    m_pasteAct->setShortcut(QKeySequence::Paste);
    connect(m_pasteAct, &QAction::triggered, m_textEdit, &QTextEdit::paste);
    m_searchAct = new QAction(tr("Search"), this);
    m_searchAct->setShortcut(QKeySequence::Find);
    connect(m_searchAct, &QAction::triggered, this, &TolvarTextEditor::onSearchAction);
}

void TolvarTextEditor::setupTextActions()
{
    // Bold, italic, underline and the list styles stay reachable by slot name
    // only; a plain text note offers no such controls.
    m_boldBtn = makeButton(tr("Bold"), QStringLiteral("editor_bold"));
    m_italicBtn = makeButton(tr("Italic"), QStringLiteral("editor_italic"));
    m_underlineBtn = makeButton(tr("Underline"), QStringLiteral("editor_underline"));
    for (QToolButton* hidden : {m_boldBtn, m_italicBtn, m_underlineBtn}) {
        // Their checked state is what the slots apply.
        hidden->setCheckable(true);
        // The three are children of the bar but are not added to it. A child that is not hidden
        // would appear together with its parent.
        hidden->hide();
    }
    // The platform's formatting keys turn a format of the selection, or of
    // what is typed next, on or off.
    connect(addEditorKey(QKeySequence::Bold, QStringLiteral("editorBoldKey")), &QAction::triggered, this, [this]() {
        // The key looks at the format at the caret and not at the hidden button: a weight above
        // Normal goes to Normal, Normal or lighter goes to Bold. Unlike textBold, it leaves the
        // word under the caret alone when nothing is selected.
        QTextCharFormat format;
        format.setFontWeight(m_textEdit->fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        m_textEdit->mergeCurrentCharFormat(format);
    });
    connect(addEditorKey(QKeySequence::Italic, QStringLiteral("editorItalicKey")), &QAction::triggered, this, [this]() {
        QTextCharFormat format;
        format.setFontItalic(!m_textEdit->fontItalic());
        m_textEdit->mergeCurrentCharFormat(format);
    });
    connect(addEditorKey(QKeySequence::Underline, QStringLiteral("editorUnderlineKey")), &QAction::triggered, this,
            [this]() {
                QTextCharFormat format;
                format.setFontUnderline(!m_textEdit->fontUnderline());
                m_textEdit->mergeCurrentCharFormat(format);
            });

    m_leftBtn = makeButton(tr("Left"), QStringLiteral("editor_left"));
    m_leftBtn->setShortcut(Qt::CTRL + Qt::Key_L);
    connect(m_leftBtn, &QToolButton::clicked, this, &TolvarTextEditor::textAlignLeft);
    m_centerBtn = makeButton(tr("Center"), QStringLiteral("editor_center"));
    m_centerBtn->setShortcut(Qt::CTRL + Qt::Key_E);
    connect(m_centerBtn, &QToolButton::clicked, this, &TolvarTextEditor::textAlignCenter);
    m_rightBtn = makeButton(tr("Right"), QStringLiteral("editor_right"));
    m_rightBtn->setShortcut(Qt::CTRL + Qt::Key_R);
    connect(m_rightBtn, &QToolButton::clicked, this, &TolvarTextEditor::textAlignRight);
    m_justifyBtn = makeButton(tr("Justify"), QStringLiteral("editor_fill"));
    m_justifyBtn->setShortcut(Qt::CTRL + Qt::Key_J);
    connect(m_justifyBtn, &QToolButton::clicked, this, &TolvarTextEditor::textAlignJustify);
    for (QToolButton* align : {m_leftBtn, m_centerBtn, m_rightBtn, m_justifyBtn})
        m_toolBar->addWidget(align, 0);

    m_colorBtn = makeButton(tr("Color"), QStringLiteral("editor_color_piker"));
    connect(m_colorBtn, &QToolButton::clicked, this, &TolvarTextEditor::textColor);
    m_toolBar->addWidget(m_colorBtn, 0);

    m_listStyleBox = new QComboBox(this);
    // The item order matches the index textStyle takes: 0 is Standard, 1 the disc list, 4 the
    // decimal list, 8 upper case Roman. Moving an entry means changing the switch there too.
    m_listStyleBox->addItems({tr("Standard"), tr("Disc List"), tr("Circle List"), tr("Square List"),
                              tr("Decimal List"), tr("Alpha lower"), tr("Alpha upper"),
                              tr("Roman lower"), tr("Roman upper")});
    m_listStyleBox->hide();

    m_fontFamilyBox = new QFontComboBox(m_toolBar);
    m_fontFamilyBox->setMaximumWidth(120);
    // Elided at the end rather than scrolled to it (see the rich editor).
    m_fontFamilyBox->setEditable(false);
    m_fontFamilyBox->setToolTip(tr("Font Family"));
    // textActivated fires on a user's choice only. fontChanged moves the same box with
    // setCurrentIndex as the caret travels, and a signal that fired on that too would format the
    // text on a mere caret move.
    connect(m_fontFamilyBox, &QComboBox::textActivated, this,
            &TolvarTextEditor::textFamily);
    m_toolBar->addWidget(m_fontFamilyBox, 0);

    m_fontSizeBox = new QComboBox(m_toolBar);
    m_fontSizeBox->setObjectName(QStringLiteral("comboSize"));
    m_fontSizeBox->setMaximumWidth(60);
    m_fontSizeBox->setEditable(true);
    m_fontSizeBox->setToolTip(tr("Font Size"));
    for (int size : QFontDatabase::standardSizes())
        m_fontSizeBox->addItem(QString::number(size));
    m_fontSizeBox->setCurrentIndex(
        m_fontSizeBox->findText(QString::number(QApplication::font().pointSize()), Qt::MatchExactly | Qt::MatchCaseSensitive));
    connect(m_fontSizeBox, &QComboBox::textActivated, this,
            &TolvarTextEditor::textSize);
    m_toolBar->addWidget(m_fontSizeBox, 0);

    m_printBtn = makeButton(tr("Print"), QStringLiteral("editor_fileprint"));
    m_printBtn->setShortcut(QKeySequence::Print);
    connect(m_printBtn, &QToolButton::clicked, this, &TolvarTextEditor::filePrint);
    m_saveAsBtn = makeButton(tr("Save As"), QStringLiteral("editor_saveas"));
    connect(m_saveAsBtn, &QToolButton::clicked, this, &TolvarTextEditor::fileSaveAs);
    m_exportPdfBtn = makeButton(tr("Export PDF Format"), QStringLiteral("editor_exportpdf"));
    connect(m_exportPdfBtn, &QToolButton::clicked, this, &TolvarTextEditor::filePrintPdf);
    for (QToolButton* file : {m_printBtn, m_saveAsBtn, m_exportPdfBtn})
        m_toolBar->addWidget(file, 0);
}

QWidget* TolvarTextEditor::getEditor()
{
    return m_textEdit;
}

bool TolvarTextEditor::isDirty()
{
    return m_dirty;
}

void TolvarTextEditor::addToolbarWidget(QWidget* widget, int position)
{
    m_toolBar->addWidget(widget, position);
}

// QTextCursor marks a paragraph break with U+2029 and not with a newline: two selected paragraphs
// a and b come back as a, U+2029, b.
QString TolvarTextEditor::getSelectedText()
{
    return m_textEdit->textCursor().selectedText();
}

void TolvarTextEditor::pasteText(const QString& text)
{
    m_textEdit->insertPlainText(text);
}

void TolvarTextEditor::setDisplayStyle(const QString& css)
{
    m_displayStyle = css;
    m_displayStyled = true;
    applyInk();
}

// The note's own ground, whatever the window's theme, or none (the place
// the editor stands in shows through): the text takes a colour that reads
// on it.
void TolvarTextEditor::applyInk()
{
    if (!m_displayStyled)
        return;
    // A transparent ground shows what is behind it.
    QColor ground = ZReadableText::groundOf(m_displayStyle);
    // Only a fully opaque colour counts as the ground. At alpha 128 what lies behind would show
    // through, so the ink is chosen against that instead.
    if (!ground.isValid() || ground.alpha() != 255)
        ground = ZReadableText::groundBehind(this);
    // A style from the colour menu ends without a semicolon.
    const QString paint =
        m_displayStyle.isEmpty() ? QStringLiteral("background-color : transparent") : m_displayStyle;
    // The semicolon after the first part closes the style, so that background-color:#202020 does
    // not run into the colour that follows. The selector keeps the rule off the text edit's scroll
    // bars.
    const QString sheet =
        QStringLiteral("QTextEdit{ %1; color: %2; }").arg(paint, ZReadableText::on(ground).name());
    if (m_textEdit->styleSheet() != sheet)
        m_textEdit->setStyleSheet(sheet);
}

// Takes the form QFont::toString writes, which is what getFontStyle returns. An empty or
// unreadable string returns before anything is set.
void TolvarTextEditor::setFontStyle(const QString& font)
{
    // A note without a font of its own keeps the editor's.
    QFont parsed;
    if (font.isEmpty() || !parsed.fromString(font))
        return;
    // The widget font is what getFontStyle hands back to the owner, and the
    // document font is what the text shows in: both follow the note's font.
    m_textEdit->setFont(parsed);
    m_textEdit->document()->setDefaultFont(parsed);
    m_textEdit->setCurrentFont(parsed);
}

void TolvarTextEditor::showEvent(QShowEvent* event)
{
    TolvarEditorAbs::showEvent(event);
    applyInk();
}

QString TolvarTextEditor::getFontStyle()
{
    return m_textEdit->font().toString();
}

// textCursor returns a copy, so selecting the word on it formats the word without a visible
// selection. With the caret in hello and nothing selected, the five letters take the format; the
// second merge, on the text edit, covers what is typed next. Merging writes only the properties
// set in format, so a new colour leaves the size alone.
void TolvarTextEditor::mergeFormatOnWordOrSelection(const QTextCharFormat& format)
{
    QTextCursor cursor = m_textEdit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    m_textEdit->mergeCurrentCharFormat(format);
}

// Applies the hidden button's state rather than toggling, so the button has to be set before the
// call; unchecked gives Normal. textUnderline and textItalic work the same way.
void TolvarTextEditor::textBold()
{
    QTextCharFormat format;
    format.setFontWeight(m_boldBtn->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormatOnWordOrSelection(format);
}

void TolvarTextEditor::textUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(m_underlineBtn->isChecked());
    mergeFormatOnWordOrSelection(format);
}

void TolvarTextEditor::textItalic()
{
    QTextCharFormat format;
    format.setFontItalic(m_italicBtn->isChecked());
    mergeFormatOnWordOrSelection(format);
}

void TolvarTextEditor::textFamily(const QString& family)
{
    QTextCharFormat format;
    format.setFontFamily(family);
    mergeFormatOnWordOrSelection(format);
}

void TolvarTextEditor::textSize(const QString& text)
{
    const qreal size = text.toDouble();
    if (size > 0) {
        QTextCharFormat format;
        format.setFontPointSize(size);
        mergeFormatOnWordOrSelection(format);
    }
}

void TolvarTextEditor::textStyle(int index)
{
    QTextCursor cursor = m_textEdit->textCursor();
    // Object index -1 belongs to no list, so merging it takes the paragraphs out of their list and
    // leaves the rest of their format.
    if (index == 0) {
        QTextBlockFormat blockFormat;
        blockFormat.setObjectIndex(-1);
        cursor.mergeBlockFormat(blockFormat);
        return;
    }

    QTextListFormat::Style style = QTextListFormat::ListDisc;
    switch (index) {
    case 2: style = QTextListFormat::ListCircle; break;
    case 3: style = QTextListFormat::ListSquare; break;
    case 4: style = QTextListFormat::ListDecimal; break;
    case 5: style = QTextListFormat::ListLowerAlpha; break;
    case 6: style = QTextListFormat::ListUpperAlpha; break;
    case 7: style = QTextListFormat::ListLowerRoman; break;
    case 8: style = QTextListFormat::ListUpperRoman; break;
    default: break;
    }

    // The edit block makes the indent change and the new list one undo step.
    cursor.beginEditBlock();
    QTextBlockFormat blockFormat = cursor.blockFormat();
    QTextListFormat listFormat;
    if (cursor.currentList()) {
        listFormat = cursor.currentList()->format();
    } else {
        // The paragraph's indent moves into the list: at indent 2 the list gets 3 and the
        // paragraph 0. Left at 2, it would be added to the list's own indent.
        listFormat.setIndent(blockFormat.indent() + 1);
        blockFormat.setIndent(0);
        cursor.setBlockFormat(blockFormat);
    }
    listFormat.setStyle(style);
    cursor.createList(listFormat);
    cursor.endEditBlock();
}

// A cancelled dialog leaves the text and the swatch as they were. An accepted colour becomes part
// of the text's own format, which wins over the colour in applyInk's style sheet.
void TolvarTextEditor::textColor()
{
    QColorDialog dialog(Qt::white, this);
    if (ZDialogProvider::instance()->execDialog(&dialog) != QDialog::Accepted)
        return;
    const QColor colour = dialog.selectedColor();
    if (!colour.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(QBrush(colour));
    mergeFormatOnWordOrSelection(format);
    colorChanged(colour);
}

// AlignAbsolute makes left mean the left side in right-to-left paragraphs too, where plain
// AlignLeft would be mirrored. textAlignRight needs it for the same reason; centred and justified
// text has no side to swap.
void TolvarTextEditor::textAlignLeft()
{
    m_textEdit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
}

void TolvarTextEditor::textAlignCenter()
{
    m_textEdit->setAlignment(Qt::AlignHCenter);
}

void TolvarTextEditor::textAlignRight()
{
    m_textEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
}

void TolvarTextEditor::textAlignJustify()
{
    m_textEdit->setAlignment(Qt::AlignJustify);
}

void TolvarTextEditor::currentTextFormatChanged(const QTextCharFormat& format)
{
    fontChanged(format.font());
    colorChanged(format.foreground().color());
}

void TolvarTextEditor::cursorTextPositionChanged()
{
    alignmentChanged(m_textEdit->alignment());
}

// mimeData can be null, which counts as no text. An image alone on the clipboard leaves the button
// disabled.
void TolvarTextEditor::clipboardDataChanged()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    m_pasteBtn->setEnabled(data && data->hasText());
}

// QFontInfo names the family really used, which can differ from the one asked for. findText gives
// -1 without a match, and index -1 shows no entry: with only the standard sizes in the list, a 13
// point font leaves the size box blank.
void TolvarTextEditor::fontChanged(const QFont& font)
{
    m_fontFamilyBox->setCurrentIndex(m_fontFamilyBox->findText(QFontInfo(font).family()));
    m_fontSizeBox->setCurrentIndex(m_fontSizeBox->findText(QString::number(font.pointSize()),
                                                           Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TolvarTextEditor::colorChanged(const QColor& colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(colour);
    m_colorBtn->setIcon(swatch);
}

// cursorTextPositionChanged calls this on each caret move, so work put here has to stay cheap.
void TolvarTextEditor::alignmentChanged(Qt::Alignment)
{
    // The alignment buttons are plain buttons; nothing shows the alignment.
}
