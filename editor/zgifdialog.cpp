/*
 * Lets the user pick a picture from a grid and keeps its path in value. The constructor fills the
 * model from pictureList(), and the delegate draws the cells from those paths. Moving to another
 * cell runs onTableChanged(), which records the path and shows it in the small web view. A double
 * click emits saveEvent() and accepts, while OK accepts without the signal, so a caller using OK
 * has to read value.
 */
#include "zgifdialog.h"

#include "zappsettings.h"
#include "zgifdelegate.h"
#include "zinsertdialoglayout.h"
#include "ztableview.h"
#include "ztextmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

namespace {

const QString kEmptyPreview = QStringLiteral("<html><body bgcolor=\"lightgray\"></body></html>");

// The comparison is case-sensitive: "a.gif" is listed, "a.GIF" is not.
bool isPicture(const QString& name)
{
    for (const char* suffix : {".png", ".jpg", ".jpeg", ".gif"}) {
        if (name.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

}

ZGifDialog::ZGifDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Insert Animated Picture"));
    // Must come before group() and buttons(), which add to the layout made here.
    ZInsertDialogLayout::top(this);
    m_view = new ZTableView(this);
    ZInsertDialogLayout::group(this, QString())->addWidget(m_view);

    m_model = new ZTextModel(this);
    m_model->setIconList(pictureList(ZAppSettings::folderPath(ZAppSettings::Assets) + QStringLiteral("/emoticon")));
    m_model->setColumnNum(9);
    m_delegate = new ZGifDelegate(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setShowGrid(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setMinimumSectionSize(16);
    m_view->verticalHeader()->setMinimumSectionSize(16);
    // The headers are hidden but still set the cell sizes; 48 matches the delegate's default
    // cellSize, and the two should change together.
    m_view->horizontalHeader()->setDefaultSectionSize(48);
    m_view->verticalHeader()->setDefaultSectionSize(48);
    for (int c = 0; c < m_model->getColumnNum(); ++c)
        m_view->setColumnWidth(c, 48);
    connect(m_view, &ZTableView::onMouseDoubleClicked, this, &ZGifDialog::onIconDoubleClicked);
    connect(m_view, &ZTableView::onTableCurChanged, this, &ZGifDialog::onTableChanged);

    QHBoxLayout* row = ZInsertDialogLayout::buttons(this, 20, QMargins(5, 5, 5, 5));
    m_preview = new QWebView(this);
    m_preview->setFixedSize(50, 50);
    // The preview page needs no more than an image, so scripts, plugins and Java are switched off
    // before the first page is set.
    QWebSettings* s = m_preview->settings();
    s->setAttribute(QWebSettings::JavascriptEnabled, false);
    s->setAttribute(QWebSettings::PluginsEnabled, false);
    s->setAttribute(QWebSettings::JavaEnabled, false);
    QWebFrame* frame = m_preview->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    m_preview->setHtml(kEmptyPreview);
    // Index 0 puts the preview to the left of OK and Cancel.
    row->insertWidget(0, m_preview);
}

QStringList ZGifDialog::pictureList(const QString& folder)
{
    QStringList list;
    const QString assets = ZAppSettings::folderPath(ZAppSettings::Assets);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : entries) {
        if (info.isDir()) {
            // A folder's pictures are added where the folder itself stands in the name order, so
            // the list runs depth first.
            list << pictureList(info.absoluteFilePath());
        } else if (isPicture(info.fileName())) {
            QString path = info.absoluteFilePath();
            // With assets at /app/assets, /app/assets/emoticon/a.gif becomes /emoticon/a.gif, and
            // the delegate and the preview put the folder back in front. A path outside assets
            // stays absolute.
            if (path.startsWith(assets))
                path.remove(assets);
            list << path;
        }
    }
    return list;
}

// The current cell is the chosen picture: recorded and shown at once.
void ZGifDialog::onTableChanged(const QModelIndex& current, const QModelIndex&)
{
    // Set before the check for empty, so moving to a blank cell also clears an earlier choice.
    value = m_model->data(current, Qt::UserRole).toString();
    if (value.isEmpty()) {
        m_preview->setHtml(kEmptyPreview);
        return;
    }
    const QUrl picture = QUrl::fromLocalFile(ZAppSettings::folderPath(ZAppSettings::Assets) + value);
    // The URL is percent-encoded and then HTML-escaped, so a file name with a quote or "&" stays
    // inside the src attribute. A "%20" in it is not taken for a marker, as arg() runs once. The
    // picture's URL is also the base URL, which makes the page a local one like the image it
    // loads.
    m_preview->setHtml(QStringLiteral("<html><body bgcolor=\"lightgray\" style=\"margin:0\"><img src=\"%1\">"
                                      "</body></html>")
                           .arg(picture.toString(QUrl::FullyEncoded).toHtmlEscaped()),
                       picture);
}

// Accepts even when no picture is chosen; value is then empty.
void ZGifDialog::onOK()
{
    accept();
}

void ZGifDialog::onCancel()
{
    reject();
}

// The picture under the pointer; a double click beside the pictures chooses
// nothing and leaves the dialog open.
void ZGifDialog::onIconDoubleClicked(QMouseEvent* event)
{
    // Without an event the current cell is used in place of the one under the pointer.
    const QModelIndex index = event ? m_view->indexAt(event->pos()) : m_view->currentIndex();
    const QString text = m_model->data(index, Qt::UserRole).toString();
    if (text.isEmpty())
        return;
    value = text;
    // value is set before the signal, so a receiver that reads the dialog sees the same path as
    // the argument.
    emit saveEvent(value);
    accept();
}
