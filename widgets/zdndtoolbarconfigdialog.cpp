/*
 * Keeps the catalogue of tools that can be put on tool bars and shows it in a list.
 * Ui::toolbarConfig builds the widgets, then the constructor puts a toolButtonItemModel behind the
 * list. Tools come in through registerToolButton, and the lookups by name or row go straight to
 * the model, so the dialog holds no second list to keep in step. Both ways of opening the dialog
 * announce it with aboutToShow first.
 */
#include "zdndtoolbarconfigdialog.h"

#include "toolbuttonitemmodel.h"
#include "zdndlistview.h"
#include "zdndtoolbuttonpreview.h"
#include "ziconpreviewdialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>

void Ui::toolbarConfig::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("toolbarConfig"));
    dialog->resize(428, 305);
    dialog->setAcceptDrops(true);
    dialog->setSizeGripEnabled(true);
    dialog->setModal(false);
    gridLayout = new QGridLayout(dialog);
    listView = new ZDNDListView(dialog);
    listView->setObjectName(QStringLiteral("listView"));
    gridLayout->addWidget(listView, 0, 0);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 1, 0);
    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui::toolbarConfig::retranslateUi(QDialog* dialog)
{
    // The form class is no QObject and has no tr of its own, so the text is looked up in the
    // dialog's translation context.
    dialog->setWindowTitle(ZDNDToolbarConfigDialog::tr("Symbolleiste konfigurieren"));
}

ZDNDToolbarConfigDialog::ZDNDToolbarConfigDialog(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Tool);
    m_model = new toolButtonItemModel(this);
    listView->setModel(m_model);
    listView->setDragEnabled(true);
    listView->setIconSize(QSize(22, 22));
    // With a parent given, the preview belongs to that parent and not to this dialog, so it is not
    // destroyed along with the dialog.
    m_iconPreview = new ZIconPreviewDialog(parentWidget() ? parentWidget() : this);
}

bool ZDNDToolbarConfigDialog::registerToolButton(QString name, ZDNDToolButtonPreview* tool)
{
    if (!m_model->addTool(name, tool))
        return false;
    // Counted only after the model has taken the tool; a refused tool keeps its count.
    tool->addRef();
    return true;
}

bool ZDNDToolbarConfigDialog::registerToolButton(ZDNDToolButtonPreview* tool)
{
    // The null test must come first, because the name is read from the tool.
    return tool && registerToolButton(tool->getName(), tool);
}

ZDNDToolButtonPreview* ZDNDToolbarConfigDialog::getTool(QString name) const
{
    return m_model->tool(name);
}

ZDNDToolButtonPreview* ZDNDToolbarConfigDialog::getTool(int row) const
{
    return m_model->tool(row);
}

int ZDNDToolbarConfigDialog::getToolIndex(QString name) const
{
    return m_model->toolRow(name);
}

int ZDNDToolbarConfigDialog::getToolCount() const
{
    return m_model->rowCount();
}

void ZDNDToolbarConfigDialog::setIconNamesPrefix(QString prefix)
{
    m_iconPrefix = prefix;
    m_iconPreview->initialize(prefix);
}

// QWidget::show is not virtual, so the signal is sent only when the call is made through this
// class.
void ZDNDToolbarConfigDialog::show()
{
    emit aboutToShow();
    QDialog::show();
}

int ZDNDToolbarConfigDialog::exec()
{
    // Must come before QDialog::exec, which does not return until the dialog is closed.
    emit aboutToShow();
    return QDialog::exec();
}
