/*
 * Lays out a thumbnail grid above a preview and three buttons, and turns a grid cell or a browsed
 * file into one chosen path. build() has to run first, because the other methods use the widgets
 * and the model it creates. setItems() fills the grid; a cell's path, read from the model under
 * Qt::UserRole, and a browsed path both end in showChoice(), which stores the path in iconFile and
 * updates the preview.
 */
#include "ziconpickerparts.h"

#include "zdialogprovider.h"
#include "zpicturelist.h"
#include "ztableview.h"
#include "zthumbnaildelegate.h"
#include "zthumbnailgrid.h"
#include "zthumbnailmodel.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

namespace {
const int kColumns = 12;
const int kCell = 34;

QString tr(const char* text)
{
    return QCoreApplication::translate("ZIconEditorDialog", text);
}
}

ZIconPickerParts::~ZIconPickerParts()
{
    // The delegate is created without a parent, so it is released here, while the boxes, the view
    // and the model are children of the owner's tree.
    delete m_delegate;
}

void ZIconPickerParts::build(QWidget* owner, QBoxLayout* layout)
{
    gridBox = new QGroupBox(owner);
    gridBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridBox->setMinimumSize(460, 320);
    auto* gridLayout = new QHBoxLayout(gridBox);
    layout->addWidget(gridBox);

    bottomBox = new QGroupBox(owner);
    bottomBox->setFixedHeight(100);
    auto* bottomLayout = new QHBoxLayout(bottomBox);
    layout->addWidget(bottomBox);

    gridView = new ZTableView(owner);
    gridModel = new ZThumbnailModel(owner);
    gridModel->setColumnNum(kColumns);
    m_delegate = new ZThumbnailDelegate();
    zSetupThumbnailGrid(gridView, gridModel, m_delegate, kCell, 90);
    gridLayout->addWidget(gridView);

    previewBox = new QGroupBox(tr("Preview"), bottomBox);
    auto* previewLayout = new QGridLayout(previewBox);
    previewLabel = new QLabel(previewBox);
    // Stretches a picture to the whole 48 by 48 label without keeping its proportions: one of 96
    // by 48 is squeezed to half its width.
    previewLabel->setScaledContents(true);
    previewLabel->setFixedSize(48, 48);
    previewLayout->addWidget(previewLabel, 0, 0, Qt::AlignCenter);
    bottomLayout->addWidget(previewBox);

    auto* spacer = new QLabel(bottomBox);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    spacer->setMinimumWidth(20);
    bottomLayout->addWidget(spacer);

    browseButton = new QPushButton(tr("From Extenal"), bottomBox);
    okButton = new QPushButton(tr("OK"), bottomBox);
    okButton->setShortcut(QKeySequence::Save);
    cancelButton = new QPushButton(tr("Cancel"), bottomBox);
    cancelButton->setShortcut(QKeySequence::Quit);
    bottomLayout->addWidget(browseButton);
    bottomLayout->addWidget(okButton);
    bottomLayout->addWidget(cancelButton);
}

void ZIconPickerParts::setItems(QStringList& items)
{
    gridModel->setIconList(items);
    zRefreshThumbnailGrid(gridView, gridModel, kCell);
}

void ZIconPickerParts::showChoice(const QString& path)
{
    iconFile = path;
    // An image that cannot be loaded gives a null pixmap, which empties the preview, while
    // iconFile still holds the path.
    previewLabel->setPixmap(QPixmap::fromImage(QImage(zPictureFile(path))));
}

void ZIconPickerParts::chooseCell(const QModelIndex& index)
{
    showChoice(gridModel->data(index, Qt::UserRole).toString());
}

void ZIconPickerParts::chooseCurrentCell()
{
    chooseCell(gridView->selectionModel() ? gridView->selectionModel()->currentIndex()
                                          : QModelIndex());
}

bool ZIconPickerParts::browse(QWidget* parent)
{
    QString file = ZDialogProvider::instance()->getOpenFileName(
        parent, tr("Open File..."), QString(), tr("Image-Files (*.png *.jpg);;All Files (*)"));
    // Cancelling leaves the earlier choice and its preview as they are.
    if (file.isEmpty())
        return false;
    file.remove(QLatin1Char('"'));
    showChoice(file);
    return true;
}
