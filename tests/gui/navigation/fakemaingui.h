#ifndef FAKEMAINGUI_H
#define FAKEMAINGUI_H

#include "znote.h"
#include "znotecategory.h"
#include "znotegui.h"

// Records what the category view asks of the main window.
class FakeMainGui : public ZNoteGui
{
public:
    void add2PoolList(QList<ZNote*> list) override
    {
        ++poolCalls;
        for (ZNote* n : list)
            pool << n->getName();
    }
    ZNote* getCurrNote() override { return currNote; }
    ZNoteCategory* getCurrCategory() override { return currCategory; }
    void closeNoteStore(ZNoteStore* store) override { closed << store; }

    QStringList pool;
    int poolCalls = 0;
    ZNote* currNote = nullptr;
    ZNoteCategory* currCategory = nullptr;
    QList<ZNoteStore*> closed;
};

#endif
