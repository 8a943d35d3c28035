/*
 * Declares a read-through item model over category objects owned elsewhere. Indexes hold raw
 * category pointers, so they are good only while those objects live, and setNoteStore resets the
 * model.
 */
#ifndef ZNOTECATALOGVIEWMODEL_H
#define ZNOTECATALOGVIEWMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractItemModel>

class ZNoteCategory;
class ZNoteStore;

// The category tree for the category chooser: the loaded categories as they
// are, styled names without counts, no editing and no drops.
class TOLVARNOTEGUI_EXPORT ZNoteCatalogViewModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ZNoteCatalogViewModel(QObject* parent = nullptr);

    void setNoteStore(ZNoteStore* store);
    // The store last given to setNoteStore, null before that; the rows do not depend on it.
    ZNoteStore* noteStore() const { return m_store; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Null for an invalid index, which the callers rely on.
    ZNoteCategory* categoryOf(const QModelIndex& index) const;

    ZNoteStore* m_store = nullptr;
    // The invisible top node; while it is null the model has no rows.
    ZNoteCategory* m_root = nullptr;
};

#endif
