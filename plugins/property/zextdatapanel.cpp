/*
 * Keeps one list of records, m_records, for the uid in m_currentUid and has a derived box draw it
 * as rows. The list changes at once, through setExtDataList or the added and deleted slots, while
 * the rows usually follow later by timer through the virtual reDrawLink, so the two can differ for
 * a moment. Renames and deletions start from a record uid and look through the open stores for the
 * one holding it, since a box is not tied to a store. Pastes and clicks are passed on to the
 * derived class through addFromMime and onLinkActivated.
 */
#include "zextdatapanel.h"

#include "zdialogprovider.h"
#include "zextdata.h"
#include "zextwidget.h"
#include "zlog.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztageditor.h"
#include "zwritefailure.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

ZExtDataPanel::ZExtDataPanel(const QString& title, int listDelay, int changeDelay, QWidget* parent)
    : QGroupBox(parent)
    , m_listDelay(listDelay)
    , m_changeDelay(changeDelay)
{
    setAcceptDrops(true);
    setFlat(true);
    setTitle(title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameStyle(0);
    m_scrollArea->setLineWidth(0);
    m_scrollArea->setMidLineWidth(0);
    layout->addWidget(m_scrollArea);

    m_contentFrame = new QFrame;
    m_contentFrame->setFrameStyle(0);
    m_contentFrame->setLineWidth(0);
    m_contentFrame->setMidLineWidth(0);
    m_contentLayout = new QVBoxLayout(m_contentFrame);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The frame gets its layout before it is handed over, because a layout added afterwards would
    // leave the content unseen. From here on the scroll area owns the frame.
    m_scrollArea->setWidget(m_contentFrame);

    m_delAction = new QAction(tr("Delete"), this);
    connect(m_delAction, &QAction::triggered, this, &ZExtDataPanel::onDelAction);
    m_addFromClipAction = new QAction(tr("Add From Clip"), this);
    connect(m_addFromClipAction, &QAction::triggered, this, &ZExtDataPanel::onAddFromPaste);
    m_pasteMenu = new QMenu(this);
    m_pasteMenu->addAction(m_addFromClipAction);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &ZExtDataPanel::onContextMenuRequested);
}

// Plain deletes suffice here: redraw timers have the box as their context and do not fire once it
// is gone.
ZExtDataPanel::~ZExtDataPanel()
{
    qDeleteAll(m_records);
}

void ZExtDataPanel::releaseRecords()
{
    for (ZExtData* record : qAsConst(m_records))
        record->deleteLater();
    m_records.clear();
}

// Old records are released with deleteLater, so a pointer read from records() earlier in the same
// step holds until control is back in the event loop. Passing the current list again releases
// nothing and just redraws.
void ZExtDataPanel::setExtDataList(const QString& uid, const QList<ZExtData*>& records)
{
    if (records != m_records) {
        // A record handed over twice stays.
        for (ZExtData* record : qAsConst(m_records)) {
            if (!records.contains(record))
                record->deleteLater();
        }
    }
    m_currentUid = uid;
    m_records = records;
    if (m_listDelay <= 0)
        reDrawLink();
    else
        scheduleRedraw(m_listDelay);
}

// Compares position by position, so the same records in another order count as a change. The size
// test comes first and stops the loop from reading past the end of the shorter list.
void ZExtDataPanel::followRecords(const QList<ZExtData*>& records)
{
    bool same = records.size() == m_records.size();
    for (int i = 0; same && i < records.size(); ++i) {
        ZExtData* now = records.at(i);
        ZExtData* shown = m_records.at(i);
        same = now->getUid() == shown->getUid() && now->getName() == shown->getName()
               && now->getDest() == shown->getDest() && now->getType() == shown->getType();
    }
    if (!same) {
        setExtDataList(m_currentUid, records);
        return;
    }
    // The incoming objects are deleted when nothing changed, so the caller must pass freshly
    // loaded ones, not the pointers the box already holds, and must not use them afterwards.
    qDeleteAll(records);
}

void ZExtDataPanel::setRedrawDelays(int listDelay, int changeDelay)
{
    m_listDelay = listDelay;
    m_changeDelay = changeDelay;
}

