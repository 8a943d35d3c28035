#include "ztagtreemodel.h"

#include "znotestore.h"
#include "znotetag.h"
#include "ztagitem.h"

#include <QDataStream>
#include <QMimeData>

// The tag drag format: each dragged tag's uid, then (with the ancestor flag)
// the uids of its ancestors, nearest parent first, up to the store's root
// tag "root"; no count, no separator.

QString ZTagTreeModel::mimeFormat() { return QStringLiteral("tolvarnote/tag"); }

QStringList ZTagTreeModel::mimeTypes() const { return QStringList{mimeFormat()}; }

Qt::DropActions ZTagTreeModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

QMimeData* ZTagTreeModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    for (const QModelIndex& index : indexes) {
        ZTagItem* item = itemOf(index);
        if (!item || !item->getTag())
            continue;
        stream << item->getTag()->getUid();
        if (!m_ancestors)
            continue;
        for (const QString& uid : item->getAncestorTagList())
            stream << uid;
    }
    data->setData(mimeFormat(), bytes);
    return data;
}

QStringList ZTagTreeModel::payloadUids(const QMimeData* data)
{
    QStringList uids;
    if (!data || !data->hasFormat(mimeFormat()))
        return uids;
    QByteArray bytes = data->data(mimeFormat());
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    // A payload from elsewhere is read only as far as it is whole.
    while (!stream.atEnd() && uids.size() < 10000) {
        QString uid;
        stream >> uid;
        if (stream.status() != QDataStream::Ok)
            break;
        uids << uid;
    }
    return uids;
}

bool ZTagTreeModel::refusesDrop(ZTagItem* target, const QString& id, ZNoteTag** dragged) const
{
    ZNoteTag* targetTag = target ? target->getTag() : nullptr;
    ZNoteStore* store = targetTag ? targetTag->getStore() : nullptr;
    if (!store || isStoreItem(target) || id.isEmpty())
        return true;
    // Only a tag of the target's own store.
    ZNoteTag* tag = store->loadTag(id);
    if (!tag)
        return true;
    // Not below itself, nor below a node shown under it.
    if (id == targetTag->getUid() || target->getAncestorTagList().contains(id))
        return true;
    // Not below one of its descendants, also through links not shown.
    if (store->fetchDescendantTagList(id).contains(targetTag->getUid()))
        return true;
    // Not twice under one parent.
    ensureChildren(target);
    for (ZTagItem* child : target->getChildList()) {
        if (child->getTag() && child->getTag()->getUid() == id)
            return true;
    }
    if (dragged)
        *dragged = tag;
    return false;
}

bool ZTagTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                    const QModelIndex& parent) const
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!m_dropEnabled || !data || !data->hasFormat(mimeFormat()))
        return false;
    const QStringList uids = payloadUids(data);
    return !uids.isEmpty() && !refusesDrop(itemOf(parent), uids.first(), nullptr);
}

bool ZTagTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                 const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !data->hasFormat(mimeFormat()))
        return false;
    const QStringList uids = payloadUids(data);
    if (uids.isEmpty())
        return false;
    ZTagItem* target = itemOf(parent);
    ZNoteTag* dragged = nullptr;
    if (refusesDrop(target, uids.first(), &dragged))
        return false;
    if (!target->getTag()->getStore()->addSubTag(target->getTag()->getUid(), dragged->getUid(), 0))
        return false;
    beginInsertRows(parent, 0, 0);
    target->addChild(dragged, -1);
    endInsertRows();
    emit childDroped(parent);
    return true;
}
