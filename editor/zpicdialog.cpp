/*
 * Builds the picture dialog and turns the user's choice into the string the editor reads from
 * `result`. Both browse slots pass the chosen file through takePicture(), put its path or note URL
 * into the line edit and ask for a preview. onOK() reads only that line edit, so a typed path and
 * a browsed one go the same way. The text is then handed back as it stands or, for an import,
 * replaced by the name of the entry copied into the archive.
 */
#include "zpicdialog.h"

#include "zdialogprovider.h"
#include "zinsertdialoglayout.h"
#include "zlog.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zpictureentryname.h"
#include "zzipengine.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

ZPicDialog::ZPicDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Insert Picture"));
    QVBoxLayout* top = ZInsertDialogLayout::top(this);
    auto* setting = new QGroupBox(tr("Picture Setting"), this);
    auto* grid = new QGridLayout(setting);
    grid->setAlignment(Qt::AlignTop);
    m_pathEdit = new QLineEdit(setting);
    m_browseAttach = new QToolButton(setting);
    m_browseAttach->setText(tr("Browse Attach"));
    m_browseLocal = new QToolButton(setting);
    m_browseLocal->setText(tr("Browse Local"));
    m_linkChoice = new QRadioButton(tr("Just Link to"), setting);
    m_importChoice = new QRadioButton(tr("Import as Attach"), setting);
    grid->addWidget(m_pathEdit, 0, 0);
    grid->addWidget(m_browseAttach, 0, 1);
    grid->addWidget(m_browseLocal, 0, 2);
    grid->addWidget(m_linkChoice, 1, 0);
    grid->addWidget(m_importChoice, 2, 0);
    top->addWidget(setting);

    m_preview = new QLabel(this);
    m_preview->setMinimumSize(120, 90);
    m_preview->setAlignment(Qt::AlignCenter);
    ZInsertDialogLayout::group(this, tr("Preview"), true)->addWidget(m_preview);
    // Room below the buttons, which would otherwise touch the window's edge.
    ZInsertDialogLayout::buttons(this, 15, QMargins(0, 8, 0, 8));

    connect(m_browseAttach, &QToolButton::clicked, this, &ZPicDialog::onBrowseAttach);
    connect(m_browseLocal, &QToolButton::clicked, this, &ZPicDialog::onBrowseLocal);
    // Both radio buttons share one parent and so exclude each other; this call alone settles the
    // starting state, link and not import.
    m_linkChoice->setChecked(true);
}

QString ZPicDialog::fileFilter()
{
    return tr("Common Graphics (*.png *.jpg *.jpeg *.gif);;") + tr("Portable Network Graphics (PNG) (*.png);;")
           + tr("JPEG (*.jpg *.jpeg);;") + tr("Graphics Interchange Format (*.gif);;") + tr("All Files (*)");
}

// The attachments folder of the note's store; without a note, that of the
// current store, against which attachment URLs are resolved.
QString ZPicDialog::attachmentsFolder() const
{
    ZNoteStore* store = note ? note->getStore() : ZNoteSession::getInstance()->getCurrStore();
    // An empty folder makes onBrowseAttach() use the plain path instead of an attachment URL.
    if (!store)
        return QString();
    return store->getStoreRootPath() + QStringLiteral("/attachments/");
}

QString ZPicDialog::pictureRefusal(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // A pipe or a device would be read for ever.
    if (!info.isFile())
        return tr("%1 is not a picture: it is no regular file.").arg(name);
    // A file of exactly 64 MB still passes. The shift by 20 bits turns 67108864 bytes into the 64
    // that fills both %2 places.
    if (info.size() > kMaxPictureBytes)
        return tr("%1 is larger than %2 MB: pictures up to %2 MB are inserted.").arg(name).arg(kMaxPictureBytes >> 20);
    // Judged by what the file holds, whatever its name says.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // canRead() is only a quick test of the data. A damaged picture can pass it and still fail to
    // decode, which is why showPreview() checks for a null image.
    if (!reader.canRead())
        return tr("%1 is not a picture: its content is in no picture format this program reads.").arg(name);
    return QString();
}

