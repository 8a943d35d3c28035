#ifndef ZCLOUDTHREAD_H
#define ZCLOUDTHREAD_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

struct ZCloudTask;

// Runs a list of tasks, each on the storage it names, on the GUI thread;
// then schedules the follow-up slot `method` of `target` with `arg`.
class TOLVARNOTECORE_EXPORT ZCloudThread : public QObject
{
    Q_OBJECT
public:
    ZCloudThread();
    ~ZCloudThread() override;

    QPointer<QObject> target;
    QString method;
    QVariant arg;
    QList<ZCloudTask*> tasks; // owned
    bool cancelled = false;
    bool failed = false;      // a task reported a failure
    // Local files of the downloads that failed: whatever lies there, empty
    // or not, is no file of the cloud's.
    QStringList failedDownloads;
    bool running = false;

signals:
    void finished();

public slots:
    void run();
    void cancel();
};

#endif
