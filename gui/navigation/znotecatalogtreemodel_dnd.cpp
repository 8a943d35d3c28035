/*
 * Packs dragged categories into a byte stream of uids, and on a drop checks the payload, hands the
 * move to the target's store and announces the result. The category format is looked at first; a
 * payload without it is handled as a note through droppableNote. canDropMimeData gives the answer
 * in advance, dropMimeData tests again and acts, and both ways of dropping a note end in
 * moveNoteInto. The uid is looked up in the target's store, so the drag itself carries no store.
 */
#include "znotecatalogtreemodel.h"

#include "zitemroles.h"
#include "zlog.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"

#include <QDataStream>
#include <QMimeData>

QString ZNoteCatalogTreeModel::mimeFormat() { return QStringLiteral("tolvarnote/category"); }

QString ZNoteCatalogTreeModel::noteMimeFormat() { return QStringLiteral("tolvarnote/note"); }

// Categories of the tree itself, and notes dragged from the note grid.
QStringList ZNoteCatalogTreeModel::mimeTypes() const { return QStringList{mimeFormat(), noteMimeFormat()}; }

// The store moves a dropped category or note itself; a Move drop would make
// the view take the dragged row out once more, so only copies are offered.
Qt::DropActions ZNoteCatalogTreeModel::supportedDropActions() const { return Qt::CopyAction; }

Qt::DropActions ZNoteCatalogTreeModel::supportedDragActions() const { return Qt::CopyAction; }

QMimeData* ZNoteCatalogTreeModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version is fixed to the one uidFromPayload reads with; changing one side alone could
    // make the uid unreadable.
    stream.setVersion(QDataStream::Qt_4_8);
    // The uids are written one after another with no count. For dragged rows A and B the stream
    // holds both, but uidFromPayload reads back just A.
    for (const QModelIndex& idx : indexes) {
        if (ZNoteCategory* category = categoryOf(idx))
            stream << category->getUid();
    }
    // The format is set even if no row had a category; the payload is then empty and reads back as
    // a null uid, which the drop methods refuse.
    data->setData(mimeFormat(), bytes);
    return data;
}

QString ZNoteCatalogTreeModel::uidFromPayload(const QMimeData* data, const QString& format)
{
    QByteArray bytes = data->data(format);
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    QString uid;
    stream >> uid;
    return uid;
}

bool ZNoteCatalogTreeModel::refusesCategoryDrop(ZNoteCategory* dragged, ZNoteCategory* target) const
{
    if (!dragged || !target)
        return true;
    if (target->getFlag() & ZCATEGORY_ROOT)
        return true;
    // Walks from the target up to the top. With A above B above C, dropping A on C visits C, B,
    // then A and is refused, since A would end up inside itself; dropping C on A visits just A and
    // what lies above it, and passes.
    for (ZNoteCategory* c = target; c; c = c->getParentCategory()) {
        if (c == dragged || c->getUid() == dragged->getUid())
            return true;
    }
    return false;
}

ZNote* ZNoteCatalogTreeModel::droppableNote(const QMimeData* data, ZNoteCategory* target) const
{
    // A null target, or one without a store, is refused here, so callers may pass the result of
    // categoryOf untested.
    ZNoteStore* store = target ? target->getStore() : nullptr;
    if (!store || (target->getFlag() & (ZCATEGORY_VIRTUAL | ZCATEGORY_LOCKED | ZCATEGORY_TRASH)))
        return nullptr;
    const QString uid = uidFromPayload(data, noteMimeFormat());
    if (uid.isEmpty())
        return nullptr;
    // A uid of another store names no note of this one.
    ZNote* note = store->loadNote(uid);
    if (!note || note->getStore() != store || note->getCategoryId() == target->getUid())
        return nullptr;
    return note;
}

bool ZNoteCatalogTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                            const QModelIndex& parent) const
{
    if (action == Qt::IgnoreAction)
        return true;
    if (m_lockDnd || !data)
        return false;
    // The store moves the note: a Move would make the grid take its cell out.
    if (!data->hasFormat(mimeFormat()))
        return action == Qt::CopyAction && data->hasFormat(noteMimeFormat()) && droppableNote(data, categoryOf(parent));
    ZNoteCategory* target = categoryOf(parent);
    ZNoteStore* store = target ? target->getStore() : nullptr;
    if (!store)
        return false;
    const QString uid = uidFromPayload(data);
    if (uid.isNull())
        return false;
    // The uid is tried as a category first and as a note second, the same order dropMimeData uses.
    if (ZNoteCategory* dragged = store->loadCategory(uid, false))
        return !refusesCategoryDrop(dragged, target);
    return store->loadNote(uid) != nullptr;
}

bool ZNoteCatalogTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                         const QModelIndex& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data)
        return false;
    if (!data->hasFormat(mimeFormat())) {
        if (m_lockDnd || action != Qt::CopyAction || !data->hasFormat(noteMimeFormat()))
            return false;
        ZNoteCategory* target = categoryOf(parent);
        // Tested again at the drop itself, because moveNoteInto relies on a target that has a
        // store and does not check it.
        ZNote* note = droppableNote(data, target);
        return note && moveNoteInto(note, target, parent);
    }
    const QString uid = uidFromPayload(data);
    if (uid.isNull()) {
        ZLOG_WARN() << "no selectionModel ZNoteCategory";
        return false;
    }
    ZNoteCategory* target = categoryOf(parent);
    ZNoteStore* store = target ? target->getStore() : nullptr;
    if (!store)
        return false;

    if (ZNoteCategory* dragged = store->loadCategory(uid, false)) {
        if (refusesCategoryDrop(dragged, target))
            return false;
        // The former parent has to be looked up before the move; afterwards the same uid would be
        // found under its new parent.
        const QModelIndexList found = findMatchItemRecur(index(0, 0), ZUidRole, uid);
        const QModelIndex formerParent = found.isEmpty() ? QModelIndex() : found.first().parent();
        // Persistent indexes are remapped between the two layout signals, because views go back to
        // theirs on layoutChanged. The closing signal is sent for a refused move too, as the
        // opening one needs its pair.
        emit layoutAboutToBeChanged();
        const bool moved = store->moveCategoryBefore(dragged, target);
        remapPersistent();
        emit layoutChanged();
        if (!moved)
            return false;
        if (formerParent.isValid())
            emit childDroped(formerParent);
        // The target's parent is announced, or the target itself if it lies on the top level and
        // has no parent row.
        const QModelIndex targetParent = parent.parent();
        emit childDroped(targetParent.isValid() ? targetParent : parent);
        return true;
    }

    ZNote* note = store->loadNote(uid);
    if (!note || note->getStore() != store)
        return false;
    return moveNoteInto(note, target, parent);
}

bool ZNoteCatalogTreeModel::moveNoteInto(ZNote* note, ZNoteCategory* target, const QModelIndex& parent)
{
    ZNoteStore* store = target->getStore();
    // Looked up before setCategoryId below, while the note still names the category it is leaving.
    ZNoteCategory* current = store->loadCategory(note->getCategoryId(), false);
    // The store goes first: if it refuses, the note keeps its category id and no signal is sent.
    if (!store->moveNote2Category(note, current, target))
        return false;
    note->setCategoryId(target->getUid());
    if (current != target)
        emit childDroped(parent.parent());
    emit noteMoved(note);
    return true;
}
