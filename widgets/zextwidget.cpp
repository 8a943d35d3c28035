/*
 * Builds a row of icon button, label and menu, and runs its renaming. Rename takes the label out
 * of the layout and puts an editor in its place; a commit swaps them back, copies the text to the
 * label and emits commitEdit with the row's data. Whether the editor is in the layout is what
 * marks a rename in progress.
 */
#include "zextwidget.h"

#include "zdialogprovider.h"
#include "zextlineedit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

ZExtWidget::ZExtWidget(QWidget* parent)
    : QGroupBox(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setAlignment(Qt::AlignLeft);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);

    m_button = new QToolButton(this);
    m_button->setAutoRaise(true);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::RichText);
    m_label->setOpenExternalLinks(true);
    m_layout->addWidget(m_button);
    m_layout->addWidget(m_label);

    m_menu = new QMenu(this);
    m_renameAction = m_menu->addAction(tr("Rename"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    connect(m_button, &QToolButton::clicked, this, &ZExtWidget::onBtnClicked);
    connect(m_renameAction, &QAction::triggered, this, &ZExtWidget::onRenameAction);
}

void ZExtWidget::setText(const QString& text)
{
    m_label->setText(text);
}

void ZExtWidget::setIcon(const QIcon& icon)
{
    m_button->setIcon(icon);
}

void ZExtWidget::setMenu(QAction* action, QVariant data)
{
    m_menu->addSeparator();
    m_menu->addAction(action);
    // One value serves the whole row, so a later call also replaces the data that earlier actions
    // receive.
    m_userData = data;
}

void ZExtWidget::onBtnClicked()
{
    // Done at each opening, so Rename and the added actions alike carry the current data; it
    // overwrites whatever data an action had of its own.
    const QList<QAction*> actions = m_menu->actions();
    for (QAction* action : actions)
        action->setData(m_userData);
    ZDialogProvider::instance()->execMenu(m_menu, m_button->mapToGlobal(QPoint(0, 0)));
}

void ZExtWidget::onRenameAction()
{
    setEditMode();
}

void ZExtWidget::setEditMode()
{
    m_layout->removeWidget(m_label);
    m_label->hide();
    // The editor is kept for later renames, so commitTxt is connected just once.
    if (!m_editor) {
        m_editor = new ZExtLineEdit(this);
        connect(m_editor, &ZExtLineEdit::commitTxt, this, &ZExtWidget::onEditorCommit);
    }
    // QTextEdit guesses the format of the text, so a label with link markup is edited as its
    // visible wording.
    m_editor->setText(m_label->text());
    m_layout->addWidget(m_editor);
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void ZExtWidget::onEditorCommit()
{
    // Hiding the editor takes its focus away, which commits once more.
    if (!m_editor || m_layout->indexOf(m_editor) < 0)
        return;
    // Must come before hide(): the second commit, raised by the lost focus, then finds no editor
    // in the layout and returns. In the other order commitEdit could be emitted twice.
    m_layout->removeWidget(m_editor);
    m_editor->hide();
    m_layout->addWidget(m_label);
    const QString text = m_editor->toPlainText();
    m_label->setText(text);
    m_label->show();
    // Comes last, so a receiver that calls setText is not overwritten by the row.
    emit commitEdit(text, m_userData);
}
