#include "ziconeditor.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zpicturelist.h"
#include "ztableview.h"
#include "zthumbnaildelegate.h"
#include "zthumbnailgrid.h"
#include "zthumbnailmodel.h"

#include <QFrame>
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
}

ZIconEditor::ZIconEditor(QWidget* parent)
    : QDockWidget(parent)
{
    initGui();
}

ZIconEditor::~ZIconEditor()
{
    delete m_gridDelegate;
}

void ZIconEditor::initGui()
{
    setFeatures(QDockWidget::DockWidgetFloatable);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setAllowedAreas(Qt::NoDockWidgetArea);
    ZDialogTheme::apply(this, true);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Plain);
    frame->setLineWidth(2);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(5);

    auto* gridBox = new QGroupBox(frame);
    gridBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridBox->setMinimumSize(460, 320);
    auto* gridLayout = new QHBoxLayout(gridBox);
    layout->addWidget(gridBox);

    auto* bottomBox = new QGroupBox(frame);
    bottomBox->setFixedHeight(100);
    auto* bottomLayout = new QHBoxLayout(bottomBox);
    layout->addWidget(bottomBox);

    m_gridView = new ZTableView(this);
    m_gridModel = new ZThumbnailModel(this);
    m_gridModel->setColumnNum(kColumns);
    const QString appDir = ZAppSettings::appDirPath();
    QStringList items = {QStringLiteral(":/tags.png"), QStringLiteral(":/category.png")};
    items += listAllResource(QStringLiteral(":/custom/"), QString());
    items += listAllResource(appDir + QStringLiteral("/CustomIcons/"), appDir + QLatin1Char('/'));
    m_gridModel->setIconList(items);
    m_gridDelegate = new ZThumbnailDelegate();
    zSetupThumbnailGrid(m_gridView, m_gridModel, m_gridDelegate, kCell, 90);
    gridLayout->addWidget(m_gridView);

    m_previewBox = new QGroupBox(tr("Preview"), bottomBox);
    auto* previewLayout = new QGridLayout(m_previewBox);
    m_previewLabel = new QLabel(m_previewBox);
    m_previewLabel->setScaledContents(true);
    m_previewLabel->setFixedSize(48, 48);
    previewLayout->addWidget(m_previewLabel, 0, 0, Qt::AlignCenter);
    bottomLayout->addWidget(m_previewBox);

    auto* spacer = new QLabel(bottomBox);
    spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    spacer->setMinimumWidth(20);
    bottomLayout->addWidget(spacer);

    m_browseBtn = new QPushButton(tr("From Extenal"), bottomBox);
    m_okBtn = new QPushButton(tr("OK"), bottomBox);
    m_okBtn->setShortcut(QKeySequence::Save);
    m_cancelBtn = new QPushButton(tr("Cancel"), bottomBox);
    m_cancelBtn->setShortcut(QKeySequence::Quit);
    bottomLayout->addWidget(m_browseBtn);
    bottomLayout->addWidget(m_okBtn);
    bottomLayout->addWidget(m_cancelBtn);

    setWidget(frame);

    connect(m_gridView, &QAbstractItemView::clicked, this, &ZIconEditor::onIconPressed);
    connect(m_gridView, &ZTableView::onMouseDoubleClicked, this, &ZIconEditor::onIconDoubleClicked);
    connect(m_browseBtn, &QPushButton::clicked, this, &ZIconEditor::onBrowseClicked);
    connect(m_okBtn, &QPushButton::clicked, this, &ZIconEditor::onOkClicked);
    connect(m_cancelBtn, &QPushButton::clicked, this, &ZIconEditor::onCloseClicked);
}

QStringList ZIconEditor::listAllResource(const QString& path, const QString& prefix)
{
    QStringList pictures = zListPictures(
        path, {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
               QStringLiteral(".gif")});
    if (!prefix.isEmpty()) {
        for (QString& picture : pictures)
            picture.remove(prefix);
    }
    return pictures;
}

void ZIconEditor::showChoice(const QString& path)
{
    m_iconFile = path;
    m_previewLabel->setPixmap(QPixmap::fromImage(QImage(zPictureFile(path))));
}

void ZIconEditor::onIconPressed(const QModelIndex& index)
{
    showChoice(m_gridModel->data(index, Qt::UserRole).toString());
}

void ZIconEditor::onIconDoubleClicked(QMouseEvent*)
{
    const QModelIndex current = m_gridView->selectionModel()
        ? m_gridView->selectionModel()->currentIndex()
        : QModelIndex();
    showChoice(m_gridModel->data(current, Qt::UserRole).toString());
    emit saveEvent(m_iconFile);
}

void ZIconEditor::onBrowseClicked()
{
    QString file = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Open File..."), QString(), tr("Image-Files (*.png *.jpg);;All Files (*)"));
    if (file.isEmpty())
        return;
    file.remove(QLatin1Char('"'));
    showChoice(file);
}

void ZIconEditor::onOkClicked()
{
    emit saveEvent(m_iconFile);
}

void ZIconEditor::onCloseClicked()
{
    hide();
}

void ZIconEditor::getFocus()
{
    setFocus(Qt::OtherFocusReason);
    raise();
    m_okBtn->setFocus(Qt::MouseFocusReason);
}

void ZIconEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
}

void ZIconEditor::enterEvent(QEvent*)
{
    getFocus();
}

void ZIconEditor::leaveEvent(QEvent*)
{
}
