#ifndef ZTAGTREEMODEL_H
#define ZTAGTREEMODEL_H

#include "tolvarnotegui_global.h"
#include "zstoretreemodel.h"

#include <QStringList>

class ZNoteTag;
class ZTagItem;

// The tags of every open store as one tree: under an invisible root (the
// super tag item) one row per store over its root tag, below it the store's
// tag hierarchy. A tag linked under several parents shows under each. Rows
// point at the stores' tag items; the model owns none of them. Drags carry
// the tag's uid (and its ancestors' uids) in the format "tolvarnote/tag";
// a drop links the dragged tag under the tag it lands on.
class TOLVARNOTEGUI_EXPORT ZTagTreeModel : public ZStoreTreeModel
{
    Q_OBJECT

public:
    explicit ZTagTreeModel(QObject* parent = nullptr);

    // Takes the super tag item as root and reads the replacement fonts.
    void initRoot();
    ZTagItem* rootItem() const { return m_root; }

    // Whether tag rows accept drops.
    void setLockDnd(bool lock) { m_dropEnabled = lock; }
    bool isLockDnd() const { return m_dropEnabled; }
    // Whether a drag carries the dragged tags' ancestors after each uid.
    void setAncestorFlag(bool on) { m_ancestors = on; }
    bool ancestorFlag() const { return m_ancestors; }
    // Announces a full reset (the rows are read from the nodes again).
    void reload();

    // Links the tag under the tag of the parent row and shows it as that
    // row's last child; false when it is there already or the store refuses.
    bool linkUnder(const QModelIndex& parent, ZNoteTag* tag);
    QModelIndexList findMatchItemRecur(QModelIndex start, int role, const QVariant& value);
    static QIcon overlayIcon(const QIcon& base, const QIcon& overlay, int corner);

    ZTagItem* itemOf(const QModelIndex& index) const;
    // A row directly below the invisible root: one store.
    bool isStoreItem(ZTagItem* item) const;
    QString displayText(ZNoteTag* tag) const;
    // The sort and filter key of a name: the pinyin initial of a leading
    // CJK ideograph, else the whole name.
    static QString sortKey(const QString& name);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString mimeFormat();
    // The uids a tag payload carries, in order (empty texts included).
    static QStringList payloadUids(const QMimeData* data);

signals:
    void childDroped(const QModelIndex& index);

private:
    // Fetches a node's sub-tags the first time they are needed.
    void ensureChildren(ZTagItem* item) const;
    // Whether a drop of the tag `id` on the target node is refused; the
    // dragged tag is handed back when it is taken.
    bool refusesDrop(ZTagItem* target, const QString& id, ZNoteTag** dragged) const;

    ZTagItem* m_root = nullptr;
    bool m_dropEnabled = false;
    bool m_ancestors = true;
};

#endif
