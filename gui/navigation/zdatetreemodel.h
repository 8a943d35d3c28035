#ifndef ZDATETREEMODEL_H
#define ZDATETREEMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractItemModel>

class ZDateItem;
class ZNoteCounter;
class ZNoteStore;

// The creation dates of the notes of every open store as a tree: stores,
// then years, months and days (newest first, as the counters come), each
// with the number of notes created in it. Built as a whole from the
// stores' per-day counters; the model owns the nodes.
class TOLVARNOTEGUI_EXPORT ZDateTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ZDateTreeModel(QObject* parent = nullptr);
    ~ZDateTreeModel() override;

    // Drops every node and builds one store node per open store, in the
    // session's order. Announces nothing: the view attaches the model anew.
    void initTree();
    void buildTree(ZNoteStore* store, ZDateItem* storeNode);
    // Files one counter ("yyyy-MM-dd" and a count) under the store node;
    // answers the day node.
    ZDateItem* buildTreeNode(ZNoteCounter* counter, ZDateItem* storeNode);
    void clearTreeNode(ZDateItem* node);
    // initTree announced as a reset, for views that keep the model attached.
    void rebuild();

    ZDateItem* rootItem() const { return m_root; }
    ZDateItem* itemOf(const QModelIndex& index) const;
    void setLockDnd(bool lock) { m_lockDnd = lock; }
    bool isLockDnd() const { return m_lockDnd; }
    void setShowNoteNum(bool show) { m_showNoteNum = show; }
    bool isShowNoteNum() const { return m_showNoteNum; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void childDroped(const QModelIndex& index);

private:
    static ZDateItem* childNamed(ZDateItem* parent, const QString& name);

    ZDateItem* m_root = nullptr;
    bool m_lockDnd = false;
    bool m_showNoteNum = true;
};

#endif
