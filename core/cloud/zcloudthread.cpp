/*
 * Runs the queued tasks one after another inside the call to run(), then either drops the rest
 * when cancelled or schedules the follow-up call; both ways end with finished().
 */
#include "zcloudthread.h"

#include "zcloudtask.h"
#include "zlog.h"
#include "ztimer.h"

#include <QElapsedTimer>

ZCloudThread::ZCloudThread() : QObject(nullptr)
{
}

ZCloudThread::~ZCloudThread()
{
    qDeleteAll(tasks);
}

void ZCloudThread::run()
{
    if (running)
        return;
    running = true;
    QElapsedTimer timer;
    timer.start();
    // The loop walks a copy because each task that has run leaves the member list before it is
    // deleted, which keeps the destructor from freeing it again.
    const QList<ZCloudTask*> list = tasks;
    for (ZCloudTask* task : list) {
        if (cancelled)
            break;
        if (task->execute() != 0) {
            failed = true;
            if (task->type == ZCloudTask::Download)
                failedDownloads << task->downloadTarget();
        }
        tasks.removeOne(task);
        delete task;
    }
    // A cancel that came during the last task also ends here, so the follow-up is not scheduled.
    if (cancelled) {
        qDeleteAll(tasks);
        tasks.clear();
        running = false;
        emit finished();
        return;
    }
    if (!method.isEmpty() && target) {
        ZLOG_DEBUG() << "invokeMethod:" << method;
        ZTimer::singleShotP(1, target, method.toUtf8().left(127).constData(), arg);
    }
    ZLOG_DEBUG() << "done thread time:" << timer.elapsed();
    running = false;
    emit finished();
}

void ZCloudThread::cancel()
{
    cancelled = true;
}
