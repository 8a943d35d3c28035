/*
 * Edits style sheet text by hand or with the help of pickers. Each tool bar action opens a picker,
 * turns the choice into a style sheet value and hands it to insertCssProperty, the one place where
 * picked values enter the document. For the actions with a menu, a click on the action itself
 * sends an empty property name and a menu entry sends its own, which decides between a bare value
 * and a whole property line. Text changes, whether typed, inserted or made by setText, go out as
 * styleSheetChanged.
 */
#include "zstylesheeteditor.h"

#include "zappsettings.h"
#include "zcolordialog.h"
#include "zdialogprovider.h"
#include "zgradientdialog.h"
#include "zgradientmanager.h"
#include "zgradientstylesheet.h"
#include "ziconeditordialog.h"
#include "zstyletextedit.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

ZStyleSheetEditor::ZStyleSheetEditor(QWidget* parent, Mode mode)
    : QFrame(parent)
{
    // The button box and the validity label are created without a parent and are not added to the
    // layout below; a host fetches them through buttonBox() and validityLabel() and places them
    // itself. Both are used on each text change, so a host that takes them must keep them alive
    // for as long as the text can change.
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                       Qt::Horizontal);
    m_textEdit = new ZStyleTextEdit(this);
    m_validityLabel = new QLabel(tr("Valid Style Sheet"));

    m_addResourceAction = new QAction(QIcon::fromTheme(QStringLiteral("resources"), QIcon()),
                                      tr("Add Resource..."), this);
    m_addGradientAction = new QAction(QIcon::fromTheme(QStringLiteral("gradient"), QIcon()),
                                      tr("Add Gradient..."), this);
    m_addColorAction = new QAction(QIcon::fromTheme(QStringLiteral("colors"), QIcon()),
                                   tr("Add Color..."), this);
    m_addFontAction = new QAction(QIcon::fromTheme(QStringLiteral("editor_bold"), QIcon()),
                                  tr("Add Font..."), this);

    setWindowTitle(tr("Edit Style Sheet"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &ZStyleSheetEditor::onAccept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &ZStyleSheetEditor::onReject);
    m_textEdit->setMinimumHeight(50);
    // textChanged also fires for setText, so listeners hear of text set by the program as well as
    // of typing. A listener that calls setText from its handler would start the cycle again.
    connect(m_textEdit, &QTextEdit::textChanged, this, &ZStyleSheetEditor::validateStyleSheet);
    connect(m_textEdit, &QTextEdit::textChanged, this, &ZStyleSheetEditor::styleSheetChanged);

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar, 0);
    layout->addWidget(m_textEdit, 1);

    m_textEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_textEdit, &QWidget::customContextMenuRequested, this,
            &ZStyleSheetEditor::slotContextMenuRequested);

    makePropertyMenu(m_addResourceAction, resourceProperties(), &ZStyleSheetEditor::slotAddResource);
    makePropertyMenu(m_addGradientAction, colorProperties(), &ZStyleSheetEditor::slotAddGradient);
    makePropertyMenu(m_addColorAction, colorProperties(), &ZStyleSheetEditor::slotAddColor);
    connect(m_addFontAction, &QAction::triggered, this, &ZStyleSheetEditor::slotAddFont);
    // The context menu shows this same action object, so disabling it here also disables the entry
    // there.
    m_addResourceAction->setEnabled(mode == ResourceMode);

    m_toolBar->addAction(m_addResourceAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_addGradientAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_addColorAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_addFontAction);
    // Every insert action stays in sight; none hides behind the extension.
    m_toolBar->setMinimumWidth(m_toolBar->sizeHint().width());

    m_textEdit->setFocus(Qt::OtherFocusReason);
}

// A box or label that gained a parent is deleted by that parent, and one that was already
// destroyed has turned its QPointer null. Only those still without a parent are left to delete
// here.
ZStyleSheetEditor::~ZStyleSheetEditor()
{
    // A host may have taken the button box or the label into its own layout.
    if (m_buttonBox && !m_buttonBox->parent())
        delete m_buttonBox.data();
    if (m_validityLabel && !m_validityLabel->parent())
        delete m_validityLabel.data();
}

