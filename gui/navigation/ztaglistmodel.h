/*
 * Declares a one-column, editable model over tag pointers. Its own state is the list, the store
 * for new tags, the note-number switch and the replacement fonts; names, styles and counts are
 * read from the tags on each call. setList announces a reset, while setCurrStore and
 * setShowNoteNum just set a value and signal nothing.
 */
#ifndef ZTAGLISTMODEL_H
#define ZTAGLISTMODEL_H

#include "tolvarnotegui_global.h"
#include "zfontreplacement.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

class ZNoteStore;
class ZNoteTag;

// A flat list of tags with the tag tree's display texts (display style,
// font replacement, name, note count when asked for).
class TOLVARNOTEGUI_EXPORT ZTagListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZTagListModel(QObject* parent = nullptr);

    void updateReplaceFont();
    // The tags must stay alive for as long as they are listed.
    void setList(QList<ZNoteTag*>& list);
    QList<ZNoteTag*> list() const { return m_tags; }
    void setCurrStore(ZNoteStore* store) { m_store = store; }
    void setShowNoteNum(bool show) { m_showNoteNum = show; }
    bool isShowNoteNum() const { return m_showNoteNum; }
    // Takes every occurrence of the tag out of the list.
    void removeTag(ZNoteTag* tag);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    // Null for an invalid index and for the blank row of an empty list.
    ZNoteTag* tagAt(const QModelIndex& index) const;
    QString displayText(ZNoteTag* tag) const;
    QString sortKey(ZNoteTag* tag) const;

    QList<ZNoteTag*> m_tags;
    // Used by insertRows when the parent index gives no tag; null means the session's default
    // store.
    ZNoteStore* m_store = nullptr;
    bool m_showNoteNum = false;
    ZFontReplacement m_fonts;
};

#endif
