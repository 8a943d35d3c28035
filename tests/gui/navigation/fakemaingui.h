/*
 * Stands in for the main window in view tests: what a view asks is appended to public lists and
 * counters, and the current note, category and status bar are whatever the test puts there.
 * loadNoteStore logs the file name before deciding anything, so a load that ends in null because
 * openStores is false or failLoads is true can still be checked.
 */
#ifndef FAKEMAINGUI_H
#define FAKEMAINGUI_H

#include "znote.h"
#include "znotecategory.h"
#include "znotegui.h"
#include "znotesession.h"
#include "znotestore.h"
#include "ztabmetadata.h"

#include <QStatusBar>
#include <QStringList>

// Records what the navigation views ask of the main window. With
// `openStores` set, loading and closing stores go through the session as in
// the program.
class FakeMainGui : public ZNoteGui
{
public:
    // Tabs handed to addTab2Center are owned here; the store, note and category pointers are not.
    ~FakeMainGui() override { qDeleteAll(tabs); }

    void add2PoolList(QList<ZNote*> list) override
    {
        ++poolCalls;
        for (ZNote* n : list)
            pool << n->getName();
    }
    void add2PoolList(ZThing* thing) override
    {
        // Counted before the null check, so poolCalls can be 1 while pool stays empty.
        ++poolCalls;
        if (thing)
            pool << thing->getName();
    }
    ZNote* getCurrNote() override { return currNote; }
    ZNoteCategory* getCurrCategory() override { return currCategory; }
    void closeNoteStore(ZNoteStore* store) override
    {
        closed << store;
        if (openStores)
            ZNoteSession::getInstance()->closeStore(store);
    }
    ZNoteStore* loadNoteStore(const QString& fileName) override
    {
        loaded << fileName;
        if (!openStores || failLoads)
            return nullptr;
        ZNoteStore* store = ZNoteSession::getInstance()->loadStore(fileName);
        // A store that is already loaded is not read a second time.
        if (store && !store->isLoaded())
            store->loadDb();
        return store;
    }
    int addTab2Center(ZTabMetaData* meta) override
    {
        tabs << meta;
        return 0;
    }
    QStatusBar* getStatusBar() override { return statusBar; }

    QStringList pool;
    int poolCalls = 0;
    ZNote* currNote = nullptr;
    ZNoteCategory* currCategory = nullptr;
    QList<ZNoteStore*> closed;
    QStringList loaded;
    QList<ZTabMetaData*> tabs;
    bool openStores = false;
    // Matters only with openStores set; without it a load returns null anyway.
    bool failLoads = false;
    // The window's status line, when a test gives one.
    QStatusBar* statusBar = nullptr;
};

#endif