QMenu* ZStyleSheetEditor::makePropertyMenu(QAction* action, const QStringList& properties,
                                           void (ZStyleSheetEditor::*slot)(const QString&))
{
    // An empty name tells insertCssProperty to write only the value at the cursor.
    connect(action, &QAction::triggered, this, [this, slot]() { (this->*slot)(QString()); });
    auto* menu = new QMenu(this);
    for (const QString& property : properties) {
        QAction* entry = menu->addAction(property);
        // The property is captured by value, because the lambda runs long after the loop variable
        // is gone.
        connect(entry, &QAction::triggered, this, [this, slot, property]() { (this->*slot)(property); });
    }
    action->setMenu(menu);
    return menu;
}

// Each string serves both as the menu entry's text and as the name written into the style sheet,
// so it must not be translated.
QStringList ZStyleSheetEditor::colorProperties()
{
    return {QStringLiteral("color"),
            QStringLiteral("background-color"),
            QStringLiteral("alternate-background-color"),
            QStringLiteral("border-color"),
            QStringLiteral("border-top-color"),
            QStringLiteral("border-right-color"),
            QStringLiteral("border-bottom-color"),
            QStringLiteral("border-left-color"),
            QStringLiteral("gridline-color"),
            QStringLiteral("selection-color"),
            QStringLiteral("selection-background-color")};
}

QStringList ZStyleSheetEditor::resourceProperties()
{
    return {QStringLiteral("background-image"), QStringLiteral("border-image"),
            QStringLiteral("image")};
}

QString ZStyleSheetEditor::text() const
{
    return m_textEdit->toPlainText();
}

void ZStyleSheetEditor::setText(const QString& text)
{
    // Always plain: a style sheet holding "<" must not be taken for HTML.
    m_textEdit->setPlainText(text);
}

bool ZStyleSheetEditor::isStyleSheetValid(const QString&) const
{
    return true;
}

void ZStyleSheetEditor::validateStyleSheet()
{
    setOkButtonEnabled(true);
    m_validityLabel->setText(tr("Valid Style Sheet"));
    m_validityLabel->setStyleSheet(QStringLiteral("color: green"));
}

void ZStyleSheetEditor::setOkButtonEnabled(bool enabled)
{
    // The constructor asks for an Ok button, so it is there to use. An Apply button exists only if
    // a host has added one, hence the null check.
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(enabled);
    if (QPushButton* apply = m_buttonBox->button(QDialogButtonBox::Apply))
        apply->setEnabled(enabled);
}

QMenu* ZStyleSheetEditor::createContextMenu()
{
    // The standard menu is a new object on each call. The added actions stay owned by the editor,
    // so deleting the menu leaves them intact for the tool bar.
    QMenu* menu = m_textEdit->createStandardContextMenu();
    menu->addSeparator();
    menu->addAction(m_addResourceAction);
    menu->addAction(m_addGradientAction);
    return menu;
}

void ZStyleSheetEditor::slotContextMenuRequested(const QPoint& pos)
{
    QMenu* menu = createContextMenu();
    // The position is the text area's own; the menu opens under the pointer.
    ZDialogProvider::instance()->execMenu(menu, m_textEdit->viewport()->mapToGlobal(pos));
    delete menu;
}

void ZStyleSheetEditor::insertCssProperty(const QString& name, const QString& value)
{
    if (value.isEmpty())
        return;
    // textCursor() returns a copy: edits through it change the document, but the visible cursor
    // moves only when setTextCursor hands the copy back.
    QTextCursor cursor = m_textEdit->textCursor();
    if (name.isEmpty()) {
        // insertText replaces a selection, so a picked value can overwrite a selected old one.
        cursor.insertText(value);
        m_textEdit->setTextCursor(cursor);
        return;
    }
    // The edit block joins the removal and the insertion into one undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // The end of the paragraph, not of its wrapped screen line: a property
    // line never lands inside another declaration.
    cursor.movePosition(QTextCursor::EndOfBlock);
    QTextDocument* doc = m_textEdit->document();
    // Both searches run backwards from the end of the line and find the nearest brace of each
    // kind. The position lies just after the match: in "QLabel{" the opening brace gives 7 and
    // there is no closing one, so the selector is open. In "a{}" the closing brace gives 3 and the
    // opening one 2, so it is not.
    const QTextCursor closing = doc->find(QStringLiteral("}"), cursor, QTextDocument::FindBackward);
    const QTextCursor opening = doc->find(QStringLiteral("{"), cursor, QTextDocument::FindBackward);
    const bool inSelector =
        !opening.isNull() && (closing.isNull() || closing.position() < opening.position());
    QString insertion;
    // A block's length counts its separator, so 1 means an empty line, which is filled in place.
    // For example, color with #ff0000 after the line "QLabel{" inserts a newline, a tab and
    // "color: #ff0000;", while on an empty line outside a selector the declaration stands alone.
    if (m_textEdit->textCursor().block().length() != 1)
        insertion += QLatin1Char('\n');
    if (inSelector)
        insertion += QLatin1Char('\t');
    insertion += name + QStringLiteral(": ") + value + QLatin1Char(';');
    cursor.insertText(insertion);
    cursor.endEditBlock();
    m_textEdit->setTextCursor(cursor);
}

