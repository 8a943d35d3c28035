/*
 * Maps a flat list of notes onto the cells of a grid and sorts it. setNoteList fills m_loaded, the
 * order handed in, and m_shown, the order the cells read; sortByRole rebuilds m_shown from
 * m_loaded. Cell lookups go through noteAt, which gives null for an invalid index, a cell past the
 * end and a released note alike. setNoteList and setColumnNum reset the model, but sortByRole does
 * not, so its caller has to make the views read the cells again.
 */
#include "znotetablemodel.h"

#include "zalphanumcomparer.h"
#include "zitemroles.h"
#include "znote.h"

#include <QIcon>
#include <algorithm>

ZNoteTableModel::ZNoteTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int ZNoteTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The empty grid keeps one row: the list view puts its hint there.
    if (m_shown.isEmpty())
        return 1;
    const int count = m_shown.size();
    const int columns = int(m_columns);
    // A partly filled last row counts as a row: 7 notes over 3 columns give 2 + 1 = 3 rows.
    return count / columns + (count % columns ? 1 : 0);
}

int ZNoteTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns);
}

int ZNoteTableModel::positionOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    // With 4 columns, row 2 and column 1 give position 9. findMatchItem does the reverse.
    return index.row() * int(m_columns) + index.column();
}

ZNote* ZNoteTableModel::noteAt(const QModelIndex& index) const
{
    const int position = positionOf(index);
    // The last row can have cells past the end of the list, so a valid index may still have no
    // note.
    if (position < 0 || position >= m_shown.size())
        return nullptr;
    return m_shown.at(position).data();
}

QList<ZNote*> ZNoteTableModel::noteList() const
{
    QList<ZNote*> alive;
    alive.reserve(m_shown.size());
    for (const QPointer<ZNote>& note : m_shown) {
        // Released notes are left out, so a position in this list can differ from the position in
        // the grid.
        if (note)
            alive.append(note.data());
    }
    return alive;
}

QList<ZNote*> ZNoteTableModel::loadedList() const
{
    QList<ZNote*> alive;
    alive.reserve(m_loaded.size());
    for (const QPointer<ZNote>& note : m_loaded) {
        if (note)
            alive.append(note.data());
    }
    return alive;
}

bool ZNoteTableModel::hasReleasedNotes() const
{
    return std::any_of(m_shown.cbegin(), m_shown.cend(),
                       [](const QPointer<ZNote>& note) { return note.isNull(); });
}

QVariant ZNoteTableModel::data(const QModelIndex& index, int role) const
{
    ZNote* note = noteAt(index);
    if (!note)
        return QVariant();
    switch (role) {
    case ZItemRole:
        return QVariant::fromValue<ZNote*>(note);
    case ZUidRole:
        return note->getUid();
    case ZNameRole:
        return note->getName();
    case ContentRole:
        return note->getContent(true);
    case IconRole: {
        static const QIcon icon(QStringLiteral(":/tolvarnote.png"));
        return icon;
    }
    case SeqRole:
        return note->getSeq();
    case PositionRole:
        return positionOf(index);
    default:
        return QVariant();
    }
}

Qt::ItemFlags ZNoteTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Staying enabled lets the view report a press on an empty cell, while the cell can be neither
    // selected nor dragged.
    if (!noteAt(index))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags result = QAbstractTableModel::flags(index) | Qt::ItemIsDropEnabled;
    // Either lock is enough to stop dragging; drops stay enabled under both.
    if (!m_lockDnd && !m_lockList)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

void ZNoteTableModel::setColumnNum(unsigned int n)
{
    beginResetModel();
    // At least one column, because rowCount and findMatchItem divide by this number.
    m_columns = qMax(1u, n);
    endResetModel();
}

void ZNoteTableModel::setNoteList(const QList<ZNote*>& list, bool lock)
{
    beginResetModel();
    m_loaded.clear();
    for (ZNote* note : list)
        m_loaded.append(note);
    // A new list starts in the order handed in; an earlier sort is not carried over.
    m_shown = m_loaded;
    m_lockList = lock;
    endResetModel();
}

