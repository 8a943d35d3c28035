// Archives on the list to send that lag behind their rows: a row here names
// another copy's archive while the file here is an older one (a road that
// took the row and left the archive). Sent, it would go over the archive
// the cloud holds for that row.
#include "znotestorecstorage.h"

#include "zlog.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorewriter.h"
#include "zuid.h"

#include <QFileInfo>
#include <QHash>

QStringList ZNoteStoreCStorage::askLaggingArchives()
{
    QStringList lagging;
    if (!store || !hasStorage())
        return lagging;
    const QStringList dirty = dirtyNoteList();
    if (dirty.isEmpty())
        return lagging;
    const QHash<QString, QString> named = store->archiveNoteHashes();
    QHash<QString, QString> held;
    for (const QString& uid : dirty) {
        // Only an archive note whose row names an archive, and whose
        // archive is not on its way already.
        const QString rowHash = named.value(uid);
        if (rowHash.isEmpty() || !ZUid::isFileName(uid) || store->awaitsArchive(uid))
            continue;
        // A change of this copy's kept aside puts its row back later: the
        // archive here is ahead of the row, not behind it.
        if (putsBackLater(uid))
            continue;
        const QString path = store->noteArchivePath(uid);
        if (!QFileInfo(path).isFile())
            continue;
        const QString here = ZNoteStoreWriter::archiveMd5(path);
        if (here.isEmpty() || here == rowHash)
            continue;
        lagging << uid;
        held.insert(uid, here);
    }
    if (lagging.isEmpty())
        return lagging;
    ZLOG_WARN() << "archives here not the ones their rows name, not sent, asked from the cloud:" << lagging;
    for (const QString& uid : qAsConst(lagging)) {
        // The text here goes beside the note unless a note holds it.
        QString copy;
        if (store->keepArchiveHere(uid, named.value(uid), &copy))
            ++m_conflictCopies;
    }
    dropDirtyNotes(held);
    store->awaitArchives(lagging);
    if (!store->keepAwaitedArchives())
        ZLOG_WARN() << "list of archives to come not written:" << store->awaitedArchivesFile();
    fetchNamedArchives(lagging);
    return lagging;
}
