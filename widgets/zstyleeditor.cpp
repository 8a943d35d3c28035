/*
 * Lets the user set a note's title, title style and background, and keeps the styles as style
 * sheet text. Two thumbnail tables offer colours and pictures, with the colour name or file path
 * read under Qt::UserRole; a table pick or a custom dialog ends in setColor or setImage. Both
 * overwrite viewStyle, so a note has either a colour or a picture, whichever was chosen last.
 * Apply, Close, Escape and a double click hide the dialog without destroying it, so the title
 * field and both style strings keep their values.
 */
#include "zstyleeditor.h"

#include "zappsettings.h"
#include "zcolordelegate.h"
#include "zcolordialog.h"
#include "zcolorlist.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zpicturelist.h"
#include "zstylesheetdialog.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const int kColorColumns = 15;
// Cell side in pixels. The colour table's fixed height is the row count times this plus its frame:
// ten rows take 340 pixels and two frame widths, and 80 is the least it gets.
const int kColorCell = 34;
const int kImageColumns = 10;
const int kImageCell = 52;
}

ZStyleEditor::ZStyleEditor(QWidget* parent)
    : QDialog(parent)
{
    initGui();
}

ZStyleEditor::~ZStyleEditor()
{
    // The delegates are made without a parent and a view does not own its delegate, so they are
    // deleted here. The models are children of the dialog and go with it.
    delete m_colorDelegate;
    delete m_imageDelegate;
}

void ZStyleEditor::initGui()
{
    setWindowTitle(tr("Set Note Style"));
    setMinimumSize(580, 450);

    m_mainLayout = new QVBoxLayout(this);

    auto* titleBox = new QGroupBox(tr("Note Title"), this);
    auto* titleLayout = new QHBoxLayout(titleBox);
    titleEdit = new QLineEdit(titleBox);
    titleEdit->setPlaceholderText(tr("Input Title Here"));
    m_titleStyleBtn = new QToolButton(titleBox);
    m_titleStyleBtn->setAutoRaise(true);
    m_titleStyleBtn->setText(tr("Set Title Style"));
    titleLayout->addWidget(titleEdit);
    titleLayout->addWidget(m_titleStyleBtn);
    connect(m_titleStyleBtn, &QToolButton::clicked, this, &ZStyleEditor::onTitleStyleClicked);
    m_mainLayout->addWidget(titleBox);

    m_backgroundBox = new QGroupBox(tr("Note Backgroud"), this);
    auto* grid = new QGridLayout(m_backgroundBox);
    // The stretch of 1 gives spare height to the background box; the title box and the buttons
    // take none of it.
    m_mainLayout->addWidget(m_backgroundBox, 1);

    grid->addWidget(new QLabel(tr("Note Backgroud Color"), m_backgroundBox), 0, 0);
    m_colorSample = new QLabel(tr("Sample"), m_backgroundBox);
    // Fixed to rich text because setColor writes HTML into this label.
    m_colorSample->setTextFormat(Qt::RichText);
    grid->addWidget(m_colorSample, 0, 1);
    m_colorBtn = new QPushButton(tr("Custom"), m_backgroundBox);
    m_colorBtn->setToolTip(tr("Custom BackGround Color"));
    grid->addWidget(m_colorBtn, 0, 2);
    connect(m_colorBtn, &QPushButton::clicked, this, &ZStyleEditor::onColorBtn);

    m_colorTable = new ZTableView(m_backgroundBox);
    m_colorModel = new ZThumbnailModel(this);
    QStringList colours;
    for (int i = 0; i < gColorListSize; ++i)
        colours.append(gColorList[i]);
    m_colorModel->setIconList(colours);
    m_colorModel->setColumnNum(kColorColumns);
    m_colorDelegate = new ZColorDelegate();
    zSetupThumbnailGrid(m_colorTable, m_colorModel, m_colorDelegate, kColorCell, 80);
    // All 136 swatches stay in sight; the picture table takes the rest.
    m_colorTable->setFixedHeight(qMax(80, m_colorModel->rowCount() * kColorCell
                                              + 2 * m_colorTable->frameWidth()));
    grid->addWidget(m_colorTable, 1, 0, 1, 3);
    connect(m_colorTable, &ZTableView::onTableCurChanged, this,
            &ZStyleEditor::onColorTableCurChanged);
    connect(m_colorTable, &ZTableView::onMouseDoubleClicked, this,
            &ZStyleEditor::onColorTableDoubleClicked);

    grid->addWidget(new QLabel(tr("Note Backgroud Image"), m_backgroundBox), 2, 0);
    m_imageSample = new QLabel(QStringLiteral("    "), m_backgroundBox);
    m_imageSample->setTextFormat(Qt::RichText);
    grid->addWidget(m_imageSample, 2, 1);
    m_imageBtn = new QPushButton(tr("Custom"), m_backgroundBox);
    m_imageBtn->setToolTip(tr("Custom BackGround Image"));
    grid->addWidget(m_imageBtn, 2, 2);
    connect(m_imageBtn, &QPushButton::clicked, this, &ZStyleEditor::onImageBtn);

    m_imageTable = new ZTableView(m_backgroundBox);
    m_imageModel = new ZThumbnailModel(this);
    // Resource pictures come first, then those in the thumbnail folder on disk. A missing folder
    // adds nothing, so the list may hold the resource pictures alone.
    QStringList pictures = listAllResource2(QStringLiteral(":/background/"))
        + listAllResource2(ZAppSettings::folderPath(ZAppSettings::Backgrounds) + QStringLiteral("/thumbnail/"));
    m_imageModel->setIconList(pictures);
    m_imageModel->setColumnNum(kImageColumns);
    m_imageDelegate = new ZThumbnailDelegate();
    m_imageDelegate->iconSize = 48;
    zSetupThumbnailGrid(m_imageTable, m_imageModel, m_imageDelegate, kImageCell, 90);
    m_imageTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Spans grid rows 3 to 5 and all three columns. Its height is not fixed, unlike the colour
    // table's, so it takes up the change when the dialog is resized.
    grid->addWidget(m_imageTable, 3, 0, 3, 3);
    connect(m_imageTable, &ZTableView::onTableCurChanged, this,
            &ZStyleEditor::onImgTableCurChanged);
    connect(m_imageTable, &ZTableView::onMouseDoubleClicked, this,
            &ZStyleEditor::onImageTableDoubleClicked);
    // Only the sample column stretches, which keeps the Custom buttons at the right edge.
    grid->setColumnStretch(1, 1);

    m_buttonFrame = new QFrame(this);
    m_buttonFrame->setMaximumHeight(36);
    m_buttonLayout = new QHBoxLayout(m_buttonFrame);
    m_buttonLayout->setAlignment(Qt::AlignRight);
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(6);
    m_applyBtn = new QPushButton(tr("Apply"), m_buttonFrame);
    m_applyBtn->setShortcut(QKeySequence::Save);
    m_closeBtn = new QPushButton(tr("Close"), m_buttonFrame);
    m_closeBtn->setShortcut(QKeySequence::Quit);
    m_buttonLayout->addWidget(m_applyBtn);
    m_buttonLayout->addWidget(m_closeBtn);
    m_mainLayout->addWidget(m_buttonFrame);
    connect(m_applyBtn, &QPushButton::clicked, this, &ZStyleEditor::onOkClicked);
    connect(m_closeBtn, &QPushButton::clicked, this, &ZStyleEditor::onCloseClicked);

    // Applied once the child widgets exist; initStyle applies it again after it has changed the
    // title field's sheet.
    ZDialogTheme::apply(this, true);
}

