#ifndef ZCSTRANSATION_H
#define ZCSTRANSATION_H

#include "tolvarnotecore_global.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

struct ZCloudTask;
class ZNoteStoreCStorage;

// A titled list of tasks replayed on every enabled storage of a store,
// recorded in <root>/cache/<title>.log before it runs. A task that names a
// storage runs on that storage only.
class TOLVARNOTECORE_EXPORT ZcsTransation : public QObject
{
    Q_OBJECT
public:
    explicit ZcsTransation(ZNoteStoreCStorage* owner);
    ~ZcsTransation() override;

    void dumpToLog();
    void loadFromLog();
    QString logFilePath() const;

    QString method;
    QVariant arg;
    QString title;
    bool done = false;
    QPointer<ZNoteStoreCStorage> owner;
    QList<ZCloudTask*> tasks; // owned
    bool cancelled = false;
    bool failed = false;      // a task failed or no storage took the tasks
    bool running = false;

signals:
    void finished();

public slots:
    void run();
    void cancel();

private:
    QString rootPath() const;
};

#endif
