// ZNoteTableModel: the note drag format and drops of notes and tags.
#include "znotetablemodel.h"

#include "zitemroles.h"
#include "zlog.h"
#include "znote.h"
#include "znotestore.h"
#include "znotetag.h"

#include <QDataStream>
#include <QMimeData>

namespace {
const QString kNoteFormat = QStringLiteral("tolvarnote/note");
const QString kTagFormat = QStringLiteral("tolvarnote/tag");
}

Qt::DropActions ZNoteTableModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

QStringList ZNoteTableModel::mimeTypes() const
{
    return {kNoteFormat, kTagFormat};
}

// The payload is the uids of the dragged cells, one QString each, no count.
QMimeData* ZNoteTableModel::mimeData(const QModelIndexList& indexes) const
{
    QMimeData* mime = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        ZNote* note = noteAt(index);
        if (!note)
            return mime;
        stream << note->getUid();
    }
    mime->setData(kNoteFormat, bytes);
    return mime;
}

bool ZNoteTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                   const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data)
        return false;
    if (data->hasFormat(kNoteFormat))
        return dropNote(data, parent);
    if (data->hasFormat(kTagFormat)) {
        // The tag view keeps its tag: a Move would unlink it from its parent.
        if (action != Qt::CopyAction)
            return false;
        return dropTags(data, parent);
    }
    return false;
}

// A note dropped on another moves next to it in the store's order, and the
// two cells change places.
bool ZNoteTableModel::dropNote(const QMimeData* data, const QModelIndex& parent)
{
    QByteArray bytes = data->data(kNoteFormat);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    QString uid;
    stream >> uid;
    // A short payload reads as an empty uid: no more use than a null one.
    if (uid.isEmpty()) {
        ZLOG_WARN() << "no selectionModel ZNoteCategory";
        return false;
    }
    ZNote* target = noteAt(parent);
    if (!target || !target->getStore())
        return false;
    if (target->getUid() == uid)
        return false;
    ZNoteStore* store = target->getStore();

    const QModelIndexList found = findMatchItem(ZUidRole, uid);
    ZNote* shown = found.isEmpty() ? nullptr : noteAt(found.first());
    // A note of another store that happens to be listed here is not ours to move.
    if (shown && shown->getUid() == uid && shown->getStore() != store)
        return false;
    ZNote* dragged = store->loadNote(uid);
    if (!dragged || dragged == target)
        return false;

    const int targetPos = positionOf(parent);
    const int draggedPos = (shown && shown->getUid() == uid) ? positionOf(found.first()) : -1;
    const bool moved = (draggedPos >= 0 && draggedPos < targetPos)
        ? store->moveNoteAfter(dragged, target)
        : store->moveNoteBefore(dragged, target);
    if (!moved)
        return false;

    const int from = m_shown.indexOf(dragged);
    if (from >= 0) {
        beginResetModel();
        m_shown.swapItemsAt(from, targetPos);
        endResetModel();
    }
    return true;
}

// A tag payload is the tag's id followed by its ancestors' ids: the note is
// tagged with each, in order.
bool ZNoteTableModel::dropTags(const QMimeData* data, const QModelIndex& parent)
{
    QByteArray bytes = data->data(kTagFormat);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    QStringList ids;
    while (!stream.atEnd()) {
        QString id;
        stream >> id;
        if (stream.status() != QDataStream::Ok)
            break;
        ids.append(id);
    }
    if (ids.isEmpty()) {
        ZLOG_WARN() << "no valid ZNoteTag";
        return false;
    }
    ZNote* target = noteAt(parent);
    if (!target || !target->getStore())
        return false;
    ZNoteStore* store = target->getStore();
    bool result = false;
    for (const QString& id : ids) {
        if (ZNoteTag* tag = store->loadTag(id))
            result = store->tagNote(target, tag);
    }
    return result;
}