QList<ZExtWidget*> ZExtDataPanel::rows() const
{
    QList<ZExtWidget*> result;
    for (int i = 0; i < m_contentLayout->count(); ++i) {
        QWidget* box = m_contentLayout->itemAt(i)->widget();
        QLayout* inner = box ? box->layout() : nullptr;
        for (int j = 0; inner && j < inner->count(); ++j) {
            if (auto* row = qobject_cast<ZExtWidget*>(inner->itemAt(j)->widget()))
                result << row;
        }
    }
    return result;
}

// Escaping keeps a quote in the address from ending the href early: a"b is written as a&quot;b. A
// name such as <b> shows as text instead of acting as markup.
QString ZExtDataPanel::rowText(const QString& dest, const QString& name)
{
    // One pass over both values: a "%2" inside the address stays text.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(dest.toHtmlEscaped(), name.toHtmlEscaped());
}

// Note and category are tried store by store, so a category in the first store wins over a note
// with the same uid in the second. An empty uid goes straight to the default store.
ZNoteStore* ZExtDataPanel::targetStore(const QString& uid)
{
    ZNoteSession* session = ZNoteSession::getInstance();
    const QList<ZNoteStore*> stores = session->storeList;
    if (!uid.isEmpty()) {
        for (ZNoteStore* store : stores) {
            if (store->loadNote(uid) || store->loadCategory(uid, false))
                return store;
        }
    }
    return session->defaultStore;
}

// loadExtData hands over an object the caller must delete; here it serves just to show that the
// record exists.
ZNoteStore* ZExtDataPanel::storeOfRecord(const QString& recordUid)
{
    if (recordUid.isEmpty())
        return nullptr;
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores) {
        if (ZExtData* record = store->loadExtData(recordUid)) {
            delete record;
            return store;
        }
    }
    return nullptr;
}

// The row is made without a parent, and the caller has to put it into a layout. Its text comes
// from the virtual shownName, so a box that computes names must have them ready before calling
// this.
ZExtWidget* ZExtDataPanel::makeRow(ZExtData* record, const QString& iconName)
{
    auto* row = new ZExtWidget;
    row->setMenu(m_delAction, record->getUid());
    row->setIcon(QIcon::fromTheme(iconName, QIcon()));
    row->setText(rowText(record->getDest(), shownName(record)));
    // Clicks go through the box, which decides what may be opened.
    row->getLinkLabel()->setOpenExternalLinks(false);
    connect(row->getLinkLabel(), &QLabel::linkActivated, this, &ZExtDataPanel::onLinkActivated);
    connect(row, &ZExtWidget::commitEdit, this, &ZExtDataPanel::onCommitEdit);
    return row;
}

QString ZExtDataPanel::shownName(ZExtData* record) const
{
    return record->getName();
}

// Calls are not merged: three changes in a row start three timers and give three redraws, each
// from the list as it then is. Even a delay of 0 waits for the event loop, so a row can ask for a
// redraw from its own signal without being removed under it.
void ZExtDataPanel::scheduleRedraw(int delay)
{
    QTimer::singleShot(qMax(0, delay), this, &ZExtDataPanel::reDrawLink);
}

void ZExtDataPanel::clearRows()
{
    ZTagEditor::clearLayout(m_contentLayout, true);
}

bool ZExtDataPanel::accepts(const ZExtData* record) const
{
    return record->getSrc() == m_currentUid;
}

// The loaded record belongs to this method until it is either deleted as not fitting or put into
// m_records. It goes to the front, so the newest shows first until a new list is set.
void ZExtDataPanel::onExtDataAdded(ZNoteStore* store, const QString& id)
{
    ZExtData* record = store ? store->loadExtData(id) : nullptr;
    if (!record)
        return;
    if (!accepts(record)) {
        delete record;
        return;
    }
    m_records.prepend(record);
    scheduleRedraw(m_changeDelay);
}

// An id the box does not hold changes nothing and starts no redraw, so the slot can be called for
// records of other notes.
void ZExtDataPanel::onExtDataDeleted(ZNoteStore* store, const QString& id)
{
    Q_UNUSED(store);
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i)->getUid() != id)
            continue;
        m_records.takeAt(i)->deleteLater();
        scheduleRedraw(m_changeDelay);
        return;
    }
}

