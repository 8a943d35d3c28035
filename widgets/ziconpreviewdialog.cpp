/*
 * Shows the files of one folder as icons and remembers the path of the one that is current when
 * the dialog is accepted. initialize() fills the model with one item per file, whose text is the
 * bare file name, and accept() puts the folder in front of that text again. Both joins are plain
 * string concatenation, so "icons/" and "a.png" give "icons/a.png".
 */
#include "ziconpreviewdialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QListView>
#include <QStandardItemModel>
#include <QVBoxLayout>

void Ui::iconPreviewDialog::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("iconPreviewDialog"));
    dialog->setFixedSize(507, 391);
    verticalLayout = new QVBoxLayout(dialog);
    iconPreview = new QListView(dialog);
    iconPreview->setObjectName(QStringLiteral("iconPreview"));
    iconPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    iconPreview->setTabKeyNavigation(true);
    iconPreview->setDropIndicatorShown(false);
    iconPreview->setDragDropMode(QAbstractItemView::NoDragDrop);
    iconPreview->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    iconPreview->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    iconPreview->setWrapping(true);
    iconPreview->setViewMode(QListView::IconMode);
    // Icon mode lets items be dragged about by default; Static keeps them in place.
    iconPreview->setMovement(QListView::Static);
    iconPreview->setSpacing(4);
    iconPreview->setUniformItemSizes(true);
    iconPreview->setWordWrap(true);
    iconPreview->setResizeMode(QListView::Adjust);
    verticalLayout->addWidget(iconPreview);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);
    retranslateUi(dialog);
    // accept() is virtual, so this connection reaches ZIconPreviewDialog::accept(), which stores
    // the selection before the dialog closes.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void Ui::iconPreviewDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(ZIconPreviewDialog::tr("Symbolübersicht"));
}

ZIconPreviewDialog::ZIconPreviewDialog(QWidget* parent)
    : QDialog(parent)
{
    m_ui.setupUi(this);
    m_model = new QStandardItemModel(this);
    m_ui.iconPreview->setModel(m_model);
}

ZIconPreviewDialog::~ZIconPreviewDialog() = default;

void ZIconPreviewDialog::initialize(QString folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    // Clearing also invalidates the current index, so a name from the former folder cannot be
    // joined to the new one.
    m_model->clear();
    m_files = QDir(folder).entryList(QDir::Files, QDir::Unsorted);
    for (const QString& file : qAsConst(m_files))
        m_model->appendRow(new QStandardItem(QIcon(folder + file), file));
}

void ZIconPreviewDialog::accept()
{
    const QModelIndex current = m_ui.iconPreview->currentIndex();
    // Without a current item m_selectedIcon keeps its value from an earlier accept, or stays
    // empty.
    if (current.isValid())
        m_selectedIcon = m_folder + current.data(Qt::DisplayRole).toString();
    QDialog::accept();
}
