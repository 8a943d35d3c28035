#ifndef ZTHINGLISTMODEL_H
#define ZTHINGLISTMODEL_H

#include "tolvarnotegui_global.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QScopedPointer>

class ZNoteStore;
class ZNoteTag;
class ZThing;

// The rows of the search box's completion list: categories and tags with
// their note counts, and notes by their titles. The things belong to their
// stores (a row whose thing went away shows nothing); the "Empty List." row
// shown for a search without result belongs to the model.
class TOLVARNOTEGUI_EXPORT ZThingListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    ZThingListModel();
    ~ZThingListModel() override;

    // Shows the things; an empty list shows the placeholder of the store.
    void setThings(const QList<ZThing*>& things, ZNoteStore* store);
    QList<ZThing*> things() const;
    // The notes of the store go on as the store holds them now, by uid; a
    // note whose row went, or that went to the trash, leaves. True when a
    // row changed (the model was reset).
    bool followStoreRows(ZNoteStore* store);
    // The "Empty List." row, null until an empty result was shown.
    ZNoteTag* placeholder() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<QPointer<ZThing>> m_things;
    // Per row, the store and uid of a note, which outlive an object the
    // store let go (its database was swapped); no store for other things.
    struct NoteRow {
        QPointer<ZNoteStore> store;
        QString uid;
    };
    QList<NoteRow> m_noteRows;
    void keepNoteRows();
    QScopedPointer<ZNoteTag> m_placeholder;
};

#endif