bool ZPicDialog::takePicture(const QString& path)
{
    const QString why = pictureRefusal(path);
    if (why.isEmpty())
        return true;
    ZLOG_WARN() << "picture refused:" << path << why;
    ZDialogProvider::instance()->warning(this, tr("Insert Picture"), why, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

void ZPicDialog::onBrowseAttach()
{
    // The folder ends in a slash, so the prefix test below does not match a sibling such as
    // attachments2. mid() then keeps what follows the folder: with /s/attachments/ as the folder,
    // /s/attachments/a/b.png becomes /attachments/a/b.png behind the note host.
    const QString folder = attachmentsFolder();
    const QString path =
        ZDialogProvider::instance()->getOpenFileName(this, tr("Open image..."), folder, fileFilter());
    // A cancelled file dialog gives an empty path and leaves the line edit and preview as they
    // were. takePicture() comes last because it shows a warning, which is wanted only for a file
    // that was really chosen.
    if (path.isEmpty() || !QFileInfo::exists(path) || !takePicture(path))
        return;
    // Only a file inside the attachments folder has an attachment URL; any
    // other file is taken as it lies.
    if (!folder.isEmpty() && path.startsWith(folder))
        m_pathEdit->setText(QStringLiteral("note://") + ZNote::noteResourceHost() + QStringLiteral("/attachments/")
                            + path.mid(folder.size()));
    else
        m_pathEdit->setText(path);
    showPreview(path);
}

void ZPicDialog::onBrowseLocal()
{
    const QString path =
        ZDialogProvider::instance()->getOpenFileName(this, tr("Open image..."), QString(), fileFilter());
    if (path.isEmpty() || !QFileInfo::exists(path) || !takePicture(path))
        return;
    m_pathEdit->setText(path);
    showPreview(path);
}

void ZPicDialog::showPreview(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // A small file may declare a huge picture: none is decoded for the
    // preview beyond this many pixels.
    const QSize size = reader.size();
    // The product is taken in 64 bits, because 70000 x 70000 would overflow an int. 8192 x 8192 is
    // exactly the limit and is still decoded.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPreviewPixels)
        return;
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // The width follows the height in proportion: a 400 x 300 picture in a label 90 pixels high is
    // drawn as 120 x 90.
    m_preview->setPixmap(QPixmap::fromImage(image).scaledToHeight(m_preview->height(), Qt::FastTransformation));
}

// Names the entry after the clock in whole seconds. Two imports within one second start from the
// same stem, and the archive's present entries tell them apart: 1700000000.png, then
// 1700000000_1.png. On failure `result` is emptied and `failure` filled, yet onOK() accepts the
// dialog all the same, so an accepted dialog may carry a failure instead of a picture.
bool ZPicDialog::importInto(const QString& path)
{
    const QString stem = QString::number(clock().toSecsSinceEpoch());
    const QString entry = ZPictureEntryName::uniqueInArchive(stem, ZPictureEntryName::extensionOf(path), base);
    if (!ZZipEngine::appendFileToZNF(base, path, entry)) {
        ZLOG_WARN() << "picture import failed:" << path << base;
        failure = tr("The picture %1 could not be added to the note.").arg(QFileInfo(path).fileName());
        result.clear();
        return false;
    }
    result = entry;
    return true;
}

void ZPicDialog::onOK()
{
    const QString text = m_pathEdit->text();
    // The dialog may stay open after OK or be run again; a message from an earlier try must not
    // outlast it.
    failure.clear();
    // A local file typed or chosen is inserted only when it is a picture
    // of a bounded size; the dialog stays open otherwise.
    if (QFileInfo::exists(text) && !takePicture(text)) {
        result.clear();
        return;
    }
    // An import needs the choice, a base with ".znf" somewhere after its first character, and a
    // text naming a regular file. When one of these is missing, as with a web address in the
    // field, the text itself becomes the result.
    if (m_importChoice->isChecked() && base.indexOf(QLatin1String(".znf")) > 0 && QFileInfo(text).isFile())
        importInto(text);
    else
        result = text;
    accept();
}

void ZPicDialog::onCancel()
{
    reject();
}

void ZPicDialog::onTest()
{
}
