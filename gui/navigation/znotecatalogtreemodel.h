#ifndef ZNOTECATALOGTREEMODEL_H
#define ZNOTECATALOGTREEMODEL_H

#include "tolvarnotegui_global.h"
#include "zstoretreemodel.h"

#include <QSet>
#include <QStringList>

class ZNote;
class ZNoteCategory;

// The categories of every open store as one tree: the top level holds each
// store's root and the super virtual categories. Rows point at the stores'
// own category objects; the model owns none of them. Drags carry the
// category's uid in the format "tolvarnote/category".
class TOLVARNOTEGUI_EXPORT ZNoteCatalogTreeModel : public ZStoreTreeModel
{
    Q_OBJECT

public:
    explicit ZNoteCatalogTreeModel(QObject* parent = nullptr);

    void initRoot();
    ZNoteCategory* rootCategory() const { return m_root; }

    void setLockDnd(bool lock) { m_lockDnd = lock; }
    bool isLockDnd() const { return m_lockDnd; }

    // Announces a full reset: rows are read from the categories again and
    // every node loads its children anew when it is next shown.
    void reload();

    // Takes a row's children out of the tree, announced.
    void unloadChildren(const QModelIndex& parent);
    // Loads a row's children from its store again, announced.
    void reloadChildren(const QModelIndex& parent);

    bool addSuperVirtualRow(ZNoteCategory* category);
    bool addOneVirtualRow(const QModelIndex& parent, ZNoteCategory* category);
    bool addOneVirtualLink(const QModelIndex& parent, ZNoteCategory* category);
    QModelIndexList findMatchItemRecur(QModelIndex start, int role, const QVariant& value);

    ZNoteCategory* categoryOf(const QModelIndex& index) const;
    // The display text of a category (style, font replacement, note count).
    QString displayText(ZNoteCategory* category) const;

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
    Qt::DropActions supportedDragActions() const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString mimeFormat();
    // The note grid's drag format; a note dropped on a category of its own
    // store moves into it.
    static QString noteMimeFormat();

signals:
    void childDroped(const QModelIndex& index);
    // A note dropped on a category was moved into it.
    void noteMoved(ZNote* note);

private:
    // Loads a category's children the first time the tree asks for them.
    void ensureChildren(ZNoteCategory* category) const;
    // Whether a category drop of that uid onto the target would be refused:
    // the target itself, one of its descendants, or a store root.
    bool refusesCategoryDrop(ZNoteCategory* dragged, ZNoteCategory* target) const;
    // The first uid of a drag payload in that format (null when none).
    static QString uidFromPayload(const QMimeData* data, const QString& format = mimeFormat());
    // The note of a note drag that may move into the target: a note of the
    // target's store, not in it already; never into a virtual, locked or
    // trash category.
    ZNote* droppableNote(const QMimeData* data, ZNoteCategory* target) const;
    bool moveNoteInto(ZNote* note, ZNoteCategory* target, const QModelIndex& parent);
    void resyncIfNeeded(ZNoteCategory* parentCategory);
    void resync();
    void remapPersistent();
    QModelIndex findPointer(const QModelIndex& parent, ZNoteCategory* category);

    ZNoteCategory* m_root = nullptr;
    bool m_lockDnd = false;
    mutable QSet<ZNoteCategory*> m_fetched;
};

#endif
