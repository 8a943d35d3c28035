/*
 * Keeps the two-way links of the date tree: addChild sets both sides, while the constructor sets
 * only the upward one, so row() answers -1 for a node never added.
 */
#include "zdateitem.h"

#include "znotestore.h"

ZDateItem::ZDateItem(ZDateItem* parent)
    : m_parent(parent)
{
}

ZDateItem::~ZDateItem() = default;

int ZDateItem::row() const
{
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(const_cast<ZDateItem*>(this));
}

void ZDateItem::addChild(ZDateItem* child)
{
    if (!child)
        return;
    child->m_parent = this;
    m_children.append(child);
}

QList<ZDateItem*> ZDateItem::takeChildren()
{
    QList<ZDateItem*> taken;
    taken.swap(m_children);
    return taken;
}