// Loads a note's values into the dialog. The two style strings stay as given until the user picks
// something, so closing without a pick leaves them unchanged.
void ZStyleEditor::initStyle(const QString& title, const QString& titleStyleText,
                             const QString& viewStyleText)
{
    titleEdit->setText(title);
    titleEdit->setStyleSheet(titleStyleText);
    titleStyle = titleStyleText;
    viewStyle = viewStyleText;
    ZDialogTheme::apply(this, true);
}

// The suffixes are compared with case, so a file named sky.PNG is not listed.
QStringList ZStyleEditor::listAllResource2(const QString& folder)
{
    return zListPictures(folder, {QStringLiteral(".png"), QStringLiteral(".jpg"),
                                  QStringLiteral(".jpeg")});
}

QString ZStyleEditor::currentText(ZTableView* table) const
{
    // A view has no selection model until it has been given a model.
    if (!table->selectionModel())
        return QString();
    const QModelIndex current = table->selectionModel()->currentIndex();
    return table->model()->data(current, Qt::UserRole).toString();
}

// Replaces the whole background style, a picture included. For azure, viewStyle becomes
// "background-color : azure;", and the space before the colon is accepted by the pattern in
// ZReadableText::groundOf.
void ZStyleEditor::setColor(const QString& colour, bool showSample)
{
    // The double click passes false, since the dialog is hidden straight afterwards and the sample
    // would not be seen.
    if (showSample) {
        m_colorSample->setText(
            QStringLiteral("<font style='FONT-SIZE:12pt;BACKGROUND-COLOR:%1;'>%2</font>")
                .arg(colour, tr("Sample")));
    }
    viewStyle = QStringLiteral("background-color : ") + colour + QLatin1Char(';');
}

