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
    // Rebuilds the tasks of the log. A log that names a local path outside
    // the store folder, a cloud path outside the store's cloud folder or an
    // unknown operation is refused whole: it is logged, removed and adds no
    // task. False when the log was refused.
    bool loadFromLog();
    QString logFilePath() const;
    // Whether a task keeps to its store: the local path (when the operation
    // uses one) below root, the cloud path below cloudFolder.
    static bool isConfined(int type, const QString& localPath, const QString& cloudPath, const QString& root,
                           const QString& cloudFolder);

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
