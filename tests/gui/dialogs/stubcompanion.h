#ifndef STUBCOMPANION_H
#define STUBCOMPANION_H

#include "zfakenotegui.h"
#include "znotestore.h"
#include "znotestorecstorage.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>

// A cloud companion that does no cloud work: it answers the snapshot list
// it is given and writes every call into a log shared with the window
// stand-in below, so a test sees the order of what the dialogs asked.
class StubCompanion : public ZNoteStoreCStorage
{
public:
    StubCompanion(ZNoteStore* store, QStringList* log) : ZNoteStoreCStorage(store), m_log(log) {}

    QStringList snapshots;
    // Note history: the archive each version's download leaves in the
    // cache, by version; a version without one is not "downloaded".
    QMap<QString, QString> versionArchives;

    int removeSnapshot(const QString& name) override { return record(QStringLiteral("remove ") + name); }
    int back2Current() override { return record(QStringLiteral("back")); }
    int addSnapshot() override { return record(QStringLiteral("add")); }
    QStringList listSnapshot() override
    {
        record(QStringLiteral("list"));
        return snapshots;
    }
    int switch2Snapshot(const QString& name) override { return record(QStringLiteral("switch ") + name); }
    // Titles of the notes whose changes the last switch kept over the version.
    QStringList kept;
    QStringList keptOverVersion() const override { return kept; }
    int downloadSnapshot(const QString& name, const QString& dir) override
    {
        return record(QStringLiteral("download ") + name + QLatin1Char(' ') + dir);
    }
    int downloadNoteHistory(const QString& uid, QStringList versions) override
    {
        record(QStringLiteral("history ") + versions.join(QLatin1Char(',')));
        const QString cache = store->getStoreRootPath() + QStringLiteral("/cache/");
        QDir().mkpath(cache);
        for (const QString& version : qAsConst(versions)) {
            const QString source = versionArchives.value(version);
            const QString target = cache + version + QLatin1Char('-') + uid + QStringLiteral(".znf");
            QFile::remove(target);
            if (!source.isEmpty())
                QFile::copy(source, target);
        }
        return 0;
    }

private:
    int record(const QString& call)
    {
        *m_log << call;
        return 0;
    }
    QStringList* m_log;
};

// The main window as far as the dialogs reach it through the broker.
class LoggingGui : public ZFakeNoteGui
{
public:
    explicit LoggingGui(QStringList* log) : m_log(log) {}
    void preChangeStore(ZNoteStore*) override { *m_log << QStringLiteral("preChangeStore"); }

private:
    QStringList* m_log;
};

#endif
