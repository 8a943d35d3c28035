#include "ziconeditordialog.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zpicturelist.h"
#include "ztableview.h"
#include "zthumbnaildelegate.h"
#include "zthumbnailgrid.h"
#include "zthumbnailmodel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const int kColumns = 12;
const int kCell = 34;

QStringList iconSuffixes()
{
    return {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
            QStringLiteral(".gif")};
}

// A picture under the application folder is named relative to it.
QString relativeToAppDir(const QString& path)
{
    const QString prefix = ZAppSettings::appDirPath() + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}
}

ZIconEditorDialog::ZIconEditorDialog(QWidget* parent)
    : QDialog(parent)
{
    initGui();
}

ZIconEditorDialog::~ZIconEditorDialog()
{
    delete m_gridDelegate;
}

QString ZIconEditorDialog::OpenGetIconFile(const QStringList& folders, QWidget* parent)
{
    ZIconEditorDialog dialog(parent);
    dialog.setResList(folders);
    ZDialogTheme::apply(&dialog, true);
    if (ZDialogProvider::instance()->execDialog(&dialog) == QDialog::Accepted)
        return dialog.getIconFile();
    return QString();
}

void ZIconEditorDialog::initGui()
{
    setWindowTitle(tr("Select Icon..."));
    ZDialogTheme::apply(this, true);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    m_gridBox = new QGroupBox(this);
    m_gridBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_gridBox->setMinimumHeight(320);
    m_gridBox->setMinimumWidth(460);
    m_gridBoxLayout = new QHBoxLayout(m_gridBox);
    m_mainLayout->addWidget(m_gridBox);

    m_bottomBox = new QGroupBox(this);
    m_bottomBox->setFixedHeight(100);
    m_bottomBoxLayout = new QHBoxLayout(m_bottomBox);
    m_mainLayout->addWidget(m_bottomBox);

    m_gridView = new ZTableView(this);
    m_gridModel = new ZThumbnailModel();
    m_gridModel->setParent(this);
    m_gridModel->setColumnNum(kColumns);
    m_gridDelegate = new ZThumbnailDelegate();
    zSetupThumbnailGrid(m_gridView, m_gridModel, m_gridDelegate, kCell, 90);
    m_gridBoxLayout->addWidget(m_gridView);

    m_previewBox = new QGroupBox(tr("Preview"), m_bottomBox);
    auto* previewLayout = new QGridLayout(m_previewBox);
    m_previewLabel = new QLabel(m_previewBox);
    m_previewLabel->setScaledContents(true);
    m_previewLabel->setFixedSize(48, 48);
    previewLayout->addWidget(m_previewLabel, 0, 0, Qt::AlignCenter);
    m_bottomBoxLayout->addWidget(m_previewBox);

    auto* spacer = new QLabel(m_bottomBox);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    spacer->setMinimumWidth(20);
    m_bottomBoxLayout->addWidget(spacer);

    m_browseBtn = new QPushButton(tr("From Extenal"), m_bottomBox);
    m_okBtn = new QPushButton(tr("OK"), m_bottomBox);
    m_okBtn->setShortcut(QKeySequence::Save);
    m_cancelBtn = new QPushButton(tr("Cancel"), m_bottomBox);
    m_cancelBtn->setShortcut(QKeySequence::Quit);
    m_bottomBoxLayout->addWidget(m_browseBtn);
    m_bottomBoxLayout->addWidget(m_okBtn);
    m_bottomBoxLayout->addWidget(m_cancelBtn);

    connect(m_gridView, &QAbstractItemView::clicked, this, &ZIconEditorDialog::onIconPressed);
    connect(m_gridView, &ZTableView::onMouseDoubleClicked, this,
            &ZIconEditorDialog::onIconDoubleClicked);
    connect(m_browseBtn, &QPushButton::clicked, this, &ZIconEditorDialog::onBrowseClicked);
    connect(m_okBtn, &QPushButton::clicked, this, &ZIconEditorDialog::onOkClicked);
    connect(m_cancelBtn, &QPushButton::clicked, this, &ZIconEditorDialog::onCloseClicked);
}

QStringList ZIconEditorDialog::listAllResource(const QString& path)
{
    QStringList pictures;
    const QFileInfo entry(path);
    if (entry.isDir())
        pictures = zListPictures(path, iconSuffixes());
    else if (entry.isFile() && zHasPictureSuffix(entry.fileName(), iconSuffixes()))
        pictures.append(entry.absoluteFilePath());
    for (QString& picture : pictures)
        picture = relativeToAppDir(picture);
    return pictures;
}

void ZIconEditorDialog::setResList(const QStringList& folders)
{
    QStringList pictures;
    for (const QString& folder : folders)
        pictures += listAllResource(folder);
    m_gridModel->setIconList(pictures);
    zRefreshThumbnailGrid(m_gridView, m_gridModel, kCell);
}

void ZIconEditorDialog::showChoice(const QString& path)
{
    m_iconFile = path;
    m_previewLabel->setPixmap(QPixmap::fromImage(QImage(zPictureFile(path))));
}

void ZIconEditorDialog::onIconPressed(const QModelIndex& index)
{
    showChoice(m_gridModel->data(index, Qt::UserRole).toString());
}

void ZIconEditorDialog::onIconDoubleClicked(QMouseEvent*)
{
    const QModelIndex current = m_gridView->selectionModel()
        ? m_gridView->selectionModel()->currentIndex()
        : QModelIndex();
    showChoice(m_gridModel->data(current, Qt::UserRole).toString());
    emit saveEvent(m_iconFile);
    accept();
}

void ZIconEditorDialog::onBrowseClicked()
{
    QString file = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Open File..."), QString(), tr("Image-Files (*.png *.jpg);;All Files (*)"));
    if (file.isEmpty())
        return;
    file.remove(QLatin1Char('"'));
    showChoice(file);
}

void ZIconEditorDialog::onOkClicked()
{
    emit saveEvent(m_iconFile);
    accept();
}

void ZIconEditorDialog::onCloseClicked()
{
    reject();
}

void ZIconEditorDialog::getFocus()
{
    setFocus(Qt::OtherFocusReason);
    raise();
    m_okBtn->setFocus(Qt::MouseFocusReason);
}

void ZIconEditorDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        setVisible(false);
}

void ZIconEditorDialog::enterEvent(QEvent*)
{
    getFocus();
}

void ZIconEditorDialog::leaveEvent(QEvent*)
{
}
