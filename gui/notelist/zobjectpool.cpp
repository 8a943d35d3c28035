#include "zobjectpool.h"

#include "znote.h"

ZObjectPool::ZObjectPool(QWidget* parent)
    : QDockWidget(parent, Qt::WindowFlags())
{
    setWindowTitle(tr("Object Pool"));
}

ZObjectPool::~ZObjectPool() = default;

void ZObjectPool::add2PoolList(ZThing* thing)
{
    if (!thing)
        return;
    for (const QPointer<ZThing>& held : qAsConst(m_things)) {
        if (held == thing)
            return;
    }
    m_things.append(thing);
}

void ZObjectPool::add2PoolList(QList<ZNote*> list)
{
    for (ZNote* note : list)
        add2PoolList(note);
}

void ZObjectPool::clearPoolList()
{
    m_things.clear();
}

QList<ZThing*> ZObjectPool::getPoolList() const
{
    QList<ZThing*> things;
    for (const QPointer<ZThing>& held : m_things) {
        if (held)
            things.append(held.data());
    }
    return things;
}
