/*
 * Runs a dialog that edits a style sheet next to a live sample of its effect. The editor's
 * styleSheetChanged signal drives the preview, so typed text, picker inserts and setText all reach
 * the sample label by the same path. The editor holds the only copy of the text: text(), the
 * preview and saveEvent each read it from there.
 */
#include "zstylesheetdialog.h"

#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zstylesheeteditor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZStyleSheetDialog::ZStyleSheetDialog(QWidget* parent)
    : QDialog(parent)
{
    initGui();
}

QString ZStyleSheetDialog::GetStyleText(const QString& text, QWidget* parent)
{
    // The dialog lives on the stack and closing only hides it, so the editor can still be read
    // after execDialog returns. The text has to be set before that call, which runs the dialog.
    ZStyleSheetDialog dialog(parent);
    dialog.setText(text);
    if (ZDialogProvider::instance()->execDialog(&dialog) == QDialog::Accepted)
        return dialog.text();
    return text;
}

void ZStyleSheetDialog::initGui()
{
    setWindowTitle(tr("StyleSheet Editor"));
    setMinimumHeight(320);
    setMinimumWidth(480);

    m_mainLayout = new QVBoxLayout(this);
    // A small margin keeps the group titles off the window's edge.
    m_mainLayout->setContentsMargins(6, 6, 6, 6);
    m_mainLayout->setSpacing(6);

    m_previewBox = new QGroupBox(tr("Preview"), this);
    m_previewBoxLayout = new QHBoxLayout(m_previewBox);
    m_previewLabel = new QLabel(tr("Sample Text"), m_previewBox);
    m_previewLabel->setTextFormat(Qt::RichText);
    m_previewBoxLayout->addWidget(m_previewLabel);
    m_mainLayout->addWidget(m_previewBox);

    m_editorBox = new QGroupBox(tr("StyleSheet Editor"), this);
    // Expanding gives the editor the extra height when the window grows; the preview and button
    // boxes keep their default policy.
    m_editorBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_editorBoxLayout = new QVBoxLayout(m_editorBox);
    m_editor = new ZStyleSheetEditor(m_editorBox, ZStyleSheetEditor::ResourceMode);
    m_editorBoxLayout->addWidget(m_editor);
    m_mainLayout->addWidget(m_editorBox);
    connect(m_editor, &ZStyleSheetEditor::styleSheetChanged, this,
            &ZStyleSheetDialog::onStyleSheetChanged);

    // These buttons belong to the dialog. The editor's own button box is not placed here, so its
    // styleSheetStr signal plays no part in this dialog.
    m_buttonBox = new QGroupBox(this);
    m_buttonBoxLayout = new QHBoxLayout(m_buttonBox);
    auto* spacer = new QLabel(m_buttonBox);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    spacer->setMinimumWidth(20);
    m_buttonBoxLayout->addWidget(spacer);
    m_okBtn = new QPushButton(tr("OK"), m_buttonBox);
    // The platform's standard Save keys press OK and its Quit keys press Cancel; a platform that
    // defines no keys for one of them leaves that button without a shortcut.
    m_okBtn->setShortcut(QKeySequence::Save);
    m_cancelBtn = new QPushButton(tr("Cancel"), m_buttonBox);
    m_cancelBtn->setShortcut(QKeySequence::Quit);
    m_buttonBoxLayout->addWidget(m_okBtn);
    m_buttonBoxLayout->addWidget(m_cancelBtn);
    m_mainLayout->addWidget(m_buttonBox);
    connect(m_okBtn, &QPushButton::clicked, this, &ZStyleSheetDialog::onOkClicked);
    connect(m_cancelBtn, &QPushButton::clicked, this, &ZStyleSheetDialog::onCloseClicked);

    ZDialogTheme::apply(this, true);
}

QString ZStyleSheetDialog::text() const
{
    return m_editor->text();
}

void ZStyleSheetDialog::setText(const QString& text)
{
    // The label comes first because setting the editor's text triggers onStyleSheetChanged, which
    // replaces this sheet with the wrapped form. In the reverse order the unwrapped text would
    // stay on the label.
    m_previewLabel->setStyleSheet(text);
    m_editor->setText(text);
}

void ZStyleSheetDialog::onStyleSheetChanged()
{
    // The text is taken as bare declarations and gets its selector here: "color: red;" becomes
    // "QLabel{color: red;}".
    m_previewLabel->setStyleSheet(QStringLiteral("QLabel{%1}").arg(m_editor->text()));
}

void ZStyleSheetDialog::onOkClicked()
{
    // Receivers get the text while the dialog is still open, before execDialog returns. Cancel
    // emits nothing.
    emit saveEvent(m_editor->text());
    accept();
}

void ZStyleSheetDialog::onCloseClicked()
{
    reject();
}
