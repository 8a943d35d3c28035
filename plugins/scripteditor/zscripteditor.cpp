/*
 * Builds the tool bar and the text box in iniGui and turns button clicks into requests: the two
 * run buttons emit runScript with text, the load button emits loadScript with a path, and the two
 * insert buttons write into the text box at the cursor. No script is run here, so the owner must
 * connect to both signals. The list of global names links the variable menu to its handler, which
 * looks the chosen row up in it.
 */
#include "zscripteditor.h"

#include "zdialogprovider.h"
#include "zfixedorderlistmodel.h"
#include "zmenuview.h"
#include "zstylesheetdialog.h"
#include "zutils.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// No icon at all where the theme has none.
QToolButton* makeButton(const QString& text, const QString& icon, QWidget* parent)
{
    return ZUtils::textButton(text, QIcon::fromTheme(icon, QIcon()), parent);
}

} // namespace

ZScriptEditor::ZScriptEditor(QWidget* parent)
    : QWidget(parent)
{
    iniGui();
}

void ZScriptEditor::iniGui()
{
    // Filled before the menu's model is made from it below. onVarMenuTriggered indexes this list
    // by menu row, so both must keep the same order.
    m_globalNames << QStringLiteral("tolvarnotestore") << QStringLiteral("tolvarnotegui")
                  << QStringLiteral("tolvarnoteextensions");
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_layout = new QVBoxLayout(this);

    m_runSelectedBtn = makeButton(tr("Run Selected"), QStringLiteral("run"), this);
    m_runBtn = makeButton(tr("Run"), QStringLiteral("run"), this);
    m_loadBtn = makeButton(tr("Load"), QStringLiteral("load"), this);
    m_varBtn = makeButton(tr("Insert Global Var"), QStringLiteral("list-add"), this);
    m_varMenu = new ZMenuView(tr("Insert Global Var"), this);
    m_varMenu->setIcon(QIcon::fromTheme(QStringLiteral("move"), QIcon()));
    m_varMenu->setModel(new ZFixedOrderListModel(m_globalNames, m_varMenu), false);
    m_varBtn->setMenu(m_varMenu);
    m_varBtn->setPopupMode(QToolButton::InstantPopup);
    connect(m_varMenu, qOverload<const QModelIndex&>(&ZMenuView::triggered), this,
            &ZScriptEditor::onVarMenuTriggered);
    m_styleBtn = makeButton(tr("Insert Style"), QStringLiteral("list-add"), this);
    connect(m_styleBtn, &QToolButton::clicked, this, &ZScriptEditor::onInsertStyle);

    m_toolBar = new QToolBar(this);
    m_toolBar->addWidget(m_runSelectedBtn);
    m_toolBar->addWidget(m_runBtn);
    m_toolBar->addWidget(m_loadBtn);
    m_toolBar->addSeparator();
    m_toolBar->addWidget(m_varBtn);
    m_toolBar->addWidget(m_styleBtn);
    m_layout->addWidget(m_toolBar);

    connect(m_runSelectedBtn, &QToolButton::clicked, this, &ZScriptEditor::onRunSelectedBtn);
    connect(m_runBtn, &QToolButton::clicked, this, &ZScriptEditor::onRunBtn);
    connect(m_loadBtn, &QToolButton::clicked, this, &ZScriptEditor::onLoadBtn);

    m_textEdit = new QTextEdit(this);
    // Pasted formatting is dropped, so the box shows just what goes into the script.
    m_textEdit->setAcceptRichText(false);
    m_layout->addWidget(m_textEdit);
    // A new tab takes the focus: typing goes into the script.
    setFocusProxy(m_textEdit);
}

void ZScriptEditor::onRunBtn()
{
    emit runScript(m_textEdit->toPlainText());
}

// Line breaks of a selection come as U+2029, which scripts read as line ends.
void ZScriptEditor::onRunSelectedBtn()
{
    emit runScript(m_textEdit->textCursor().selectedText());
}

// The chosen file is run, not shown.
void ZScriptEditor::onLoadBtn()
{
    const QString path =
        ZDialogProvider::instance()->getOpenFileName(this, tr("Open File..."), QString(), tr("All Files (*)"));
    // A cancelled dialog gives an empty path, and then nothing is emitted.
    if (!path.isEmpty())
        emit loadScript(path);
}

void ZScriptEditor::onInsertStyle()
{
    const QString text = ZStyleSheetDialog::GetStyleText(QString(), this);
    if (!text.isEmpty())
        m_textEdit->insertPlainText(text);
}

void ZScriptEditor::onVarMenuTriggered(const QModelIndex& index)
{
    // An invalid index has row -1 and is dropped by the range check; row 1 inserts
    // "tolvarnotegui". Text selected in the box is replaced.
    if (index.row() >= 0 && index.row() < m_globalNames.size())
        m_textEdit->insertPlainText(m_globalNames.at(index.row()));
}
