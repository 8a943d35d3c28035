/*
 * Collects a table's size and attribute text and passes them straight to the HTML editor. The
 * editor is the parent, found by a cast in the constructor; with another parent, or none, OK still
 * accepts but inserts nothing. Close leaves the editor untouched.
 */
#include "zhtmltabledialog.h"

#include "tolvarhtmleditor.h"
#include "zdialogtheme.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ZHtmlTableDialog::ZHtmlTableDialog(QWidget* parent)
    : QDialog(parent)
    , m_editor(qobject_cast<TolvarHtmlEditor*>(parent))
{
    m_rows = new QLineEdit(this);
    m_columns = new QLineEdit(this);
    m_style = new QLineEdit(this);
    const int most = TolvarHtmlEditor::MaxTableSide;
    // The validators limit typing, but onOkClicked() reads the fields without asking them, so an
    // empty field still gets through.
    m_rows->setValidator(new QIntValidator(0, most, m_rows));
    m_columns->setValidator(new QIntValidator(0, most, m_columns));
    m_rows->setPlaceholderText(tr("1 to %1").arg(most));
    m_columns->setPlaceholderText(tr("1 to %1").arg(most));
    // Just a hint: a field left blank passes an empty style, not this border.
    m_style->setPlaceholderText(QStringLiteral("border=\"1\""));
    m_okBtn = new QPushButton(tr("OK"), this);
    m_okBtn->setDefault(true);
    m_closeBtn = new QPushButton(tr("Close"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Row Number:"), this), 0, 0);
    grid->addWidget(m_rows, 0, 1);
    grid->addWidget(new QLabel(tr("Column Number:"), this), 1, 0);
    grid->addWidget(m_columns, 1, 1);
    grid->addWidget(new QLabel(tr("Table Style:"), this), 2, 0);
    grid->addWidget(m_style, 2, 1);
    grid->addWidget(m_okBtn, 3, 0);
    grid->addWidget(m_closeBtn, 3, 1);

    setWindowTitle(tr("Insert Table"));
    ZDialogTheme::apply(this, false);

    connect(m_okBtn, &QPushButton::clicked, this, &ZHtmlTableDialog::onOkClicked);
    connect(m_closeBtn, &QPushButton::clicked, this, &ZHtmlTableDialog::onCloseClicked);
}

void ZHtmlTableDialog::onOkClicked()
{
    // Text that is no number, empty included, reads as 0. The limit is applied while the value is
    // still unsigned, so the cast to int cannot overflow: 5000 gives 1000.
    const int rows = static_cast<int>(qMin(m_rows->text().toUInt(), 1000u));
    const int columns = static_cast<int>(qMin(m_columns->text().toUInt(), 1000u));
    if (m_editor)
        m_editor->onInserTable(rows, columns, m_style->text());
    accept();
}

void ZHtmlTableDialog::onCloseClicked()
{
    // Closing a visible QDialog ends in reject(), so a caller of exec() sees a rejected dialog.
    close();
}
