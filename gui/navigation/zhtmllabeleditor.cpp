/*
 * Edits a name together with its display style, showing the name in the style being built. The
 * style controls write to the members for size, family and colours, and render() then refills the
 * field from them through filled(). In the other direction setStyle() has updateFromStyle() read a
 * stored style back into members and controls. Two flags tie the paths together: m_touched decides
 * whether getStyle() has anything to return, and m_parsing holds off rendering while a style is
 * read. setTextEx() comes before setStyle(), which reuses the text already in the field.
 */
#include "zhtmllabeleditor.h"

#include "zdialogprovider.h"
#include "zlineeditor.h"
#include "zthemeicon.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QScopedPointer>
#include <QSpinBox>
#include <QTextCursor>
#include <QToolButton>

ZHtmlLabelEditor::ZHtmlLabelEditor(QWidget* parent)
    : QFrame(parent)
{
    setupUi();
}

QString ZHtmlLabelEditor::styleTemplate()
{
    return QStringLiteral(
        "<font style='FONT-SIZE:%1pt;FONT-FAMILY:%2;BACKGROUND-COLOR:%3;COLOR:%4;'>%5</font>");
}

void ZHtmlLabelEditor::setupUi()
{
    m_touched = false;
    m_parsing = false;
    m_backgroundName = QStringLiteral("transparent");
    m_template = styleTemplate();
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);

    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setHorizontalSpacing(0);
    m_layout->setVerticalSpacing(0);

    m_bgButton = new QToolButton(this);
    m_bgButton->setIcon(zThemeIcon(QStringLiteral("color_background")));
    m_bgButton->setToolTip(tr("Background Color"));
    m_fgButton = new QToolButton(this);
    m_fgButton->setIcon(zThemeIcon(QStringLiteral("color_foreground")));
    m_fgButton->setToolTip(tr("Foreground Color"));
    m_fontBox = new QFontComboBox(this);
    // No family chosen: the box shows the font that is used then.
    m_fontBox->setCurrentFont(QApplication::font());
    m_fontBox->setMinimumWidth(60);
    m_fontBox->setMaximumWidth(90);
    m_sizeBox = new QSpinBox(this);
    m_sizeBox->setMinimumWidth(40);
    m_sizeBox->setMaximumWidth(40);
    m_line = new ZLineEditor(this);

    m_layout->addWidget(m_bgButton, 0, 0);
    m_layout->addWidget(m_fgButton, 0, 1);
    m_layout->addWidget(m_fontBox, 0, 2);
    m_layout->addWidget(m_sizeBox, 0, 3);
    m_layout->addWidget(m_line, 1, 0, 1, 4);

    m_fontSize = 10;
    m_color = Qt::black;
    m_sizeBox->setValue(10);
    m_line->setMinimumHeight(m_fontSize + 12);
    m_line->setMaximumHeight(m_fontSize + 12);

    // Connected only after the start values are set: the change of the size box to 10 would
    // otherwise run onSizeValueChanged() and mark the style as touched.
    connect(m_fontBox, &QFontComboBox::currentFontChanged, this, &ZHtmlLabelEditor::onCurrentFontChanged);
    connect(m_sizeBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ZHtmlLabelEditor::onSizeValueChanged);
    connect(m_bgButton, &QToolButton::clicked, this, &ZHtmlLabelEditor::onBackgroundColorClicked);
    connect(m_fgButton, &QToolButton::clicked, this, &ZHtmlLabelEditor::onColorClicked);
    connect(m_line, &QTextEdit::textChanged, this, &ZHtmlLabelEditor::onTextChanged);
}

// The template with the controls' values and the name. Names come from
// stores and are shown literally, never as markup.
QString ZHtmlLabelEditor::filled(const QString& name) const
{
    // Each arg() fills the lowest marker still present, so the values follow the template's order
    // from %1 to %5. The name goes last, and a %1 typed in it stays as text.
    return m_template.arg(m_fontSize)
        .arg(m_fontFamily)
        .arg(m_backgroundName)
        .arg(m_color.name())
        .arg(name.toHtmlEscaped());
}

void ZHtmlLabelEditor::render()
{
    // While updateFromStyle() moves the controls, their signals lead here with the style half
    // read; setStyle() has already filled the field.
    if (m_parsing)
        return;
    m_line->setHtml(filled(m_line->toPlainText()));
}

void ZHtmlLabelEditor::setTextEx(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!m_touched)
        m_line->setText(trimmed);
    m_line->setHtml(filled(trimmed));
}

void ZHtmlLabelEditor::setStyle(const QString& style)
{
    m_line->setHtml(style.arg(m_line->toPlainText().toHtmlEscaped()));
    updateFromStyle(style);
    // Taken once the controls are set. Reading a size of 14 moves the box from 10 and so marks the
    // editor as touched; with this baseline isStyleChanged() still answers false.
    m_givenStyle = getStyle();
}

QString ZHtmlLabelEditor::getStyle() const
{
    if (!m_touched)
        return QString();
    // The four values fill %1 to %4 and the name marker left over becomes %1, the form that
    // setStyle() fills with a single arg().
    return m_template.arg(m_fontSize)
        .arg(m_fontFamily)
        .arg(m_backgroundName)
        .arg(m_color.name())
        .replace(QLatin1String("%5"), QLatin1String("%1"));
}

QString ZHtmlLabelEditor::getPlainText() const { return m_line->keptText(); }

QString ZHtmlLabelEditor::getHtml() const { return filled(m_line->toPlainText()); }

