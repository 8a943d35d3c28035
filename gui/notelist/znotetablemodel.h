#ifndef ZNOTETABLEMODEL_H
#define ZNOTETABLEMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class ZNote;

// The note grid: the note list laid out row by row over a fixed number of
// columns, one note per cell. Cell (r, c) shows entry r * columns + c of the
// shown list; positions past its end are empty cells. Keeps the list as it
// was handed in, so that every sort starts from the same order, and writes
// and accepts the note and tag drag formats. A store releases a deleted
// note before the grid is reloaded: the grid holds its notes guarded, and a
// released note's cell reads as empty until then.
//
// Definitions: cells, roles and sorting in znotetablemodel.cpp; drag and
// drop in znotetablemodel_dnd.cpp.
class TOLVARNOTEGUI_EXPORT ZNoteTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Roles the grid adds to the shared item roles.
    enum {
        ContentRole = 135,
        IconRole = 136,
        SeqRole = 137,
        PositionRole = 2012
    };

    explicit ZNoteTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    void setColumnNum(unsigned int n);
    void setLockDnd(bool lock) { m_lockDnd = lock; }
    bool isLockDnd() const { return m_lockDnd; }
    bool isListLocked() const { return m_lockList; }
    void setNoteList(const QList<ZNote*>& list, bool lock);
    // The shown notes still alive, in their shown order.
    QList<ZNote*> noteList() const;
    // The same in the order they were handed in, which every sort starts from.
    QList<ZNote*> loadedList() const;
    // Whether a shown note has been released since the list was handed in.
    bool hasReleasedNotes() const;
    // The note of a cell; null for an empty cell or an invalid index.
    ZNote* noteAt(const QModelIndex& index) const;
    // Position of a cell in the shown list (r * columns + c).
    int positionOf(const QModelIndex& index) const;

    // order 1 sorts descending, anything else ascending. Does not reset.
    void sortByRole(int role, int order);
    // Natural-order sort of list[low..high] by the text key of role.
    void quickSortList(QList<ZNote*>& list, int low, int high, int role, bool descending);
    QModelIndexList findMatchItem(int role, const QVariant& value);

signals:
    void onEditing(QModelIndex index);

private:
    static QString sortKey(ZNote* note, int role);
    void quickSortKeys(QList<ZNote*>& list, QStringList& keys, int low, int high, bool descending);
    bool dropNote(const QMimeData* data, const QModelIndex& parent);
    bool dropTags(const QMimeData* data, const QModelIndex& parent);

    QList<QPointer<ZNote>> m_loaded;
    QList<QPointer<ZNote>> m_shown;
    unsigned int m_columns = 1;
    bool m_lockDnd = false;
    bool m_lockList = false;
};

#endif
