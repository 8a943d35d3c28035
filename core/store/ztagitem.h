#ifndef ZTAGITEM_H
#define ZTAGITEM_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QObject>
#include <QStringList>

class ZNoteTag;

// A node of the process-wide tag tree. Items made by addChild belong to the
// tree and are released by removeChild.
class TOLVARNOTECORE_EXPORT ZTagItem : public QObject
{
    Q_OBJECT
public:
    ZTagItem();

    Q_INVOKABLE ZNoteTag* getTag();
    Q_INVOKABLE void setTag(ZNoteTag* value);
    Q_INVOKABLE ZTagItem* getParentItem();
    Q_INVOKABLE void setParentItem(ZTagItem* value);
    Q_INVOKABLE uint getChildNum();
    Q_INVOKABLE ZTagItem* getChild(uint no);
    Q_INVOKABLE QList<ZTagItem*> getChildList();
    Q_INVOKABLE ZTagItem* addChild(ZNoteTag* value, int seq = 0);
    Q_INVOKABLE void removeChild(ZNoteTag* value);
    Q_INVOKABLE void clearChild();
    Q_INVOKABLE bool fetchSubItems();
    Q_INVOKABLE QStringList getDescendantTagList();
    Q_INVOKABLE QStringList getAncestorTagList();
    int row();

private:
    ZTagItem* m_parent = nullptr;
    QList<ZTagItem*> m_children;
    ZNoteTag* m_tag = nullptr;
};

Q_DECLARE_METATYPE(ZTagItem*)

#endif
