#ifndef BOXFULLUPLOAD_H
#define BOXFULLUPLOAD_H

#include "boxfake.h"
#include "zcsbox.h"
#include "znotestore.h"
#include "znotestorecstorage.h"
#include "zsyncscenario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

// A store of N notes published whole (the forced full upload) to the Box
// fake by a provider that has resolved nothing yet, as after a restart.
// The figures are what the fake received.
struct BoxFullUpload
{
    bool ok = false;
    int requests = 0;      // everything the fake received
    int listings = 0;      // folder listing pages
    int uploads = 0;       // new files and new versions
    int notesInCloud = 0;  // archives in the store's notes folder afterwards
    qint64 msecs = 0;      // the upload alone, from start to the end of its transaction

    // The provider must already hold tokens the fake issued. With realNotes
    // false the store holds one note whose archive is copied under further
    // names, N archives in all: what goes up is the same, the store is
    // filled in a fraction of the time.
    static BoxFullUpload run(BoxFake* fake, ZCSBox* binder, ZCSBox* uploader, const QString& dir, int notes,
                             bool realNotes, int timeoutMs)
    {
        BoxFullUpload result;
        ZSyncScenario scenario(dir);
        if (!scenario.ok() || !scenario.bind(binder, binder))
            return result;
        ZNoteStore* store = scenario.a();
        const int written = realNotes ? notes : 1;
        for (int i = 0; i < written; ++i) {
            if (!scenario.addNote(store, QStringLiteral("note %1").arg(i), QStringLiteral("<p>body %1</p>").arg(i)))
                return result;
        }
        const QDir folder(store->getStoreRootPath() + QStringLiteral("/notes"));
        QFile first(folder.filePath(folder.entryList({QStringLiteral("*.znf")}, QDir::Files).value(0)));
        if (!first.open(QIODevice::ReadOnly))
            return result;
        const QByteArray archive = first.readAll();
        for (int i = written; i < notes; ++i) {
            QFile copy(folder.filePath(QStringLiteral("copy-%1.znf").arg(i)));
            if (!copy.open(QIODevice::WriteOnly) || copy.write(archive) != archive.size())
                return result;
        }
        store->cloudStorage()->storages = {uploader};
        fake->server.clearRequests();
        QElapsedTimer clock;
        clock.start();
        store->cloudStorage()->uploadFullForce();
        const bool settled = scenario.settle(store, timeoutMs);
        result.msecs = clock.elapsed();
        for (const ZFakeHttpRequest& request : fake->server.requests()) {
            if (request.path.endsWith(QLatin1String("/items")))
                ++result.listings;
            else if (request.path.startsWith(QLatin1String("/upload/")))
                ++result.uploads;
        }
        result.requests = fake->server.requestCount();
        result.notesInCloud = fake->childrenOf(fake->idOf(QStringLiteral("/TolvarNote/Work/notes"))).size();
        result.ok = settled && uploader->stat->errorRequest == 0;
        return result;
    }
};

#endif
