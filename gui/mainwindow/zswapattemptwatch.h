#ifndef ZSWAPATTEMPTWATCH_H
#define ZSWAPATTEMPTWATCH_H

#include "tolvarnotegui_global.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class ZNoteStore;

// The step that swaps a store's database for another file (a full version,
// a snapshot, the way back) readies the window, then runs to its end before
// it returns, waiting on the cloud in event loops of its own meanwhile; it
// may fail or be refused before the swap, and then the store keeps its
// database. Tells when such a step is over, whatever came of it: the event
// loop that ran it turns again, and the store's cloud companion has done
// with it.
class TOLVARNOTEGUI_EXPORT ZSwapAttemptWatch : public QObject
{
    Q_OBJECT

public:
    explicit ZSwapAttemptWatch(QObject* parent = nullptr);

    // The step that swaps the store's database readies the window now.
    void watch(ZNoteStore* store);

signals:
    void attemptOver(ZNoteStore* store);

private:
    struct Watch
    {
        QPointer<ZNoteStore> store;
        // How deep in event loops the step was readying the window.
        int loopLevel = 0;
    };
    // Run as an event loop turns.
    void check();
    static bool isOver(const Watch& watch);
    void add(const Watch& watch);

    QList<Watch> m_watches;
    QMetaObject::Connection m_awake;
    QMetaObject::Connection m_aboutToBlock;
};

#endif