QString ZHtmlLabelEditor::backgroundNameOf(const QColor& color)
{
    // A sum of 0 covers black, the name transparent, which Qt reads as black with no opacity, and
    // an invalid colour; #000001 keeps its own name.
    if (color.red() + color.green() + color.blue() == 0)
        return QStringLiteral("transparent");
    return color.name();
}

void ZHtmlLabelEditor::updateFromStyle(const QString& style)
{
    // Only the opening tag up to the first '>' is read. With its leading words and quotes gone,
    // FONT-SIZE:12pt;COLOR:#ff0000; splits into two settings and an empty part that matches
    // nothing.
    QString head = style;
    const int gt = head.indexOf(QLatin1Char('>'));
    if (gt >= 0)
        head = head.left(gt);
    head.remove(QLatin1String("<font")).remove(QLatin1String("style=")).remove(QLatin1Char('\''));
    const QStringList parts = head.split(QLatin1Char(';'));

    m_parsing = true;
    for (QString part : parts) {
        if (part.contains(QLatin1String("FONT-SIZE"))) {
            part.remove(QLatin1String("FONT-SIZE")).remove(QLatin1Char(':')).remove(QLatin1String("pt"));
            bool ok = false;
            const int size = part.trimmed().toInt(&ok);
            // A size that is no number or not above 0 leaves the size in use.
            if (ok && size > 0) {
                m_fontSize = size;
                m_sizeBox->setValue(size);
            }
        } else if (part.contains(QLatin1String("BACKGROUND-COLOR"))) {
            // Tested before COLOR, which this key also contains; the other way round the
            // background would be taken for the text colour.
            part.remove(QLatin1String("BACKGROUND-COLOR")).remove(QLatin1Char(':'));
            m_background.setNamedColor(part.trimmed());
            m_backgroundName = backgroundNameOf(m_background);
        } else if (part.contains(QLatin1String("COLOR"))) {
            part.remove(QLatin1String("COLOR")).remove(QLatin1Char(':'));
            m_color.setNamedColor(part.trimmed());
        } else if (part.contains(QLatin1String("FONT-FAMILY"))) {
            part.remove(QLatin1String("FONT-FAMILY")).remove(QLatin1Char(':'));
            m_fontFamily = part.trimmed();
            m_fontBox->setCurrentFont(m_fontFamily.isEmpty() ? QApplication::font() : QFont(m_fontFamily));
        }
    }
    m_parsing = false;
}

void ZHtmlLabelEditor::onCurrentFontChanged(const QFont& font)
{
    m_touched = true;
    // While a style is read back the family named there is kept as written.
    if (!m_parsing)
        m_fontFamily = font.family();
    render();
}

void ZHtmlLabelEditor::onSizeValueChanged(int value)
{
    m_touched = true;
    m_fontSize = value;
    // The field's height follows the font: size 10 gives 22, 16 gives 28 and 17 gives 35.
    const int h = value < 17 ? value + 12 : value + 18;
    m_line->setMinimumHeight(h);
    m_line->setMaximumHeight(h);
    render();
}

QColor ZHtmlLabelEditor::pickColor(const QColor& initial)
{
    QScopedPointer<QColorDialog> dialog(new QColorDialog(this));
    // Opens at the colour in use, so that accepting at once changes nothing.
    dialog->setCurrentColor(initial);
    if (ZDialogProvider::instance()->execDialog(dialog.data()) != QDialog::Accepted)
        return QColor();
    return dialog->currentColor();
}

void ZHtmlLabelEditor::focusLineAtEnd()
{
    m_line->setFocus(Qt::OtherFocusReason);
    m_line->moveCursor(QTextCursor::EndOfLine);
}

void ZHtmlLabelEditor::onBackgroundColorClicked()
{
    m_touched = true;
    // A transparent background shows the white of the line behind it; taken
    // unchanged, it stays transparent.
    const bool shown = m_backgroundName != QLatin1String("transparent") && m_background.isValid();
    const QColor initial = shown ? m_background : QColor(Qt::white);
    const QColor chosen = pickColor(initial);
    if (chosen.isValid() && chosen != initial) {
        m_background = chosen;
        m_backgroundName = backgroundNameOf(chosen);
    }
    if (!m_parsing) {
        render();
        focusLineAtEnd();
    }
}

void ZHtmlLabelEditor::onColorClicked()
{
    m_touched = true;
    const QColor chosen = pickColor(m_color);
    if (chosen.isValid())
        m_color = chosen;
    if (!m_parsing) {
        render();
        focusLineAtEnd();
    }
}

// Refilling the field from code raises its signal as well, so listeners also hear of style
// changes.
void ZHtmlLabelEditor::onTextChanged() { emit textChanged(filled(m_line->keptText())); }

void ZHtmlLabelEditor::selectAll() { m_line->selectAll(); }

void ZHtmlLabelEditor::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    // A name selected for replacing stays selected when the focus arrives.
    if (m_line->textCursor().hasSelection())
        m_line->setFocus(Qt::OtherFocusReason);
    else
        focusLineAtEnd();
}

void ZHtmlLabelEditor::focusOutEvent(QFocusEvent*) {}

void ZHtmlLabelEditor::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // These limits replace the ones from setupUi() at the first resize: a width of 300 lets the
    // font box grow to 230, and from 110 down it is held at 40.
    m_fontBox->setMinimumWidth(40);
    m_fontBox->setMaximumWidth(qMax(40, width() - 70));
}