// Replaces the whole background style with a picture. listed tells a picture from the table from a
// file the user opened; only the first may have its folder swapped for a placeholder.
void ZStyleEditor::setImage(const QString& path, bool listed)
{
    QString stored = path;
    const QString backgrounds = ZAppSettings::folderPath(ZAppSettings::Backgrounds);
    if (listed && stored.startsWith(backgrounds)) {
        // The style then does not depend on where the backgrounds folder lies, and it drops the
        // thumbnail folder: with backgrounds in /data/bg, /data/bg/thumbnail/sky.png is stored as
        // tolvarnote_backgroundpath/sky.png. Resource pictures outside that folder keep their
        // path.
        stored.replace(backgrounds + QStringLiteral("/thumbnail"),
                       QStringLiteral("tolvarnote_backgroundpath"));
    }
    viewStyle = QStringLiteral("background-image: url(%1);").arg(stored);
    // The sample needs the real path, as the placeholder in stored is no file that the label could
    // load. Escaping keeps a quote or an ampersand in a file name from breaking the tag.
    m_imageSample->setText(QStringLiteral("<img src=\"%1\" width=\"24\" height=\"24\" />")
                               .arg(path.toHtmlEscaped()));
}

void ZStyleEditor::onTitleStyleClicked()
{
    // The present style goes in as the starting point, and the returned text replaces it and shows
    // on the title field at once.
    titleStyle = ZStyleSheetDialog::GetStyleText(titleStyle, this);
    titleEdit->setStyleSheet(titleStyle);
}

void ZStyleEditor::onColorTableCurChanged(const QModelIndex& current, const QModelIndex&)
{
    const QString colour = m_colorModel->data(current, Qt::UserRole).toString();
    // A cell without a colour name leaves the chosen background alone.
    if (colour.isEmpty())
        return;
    setColor(colour, true);
    m_colorTable->viewport()->update();
}

void ZStyleEditor::onColorTableDoubleClicked(QMouseEvent*)
{
    // Works from the table's current cell and not from the mouse position, so the event is not
    // needed.
    const QString colour = currentText(m_colorTable);
    if (colour.isEmpty())
        return;
    setColor(colour, false);
    setVisible(false);
}

void ZStyleEditor::onColorBtn()
{
    const QColor colour = ZColorDialog::getColor(QColor(255, 255, 255, 255), this, QString(),
                                                 QColorDialog::ShowAlphaChannel);
    // An invalid colour means none was chosen, and the earlier background stays.
    if (colour.isValid())
        setColor(colour.name(), true);
}

void ZStyleEditor::onImgTableCurChanged(const QModelIndex& current, const QModelIndex&)
{
    const QString path = m_imageModel->data(current, Qt::UserRole).toString();
    if (path.isEmpty())
        return;
    // True marks a path from the table, so a thumbnail on disk is stored with the placeholder.
    setImage(path, true);
    m_imageTable->viewport()->update();
}

void ZStyleEditor::onImageTableDoubleClicked(QMouseEvent*)
{
    const QString path = currentText(m_imageTable);
    if (path.isEmpty())
        return;
    setImage(path, true);
    setVisible(false);
}

void ZStyleEditor::onImageBtn()
{
    // The dialog is asked for through the provider's instance and not opened directly, so what
    // answers here depends on the provider.
    const QString file = ZDialogProvider::instance()->getOpenFileName(
        this, tr("Open File..."), QString(), tr("Image-Files (*.png *.jpg);;All Files (*)"));
    // An empty name leaves the background as it was. False keeps the path exactly as chosen, even
    // for a file inside the backgrounds folder.
    if (!file.isEmpty())
        setImage(file, false);
}

void ZStyleEditor::onOkClicked()
{
    // There is nothing left to collect here: each pick has already written titleStyle or
    // viewStyle. Hiding a QDialog also ends a running exec().
    setVisible(false);
}

void ZStyleEditor::onCloseClicked()
{
    setVisible(false);
}

// Takes the keyboard focus and lifts the dialog above overlapping windows.
void ZStyleEditor::getFocus()
{
    setFocus(Qt::OtherFocusReason);
    raise();
}

// Escape hides the dialog without going through reject(). Other keys that arrive here stop,
// because the base class is not called; QDialog's own handling, such as Enter pressing the default
// button, does not take place.
void ZStyleEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        setVisible(false);
}

// The dialog comes to the front as soon as the pointer moves onto it, without a click.
void ZStyleEditor::enterEvent(QEvent*)
{
    getFocus();
}

// Deliberately empty body: when the pointer leaves, the focus and the stacking set by enterEvent
// stay as they are.
void ZStyleEditor::leaveEvent(QEvent*)
{
}
