/*
 * Runs the shared picker parts as a dialog that answers one picture path. setResList turns a mix
 * of folders and single files into one list for the grid, and m_parts keeps the path chosen by
 * click, double click or browsing. OK and a double click emit saveEvent before accept(), so
 * directly connected listeners run before the dialog closes. OpenGetIconFile wraps the whole
 * sequence and reads the path once the dialog has been accepted.
 */
#include "ziconeditordialog.h"

#include "zappsettings.h"
#include "zdialogprovider.h"
#include "zdialogtheme.h"
#include "zpicturelist.h"
#include "ztableview.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by the folder listing and the single file test, so both accept the same kinds of picture.
QStringList iconSuffixes()
{
    return {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
            QStringLiteral(".gif")};
}

// A picture under the user's folder is named relative to it.
QString relativeToUserFolder(const QString& path)
{
    // The closing slash stops a sibling folder from matching: with "/data/user/" as prefix,
    // "/data/user/icons/a.png" becomes "icons/a.png" but "/data/user2/a.png" stays whole.
    const QString prefix = ZAppSettings::folderPath(ZAppSettings::UserData) + QLatin1Char('/');
    return path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}
}

ZIconEditorDialog::ZIconEditorDialog(QWidget* parent)
    : QDialog(parent)
{
    initGui();
}

ZIconEditorDialog::~ZIconEditorDialog() = default;

QString ZIconEditorDialog::OpenGetIconFile(const QStringList& folders, QWidget* parent)
{
    ZIconEditorDialog dialog(parent);
    dialog.setResList(folders);
    ZDialogTheme::apply(&dialog, true);
    // The dialog lives on the stack, so the path is taken before it is destroyed at return.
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
    // The connections below need the grid and buttons of m_parts, so this comes first.
    m_parts.build(this, m_mainLayout);

    connect(m_parts.gridView, &QAbstractItemView::clicked, this, &ZIconEditorDialog::onIconPressed);
    connect(m_parts.gridView, &ZTableView::onMouseDoubleClicked, this,
            &ZIconEditorDialog::onIconDoubleClicked);
    connect(m_parts.browseButton, &QPushButton::clicked, this, &ZIconEditorDialog::onBrowseClicked);
    connect(m_parts.okButton, &QPushButton::clicked, this, &ZIconEditorDialog::onOkClicked);
    connect(m_parts.cancelButton, &QPushButton::clicked, this, &ZIconEditorDialog::onCloseClicked);
}

QStringList ZIconEditorDialog::listAllResource(const QString& path)
{
    QStringList pictures;
    const QFileInfo entry(path);
    // A path that is neither a folder nor a picture file, such as one that does not exist, adds
    // nothing and raises no error.
    if (entry.isDir())
        pictures = zListPictures(path, iconSuffixes());
    else if (entry.isFile() && zHasPictureSuffix(entry.fileName(), iconSuffixes()))
        pictures.append(entry.absoluteFilePath());
    for (QString& picture : pictures)
        picture = relativeToUserFolder(picture);
    return pictures;
}

void ZIconEditorDialog::setResList(const QStringList& folders)
{
    QStringList pictures;
    // Pictures follow the order of the folders, and one reached through two entries is listed
    // twice.
    for (const QString& folder : folders)
        pictures += listAllResource(folder);
    m_parts.setItems(pictures);
}

void ZIconEditorDialog::onIconPressed(const QModelIndex& index)
{
    m_parts.chooseCell(index);
}

void ZIconEditorDialog::onIconDoubleClicked(QMouseEvent*)
{
    // Must run before the next two steps, so that listeners and OpenGetIconFile get the
    // double-clicked picture and not an earlier choice.
    m_parts.chooseCurrentCell();
    emit saveEvent(m_parts.iconFile);
    accept();
}

void ZIconEditorDialog::onBrowseClicked()
{
    m_parts.browse(this);
}

void ZIconEditorDialog::onOkClicked()
{
    emit saveEvent(m_parts.iconFile);
    accept();
}

void ZIconEditorDialog::onCloseClicked()
{
    // Any path already chosen stays in m_parts, but OpenGetIconFile ignores it and answers an
    // empty string.
    reject();
}

void ZIconEditorDialog::getFocus()
{
    setFocus(Qt::OtherFocusReason);
    raise();
    m_parts.okButton->setFocus(Qt::MouseFocusReason);
}

void ZIconEditorDialog::keyPressEvent(QKeyEvent* event)
{
    // Hiding a QDialog ends its exec() loop with the result still Rejected, so Escape counts as a
    // cancel, though rejected() is not emitted. QDialog's own key handling, such as Enter pressing
    // the default button, does not run for keys that arrive here.
    if (event->key() == Qt::Key_Escape)
        setVisible(false);
}

void ZIconEditorDialog::enterEvent(QEvent*)
{
    // The focus follows the pointer: entering the dialog puts it on OK, and leaving does not take
    // it away.
    getFocus();
}

void ZIconEditorDialog::leaveEvent(QEvent*)
{
}