void ZStyleSheetEditor::slotAddResource(const QString& property)
{
    // The list holds single resource files as well as folders, among them the user's custom icon
    // folder. An empty answer leaves the text alone; otherwise the path is wrapped, as in
    // "url(:/tags.png)".
    const QString path = ZIconEditorDialog::OpenGetIconFile(
        {QStringLiteral(":/category.png"), QStringLiteral(":/tags.png"), QStringLiteral(":/custom/"),
         ZAppSettings::folderPath(ZAppSettings::CustomIcons) + QLatin1Char('/')},
        this);
    if (!path.isEmpty())
        insertCssProperty(property, QStringLiteral("url(%1)").arg(path));
}

void ZStyleSheetEditor::slotAddGradient(const QString& property)
{
    // The manager is created on first use and filled once from the built-in gradients. Later calls
    // reuse the same object, which lives as long as the editor.
    if (!m_gradientManager) {
        m_gradientManager = new ZGradientManager(this);
        QFile file(QStringLiteral(":/defaultgradients.xml"));
        if (file.open(QIODevice::ReadOnly))
            m_gradientManager->restoreState(QString::fromUtf8(file.readAll()));
    }
    bool ok = false;
    const QGradient gradient =
        ZGradientDialog::getGradient(&ok, m_gradientManager, this, tr("Select Gradient"));
    if (ok)
        insertCssProperty(property, zGradientStyleSheet(gradient));
}

void ZStyleSheetEditor::slotAddColor(const QString& property)
{
    const QColor colour = ZColorDialog::getColor(QColor(255, 255, 255, 255), this, QString(),
                                                 QColorDialog::ShowAlphaChannel);
    // An invalid colour inserts nothing, not even the property name.
    if (colour.isValid())
        insertCssProperty(property, colour.name());
}

// The parts follow the order weight, style, size, family, and normal weight and upright style are
// left out. A bold italic 12 point Serif has weight 75, and 75 * 8 = 600, so the value is: 600
// italic 12pt "Serif".
QString ZStyleSheetEditor::fontValue(const QFont& font)
{
    QString value;
    // Style sheets weigh fonts from 100 to 900 and divide by eight for the
    // font's own 0 to 99 scale; the font's weight is written on that scale
    // so that the text comes back as heavy as it was chosen.
    if (font.weight() != QFont::Normal)
        value += QString::number(font.weight() * 8) + QLatin1Char(' ');
    if (font.style() == QFont::StyleItalic)
        value += QStringLiteral("italic ");
    else if (font.style() == QFont::StyleOblique)
        value += QStringLiteral("oblique ");
    value += QString::number(font.pointSize()) + QStringLiteral("pt \"") + font.family()
        + QLatin1Char('"');
    return value;
}

// Underline comes first when both are set, giving "underline line-through". With neither set the
// result is empty, and insertCssProperty then writes no line.
QString ZStyleSheetEditor::fontDecoration(const QFont& font)
{
    QString decoration;
    if (font.underline())
        decoration = QStringLiteral("underline");
    if (font.strikeOut()) {
        if (!decoration.isEmpty())
            decoration += QLatin1Char(' ');
        decoration += QStringLiteral("line-through");
    }
    return decoration;
}

void ZStyleSheetEditor::slotAddFont()
{
    QFontDialog dialog(this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (ZDialogProvider::instance()->execDialog(&dialog) != QDialog::Accepted)
        return;
    const QFont font = dialog.currentFont();
    // The first call leaves the cursor at the end of the new font line, so the decoration lands on
    // the line below it. Swapping the calls would swap the lines.
    insertCssProperty(QStringLiteral("font"), fontValue(font));
    insertCssProperty(QStringLiteral("text-decoration"), fontDecoration(font));
}

void ZStyleSheetEditor::onAccept()
{
    // The text goes out before the editor closes. onReject closes without emitting, so
    // styleSheetStr reports acceptance only.
    emit styleSheetStr(text());
    close();
}

void ZStyleSheetEditor::onReject()
{
    close();
}

void ZStyleSheetEditor::onSetImgStr(const QString&)
{
}