// The uid is read from the data of the action that was triggered, as the one Delete action serves
// all rows. m_records is left alone here; onExtDataDeleted is what takes the record out.
void ZExtDataPanel::onDelAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    const QString uid = action ? action->data().toString() : QString();
    if (uid.isEmpty())
        return;
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores) {
        if (ZExtData* record = store->loadExtData(uid)) {
            deleteRecord(store, record);
            delete record;
            return;
        }
    }
}

void ZExtDataPanel::deleteRecord(ZNoteStore* store, ZExtData* record)
{
    if (!store->deleteExtData(record->getUid()))
        ZWriteFailure::tell(this, tr("Delete"), tr("The entry could not be deleted."));
}

// The name is written in the first open store that holds the record, on a copy loaded for the
// purpose and deleted afterwards. The sender may be something other than a row, in which case row
// is null and just the stored name changes.
void ZExtDataPanel::onCommitEdit(const QString& txt, QVariant userData)
{
    const QString uid = userData.toString();
    if (uid.isEmpty())
        return;
    auto* row = qobject_cast<ZExtWidget*>(sender());
    // The editor starts from what the row shows: kept as it was, a name
    // shown with more than the record's own renames nothing.
    for (ZExtData* own : qAsConst(m_records)) {
        // With the name "a.txt" shown as "a.txt (a_1.txt)", leaving the editor unchanged gives
        // back the longer text. It matches the shown name but not the record's own, so the row
        // gets its link back and nothing is saved.
        if (own->getUid() == uid && txt != own->getName() && txt == shownName(own)) {
            if (row)
                row->setText(rowText(own->getDest(), txt));
            return;
        }
    }
    const QList<ZNoteStore*> stores = ZNoteSession::getInstance()->storeList;
    for (ZNoteStore* store : stores) {
        ZExtData* record = store->loadExtData(uid);
        if (!record)
            continue;
        record->setName(txt);
        if (!store->saveExtData(record))
            ZLOG_WARN() << "link not renamed:" << uid;
        else if (row)
            row->setText(rowText(record->getDest(), txt));
        // The box's own copy shows the new name at the next redraw.
        for (ZExtData* own : qAsConst(m_records)) {
            if (own->getUid() == uid)
                own->setName(txt);
        }
        delete record;
        return;
    }
}

// Takes back the drag highlight and nothing more; records and rows stay.
void ZExtDataPanel::clear()
{
    ZLOG_DEBUG() << tr("<drop content>");
    setBackgroundRole(QPalette::Window);
}

// The class name is compared whole, so the paste menu stays shut while the focus is in another
// kind of widget, such as a text field, or in a class derived from QScrollArea. The menu opens at
// the mouse pointer, not at pos.
void ZExtDataPanel::onContextMenuRequested(const QPoint& pos)
{
    Q_UNUSED(pos);
    QWidget* focus = QApplication::focusWidget();
    if (focus && QLatin1String(focus->metaObject()->className()) == QLatin1String("QScrollArea"))
        ZDialogProvider::instance()->execMenu(m_pasteMenu, QCursor::pos());
}

void ZExtDataPanel::onAddFromPaste()
{
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard))
        addFromMime(data);
}

// Each separator splits on its own, so "a,b;;c" gives "a", "b", "" and "c", and a Windows line
// break leaves an empty part between two lines. Callers have to pass over the empty ones.
QStringList ZExtDataPanel::splitParts(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\r\\n\\t]"));
    return text.split(separators);
}

// "C:/a.txt" reads as a URL with the scheme "c" and is turned down, as is plain text, whose scheme
// is empty; "ftp" with its three letters is the shortest length that passes.
bool ZExtDataPanel::isPastedUrl(const QUrl& url)
{
    return url.isValid() && url.scheme().size() > 2;
}

// The modifiers must be Control alone, so Control+Shift+V does not paste. Accepting the event
// keeps keys that reach the box from going on to its parent.
void ZExtDataPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier)
        onAddFromPaste();
    event->accept();
}

// What is dragged is not looked at yet; the derived class sorts that out on the drop. The
// highlight set here has to be undone on both ways out, leaving and dropping.
void ZExtDataPanel::dragEnterEvent(QDragEnterEvent* event)
{
    ZLOG_DEBUG() << tr("<drop content>");
    setBackgroundRole(QPalette::Highlight);
    event->acceptProposedAction();
}

void ZExtDataPanel::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void ZExtDataPanel::dragLeaveEvent(QDragLeaveEvent* event)
{
    clear();
    event->accept();
}