QString ZNoteTableModel::sortKey(ZNote* note, int role)
{
    if (!note)
        return QString();
    switch (role) {
    case ZUidRole:
        return note->getUid();
    case ZNameRole:
        return note->getName();
    case ContentRole:
        return note->getContent(true);
    case SeqRole:
        return note->getDigest();
    default:
        return QString();
    }
}

void ZNoteTableModel::sortByRole(int role, int order)
{
    const bool descending = order == 1;
    QList<QPointer<ZNote>> reversed = m_loaded;
    std::reverse(reversed.begin(), reversed.end());
    // The list is loaded with the highest sequence first: a loaded 3, 2, 1 is shown as it is when
    // descending and as 1, 2, 3 when ascending.
    if (role == SeqRole) {
        // The loaded order is the sequence order: nothing to compare.
        m_shown = descending ? m_loaded : reversed;
        return;
    }
    // A released note stays in the list as null and sorts by an empty key, so the number of
    // entries doesn't change.
    QList<ZNote*> sorted;
    for (const QPointer<ZNote>& note : descending ? reversed : m_loaded)
        sorted.append(note.data());
    if (sorted.size() > 1)
        quickSortList(sorted, 0, sorted.size() - 1, role, descending);
    m_shown.clear();
    for (ZNote* note : qAsConst(sorted))
        m_shown.append(note);
}

void ZNoteTableModel::quickSortList(QList<ZNote*>& list, int low, int high, int role, bool descending)
{
    if (low < 0 || high >= list.size() || low >= high)
        return;
    // Keys can be costly (bodies, digests): each is read once per sort.
    QStringList keys;
    // Keys are read for the whole list even if only a part is sorted, so that both lists share the
    // same indexes.
    keys.reserve(list.size());
    for (ZNote* note : list)
        keys.append(sortKey(note, role));
    quickSortKeys(list, keys, low, high, descending);
}

void ZNoteTableModel::quickSortKeys(QList<ZNote*>& list, QStringList& keys, int low, int high,
                                    bool descending)
{
    int left = low;
    int right = high;
    // The pivot is a copy, since the swaps below move the keys around. Sorting b, a, c ascending
    // takes a as pivot, swaps the first two to a, b, c and then only has b, c left to sort.
    const QString pivot = keys.at((low + high) / 2);
    while (left <= right) {
        // Near side: before the pivot ascending, after it descending.
        while (left <= high && ZAlphanumComparer::sort(keys.at(left), pivot, descending))
            ++left;
        while (right >= low && ZAlphanumComparer::sort(keys.at(right), pivot, !descending))
            --right;
        // The scans may have passed each other; swapping then would put two entries back on the
        // wrong sides.
        if (right < left)
            break;
        if (left != right) {
            // Notes and keys are swapped together, otherwise a key would no longer belong to the
            // note at its index.
            list.swapItemsAt(left, right);
            keys.swapItemsAt(left, right);
        }
        ++left;
        --right;
    }
    if (low < right)
        quickSortKeys(list, keys, low, right, descending);
    if (left < high)
        quickSortKeys(list, keys, left, high, descending);
}

QModelIndexList ZNoteTableModel::findMatchItem(int role, const QVariant& value)
{
    QModelIndexList found;
    if (m_shown.isEmpty())
        return found;
    // Qt's match() stays in the column of its start index, so this looks down column 0 only and
    // takes the first value with the given prefix. With 4 columns it sees entries 0, 4, 8 and so
    // on.
    found = match(index(0, 0), role, value, 1, Qt::MatchStartsWith | Qt::MatchWrap);
    if (!found.isEmpty())
        return found;
    // The second pass covers the cells of all columns, but compares uids in full, whatever role
    // was asked for.
    const QString uid = value.toString();
    const int columns = int(m_columns);
    for (int k = 0; k < m_shown.size(); ++k) {
        ZNote* note = m_shown.at(k).data();
        if (note && note->getUid() == uid) {
            // Turns the position back into a cell: entry 9 with 4 columns is row 2, column 1.
            found.append(index(k / columns, k % columns));
            break;
        }
    }
    return found;
}
