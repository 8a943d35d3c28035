#ifndef ZOBJECTPOOL_H
#define ZOBJECTPOOL_H

#include "tolvarnotegui_global.h"

#include <QDockWidget>
#include <QList>
#include <QPointer>

class ZNote;
class ZNoteMainGui;
class ZThing;

// The object pool docked at the bottom of the main window: the things the
// user collected to act on all at once.
class TOLVARNOTEGUI_EXPORT ZObjectPool : public QDockWidget
{
    Q_OBJECT
public:
    explicit ZObjectPool(QWidget* parent = nullptr);
    ~ZObjectPool() override;

    void setMainGui(ZNoteMainGui* gui) { m_mainGui = gui; }
    ZNoteMainGui* mainGui() const { return m_mainGui; }

    void add2PoolList(ZThing* thing);
    void add2PoolList(QList<ZNote*> list);
    void clearPoolList();
    QList<ZThing*> getPoolList() const;

private:
    ZNoteMainGui* m_mainGui = nullptr;
    QList<QPointer<ZThing>> m_things;
};

#endif
