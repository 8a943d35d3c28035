/*
 * Paints the note grid's cells and tells the view how tall its rows are. A paint call looks up the
 * cell's note, then draws either its thumbnail or a picture of its texts; the second also serves
 * when no thumbnail can be drawn. Both kinds of picture go through QPixmapCache under keys built
 * from what they depend on, so a change makes a new key and nothing here has to remove old
 * entries. On a miss for the texts, an off-screen widget kept per style sheet is loaded with the
 * note and rendered.
 */
#include "znotecelldelegate.h"

#include "tolvartableview.h"
#include "zappsettings.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znote.h"
#include "znotecelleditor.h"
#include "znotecellwidget.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QPixmap>
#include <QPixmapCache>

namespace {
// Reaching this count drops the whole set of widgets, not just the oldest one.
const int kMaxCellWidgets = 32;
// Enough for a few screens of cells at the focus height.
const int kPixmapCacheKb = 96 * 1024;
// %1 takes the resolved preview style and %2 the title style, both filled in by cellPixmap.
const char kCellSheet[] =
    "QFrame{ %1 } QLabel#contentLabel{background-color:transparent;}  QLabel#titleLabel{ %2}";
}

ZNoteCellDelegate::ZNoteCellDelegate(QWidget* parent)
    : QStyledItemDelegate(parent)
{
    // Stays null when the parent is not an item view, so uses of m_view test it first.
    m_view = qobject_cast<QAbstractItemView*>(parent);
    if (TolvarTableView* table = qobject_cast<TolvarTableView*>(parent)) {
        connect(table, &TolvarTableView::onTableCurChanged, this, &ZNoteCellDelegate::onNoteTableChanged);
        connect(table, &TolvarTableView::onMouseDoubleClicked, this,
                &ZNoteCellDelegate::onNoteTableDoubleClicked);
    }
    installEventFilter(this);
    // The cache is shared by the whole application: its limit is raised when too small, never
    // lowered.
    if (QPixmapCache::cacheLimit() < kPixmapCacheKb)
        QPixmapCache::setCacheLimit(kPixmapCacheKb);
}

ZNoteCellDelegate::~ZNoteCellDelegate()
{
    // The cell widgets are made without a parent, so no one else deletes them.
    qDeleteAll(m_cellWidgets);
}

ZNote* ZNoteCellDelegate::noteOf(const QModelIndex& index)
{
    if (!index.isValid())
        return nullptr;
    return zExactPointer<ZNote>(index.data(ZItemRole));
}

QString ZNoteCellDelegate::cellStyle(ZNote* note)
{
    QString style = note->getStyle(QStringLiteral("znote_preview_style"));
    if (style.isEmpty())
        style = ZAppSettings::getQuickValue(QStringLiteral("notelist.previewStyle")).toString();
    return resolvedStyle(style);
}

QString ZNoteCellDelegate::resolvedStyle(const QString& style)
{
    if (style.isEmpty())
        return style;
    // The lazy group leaves trailing blanks to the \s* after it: "url( a b.png )" becomes "url(a
    // b.png)", the inner blank kept.
    static const QRegularExpression blankUrl(QStringLiteral("url\\(\\s*([^)]*?)\\s*\\)"));
    QString resolved = style;
    resolved.replace(QStringLiteral("tolvarnote_backgroundpath"), ZAppSettings::folderPath(ZAppSettings::Backgrounds));
    resolved.replace(blankUrl, QStringLiteral("url(\\1)"));
    return resolved;
}

void ZNoteCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    ZNote* note = noteOf(index);
    if (!note)
        return;

    painter->save();
    const QRect r = opt.rect;
    if (opt.state & QStyle::State_Selected) {
        // The first corner is repeated as fifth point because a polyline does not close itself.
        const QPoint points[] = {QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.top() + 1),
                                 QPoint(r.right() - 1, r.bottom() - 1), QPoint(r.left() + 1, r.bottom() - 1),
                                 QPoint(r.left() + 1, r.top() + 1)};
        painter->drawPolyline(points, 5);
    }
    painter->translate(r.topLeft());
    // From here the painter's origin is the cell's corner, so both ways of drawing use cell
    // coordinates.
    if (thumbnailMode != 1 || !paintThumbnail(painter, opt, index, note)) {
        // The picture leaves 2 px free on each side: a 300x160 cell shows 296x156. A cell of 4 px
        // or less either way gets none.
        const QSize inner(r.width() - 4, r.height() - 4);
        if (inner.width() > 0 && inner.height() > 0)
            painter->drawPixmap(2, 2, cellPixmap(note, r.size()));
    }
    painter->restore();
}

// The thumbnail fills the current cell and sits 4 px inside the others.
bool ZNoteCellDelegate::paintThumbnail(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index, ZNote* note) const
{
    const QString path = note->getIconFile();
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    const bool current = m_view && m_view->currentIndex() == index;
    const int margin = current ? 0 : 4;
    const QSize size(option.rect.width() - 2 * margin, option.rect.height() - 2 * margin);
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    // The modification time is in the key, so an icon file rewritten under the same path is loaded
    // and scaled again.
    const QString key = QStringLiteral("znotethumb|%1|%2|%3x%4")
                            .arg(path)
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(size.width())
                            .arg(size.height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        QPixmap source;
        if (!source.load(path))
            return false;
        // The picture is stretched to the cell's shape; its proportions are not kept.
        scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    painter->drawPixmap(margin, margin, scaled);
    return true;
}

ZNoteCellWidget* ZNoteCellDelegate::cellWidget(const QString& sheet) const
{
    ZNoteCellWidget* widget = m_cellWidgets.value(sheet);
    if (widget)
        return widget;
    // Deleting here invalidates pointers returned earlier, so a caller must use its widget before
    // asking for another.
    if (m_cellWidgets.size() >= kMaxCellWidgets) {
        qDeleteAll(m_cellWidgets);
        m_cellWidgets.clear();
    }
    widget = new ZNoteCellWidget;
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    if (!sheet.isEmpty())
        widget->setStyleSheet(sheet);
    m_cellWidgets.insert(sheet, widget);
    return widget;
}

// The rendered look of a note in a cell of the given size, cached by what it
// shows: the note, its texts, the size and the style.
QPixmap ZNoteCellDelegate::cellPixmap(ZNote* note, const QSize& size) const
{
    const QString style = cellStyle(note);
    QString sheet;
    // The two-argument arg() fills both places in one pass, so a "%2" inside the style text is not
    // taken for a placeholder. Without a preview style the title style is not applied either.
    if (!style.isEmpty())
        sheet = QString::fromLatin1(kCellSheet).arg(style, note->getStyle(QStringLiteral("znote_preview_title")));
    const QString name = note->getName();
    const QString digest = note->getDigest();
    const QString key = QStringLiteral("znotecell|%1|%2|%3|%4x%5|%6")
                            .arg(note->getUid())
                            .arg(qHash(name))
                            .arg(qHash(digest))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(qHash(sheet));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;

    ZNoteCellWidget* widget = cellWidget(sheet);
    widget->setNote(note);
    widget->resize(size);
    // The widget is laid out at the full cell size but its last 4 px right and below are cut off.
    // paint() has already checked that this size is positive.
    const QSize inner(size.width() - 4, size.height() - 4);
    pixmap = QPixmap(inner);
    // A new pixmap's content is undefined, and the widget may not cover all of it.
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap, QPoint(), QRegion(0, 0, inner.width(), inner.height()),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QSize ZNoteCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Without fish-eye all rows get the focus height; with it, by default, the current row gets
    // 320 and the others 160.
    const bool focused = !m_fishEye || (m_view && m_view->currentIndex().row() == index.row());
    size.setHeight(int(focused ? m_focusHeight : m_normalHeight));
    return size;
}
