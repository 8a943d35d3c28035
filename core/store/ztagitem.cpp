#include "ztagitem.h"

#include "zinsertbyseq.h"
#include "znotestore.h"
#include "znotetag.h"

ZTagItem::ZTagItem() : QObject(nullptr) {}

ZNoteTag* ZTagItem::getTag() { return m_tag; }
void ZTagItem::setTag(ZNoteTag* value) { m_tag = value; }
ZTagItem* ZTagItem::getParentItem() { return m_parent; }
void ZTagItem::setParentItem(ZTagItem* value) { m_parent = value; }
uint ZTagItem::getChildNum() { return uint(m_children.size()); }

ZTagItem* ZTagItem::getChild(uint no)
{
    return no < uint(m_children.size()) ? m_children.at(int(no)) : nullptr;
}

QList<ZTagItem*> ZTagItem::getChildList() { return m_children; }

ZTagItem* ZTagItem::addChild(ZNoteTag* value, int seq)
{
    for (ZTagItem* child : qAsConst(m_children)) {
        if (child->m_tag == value)
            return child;
    }
    ZTagItem* item = new ZTagItem;
    item->m_tag = value;
    item->m_parent = this;
    insertBySeq(m_children, item, seq);
    return item;
}

void ZTagItem::removeChild(ZNoteTag* value)
{
    const QList<ZTagItem*> children = m_children;
    for (ZTagItem* child : children) {
        if (child->m_tag != value)
            continue;
        m_children.removeAll(child);
        child->m_parent = nullptr;
        child->deleteLater();
    }
}

void ZTagItem::clearChild() { m_children.clear(); }

bool ZTagItem::fetchSubItems()
{
    if (!m_tag || !m_tag->getStore())
        return false;
    const QList<ZNoteTag*> tags = m_tag->getStore()->fetchSubTags(m_tag->getUid());
    for (ZNoteTag* tag : tags)
        addChild(tag, 0);
    return true;
}

QStringList ZTagItem::getDescendantTagList()
{
    if (m_tag && m_tag->getStore())
        return m_tag->getStore()->fetchDescendantTagList(m_tag->getUid());
    return QStringList();
}

QStringList ZTagItem::getAncestorTagList()
{
    QStringList result;
    if (m_parent && m_parent->m_parent && m_parent->m_tag) {
        result << m_parent->m_tag->getUid();
        result << m_parent->getAncestorTagList();
    }
    return result;
}

int ZTagItem::row()
{
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(this);
}
