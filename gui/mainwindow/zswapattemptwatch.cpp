#include "zswapattemptwatch.h"

#include "znotestore.h"
#include "znotestorecstorage.h"

#include <QAbstractEventDispatcher>
#include <QThread>

ZSwapAttemptWatch::ZSwapAttemptWatch(QObject* parent)
    : QObject(parent)
{
}

void ZSwapAttemptWatch::watch(ZNoteStore* store)
{
    if (!store)
        return;
    Watch watch;
    watch.store = store;
    watch.loopLevel = QThread::currentThread()->loopLevel();
    add(watch);
}

void ZSwapAttemptWatch::add(const Watch& watch)
{
    // One step readying the window inside another one's loops ends with it.
    for (Watch& known : m_watches) {
        if (known.store == watch.store) {
            known.loopLevel = qMin(known.loopLevel, watch.loopLevel);
            return;
        }
    }
    m_watches.append(watch);
    if (m_awake)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher)
        return;
    m_awake = connect(dispatcher, &QAbstractEventDispatcher::awake, this, &ZSwapAttemptWatch::check);
    m_aboutToBlock = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ZSwapAttemptWatch::check);
}

bool ZSwapAttemptWatch::isOver(const Watch& watch)
{
    // A loop turning deeper than the step's own is one the step waits in.
    if (QThread::currentThread()->loopLevel() > watch.loopLevel)
        return false;
    ZNoteStoreCStorage* cloud = watch.store->cloudStorage();
    return !cloud || !cloud->isSyncing();
}

void ZSwapAttemptWatch::check()
{
    for (int i = m_watches.size() - 1; i >= 0; --i) {
        const Watch watch = m_watches.at(i);
        if (watch.store && !isOver(watch))
            continue;
        m_watches.removeAt(i);
        if (!watch.store)
            continue;
        // Told from the loop, not from inside the dispatcher's turn; a step
        // begun meanwhile is waited for in its turn.
        QMetaObject::invokeMethod(
            this,
            [this, watch]() {
                if (!watch.store)
                    return;
                ZNoteStoreCStorage* cloud = watch.store->cloudStorage();
                if (cloud && cloud->isSyncing()) {
                    add(watch);
                    return;
                }
                emit attemptOver(watch.store);
            },
            Qt::QueuedConnection);
    }
    if (m_watches.isEmpty()) {
        disconnect(m_awake);
        disconnect(m_aboutToBlock);
        m_awake = {};
        m_aboutToBlock = {};
    }
}
