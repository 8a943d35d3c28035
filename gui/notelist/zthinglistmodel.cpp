/*
 * Lists things for a completion popup while their stores may delete them at any time. setThings()
 * and followStoreRows() replace m_things inside a model reset and call keepNoteRows() before it
 * ends, so that m_noteRows matches m_things row by row. data() reads the live objects, while
 * followStoreRows() uses the kept store and uid to find a note again.
 */
#include "zthinglistmodel.h"

#include "zcurrentnote.h"
#include "zexactvariant.h"
#include "zitemroles.h"
#include "znote.h"
#include "znotecategory.h"
#include "znotestore.h"
#include "znotetag.h"

#include <QIcon>

ZThingListModel::ZThingListModel()
    : QAbstractListModel(nullptr)
{
    zRegisterGuiMetaTypes();
}

// Defined here because QScopedPointer needs the complete ZNoteTag to delete the placeholder, and
// the header only declares that class.
ZThingListModel::~ZThingListModel() = default;

ZNoteTag* ZThingListModel::placeholder() const
{
    return m_placeholder.data();
}

void ZThingListModel::setThings(const QList<ZThing*>& things, ZNoteStore* store)
{
    beginResetModel();
    m_things.clear();
    for (ZThing* thing : things)
        m_things.append(thing);
    if (m_things.isEmpty()) {
        // The placeholder is made once and reused by later empty results; only its store changes.
        if (!m_placeholder) {
            m_placeholder.reset(new ZNoteTag);
            m_placeholder->setUid(QStringLiteral("Empty List."));
            m_placeholder->setName(tr("Empty List."));
        }
        // Never stored: the store is only where it would have come from.
        m_placeholder->setStore(store);
        m_things.append(m_placeholder.data());
    }
    keepNoteRows();
    endResetModel();
}

// Must run while the notes are still alive, since store and uid are read from the objects
// themselves. Other things get a blank entry, which keeps the row numbers of both lists equal.
void ZThingListModel::keepNoteRows()
{
    m_noteRows.clear();
    for (const QPointer<ZThing>& thing : qAsConst(m_things)) {
        NoteRow row;
        if (ZNote* note = qobject_cast<ZNote*>(thing.data())) {
            row.store = note->getStore();
            row.uid = note->getUid();
        }
        m_noteRows.append(row);
    }
}

QList<ZThing*> ZThingListModel::things() const
{
    QList<ZThing*> list;
    for (const QPointer<ZThing>& thing : m_things)
        list.append(thing.data());
    return list;
}

bool ZThingListModel::followStoreRows(ZNoteStore* store)
{
    // Without an open database nothing can be looked up, so the rows stay as they are.
    if (!store || !store->isDatabaseOpen())
        return false;
    QList<QPointer<ZThing>> now;
    bool changed = false;
    for (int row = 0; row < m_things.size(); ++row) {
        const QPointer<ZThing>& thing = m_things.at(row);
        const NoteRow& key = m_noteRows.value(row);
        // Categories, tags and the placeholder have an empty uid and pass through, as do notes of
        // other stores.
        if (key.uid.isEmpty() || key.store != store) {
            now.append(thing);
            continue;
        }
        ZNote* held = qobject_cast<ZNote*>(thing.data());
        ZNote* stored = ZCurrentNote::of(store, held, key.uid);
        if (stored == held) {
            now.append(thing);
            continue;
        }
        // The store now answers with another object than the row holds. With rows tag, note a and
        // note b, where a was loaded anew and b is now a trashed new object, the result is the tag
        // and the new a.
        changed = true;
        // A search lists no trashed notes.
        if (stored && !(stored->getNoteflag() & 1))
            now.append(stored);
    }
    // Without a change the model is not reset, so a view keeps its selection and scroll position.
    if (!changed)
        return false;
    beginResetModel();
    m_things = now;
    keepNoteRows();
    endResetModel();
    return true;
}

int ZThingListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_things.size();
}

int ZThingListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ZThingListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_things.size())
        return QVariant();
    // The pointer turns null when the thing is deleted; the row stays but answers with empty
    // values.
    ZThing* thing = m_things.at(index.row());
    if (!thing)
        return QVariant();
    ZNoteCategory* category = qobject_cast<ZNoteCategory*>(thing);
    ZNoteTag* tag = qobject_cast<ZNoteTag*>(thing);
    ZNote* note = qobject_cast<ZNote*>(thing);
    switch (role) {
    case Qt::DisplayRole:
        // A category named Work with 12 notes reads Work(12).
        if (category)
            return category->getName() + QStringLiteral("(%1)").arg(category->getNoteNum());
        if (tag)
            return tag->getName() + QStringLiteral("(%1)").arg(tag->getNoteNum());
        // An untitled note by the start of its text.
        if (note && note->getName().trimmed().isEmpty())
            return note->getDigest().simplified().left(40);
        return thing->getName();
    case Qt::DecorationRole:
        return QIcon(thing->getIcon());
    case ZItemRole:
        if (category)
            return QVariant::fromValue(category);
        if (tag)
            return QVariant::fromValue(tag);
        if (note)
            return QVariant::fromValue(note);
        return QVariant();
    default:
        return QVariant();
    }
}
