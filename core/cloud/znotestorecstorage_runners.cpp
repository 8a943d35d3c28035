#include "znotestorecstorage.h"

#include "zcloudtask.h"
#include "zcloudthread.h"
#include "zcsmanager.h"
#include "zcstransation.h"
#include "zdiskroom.h"
#include "zextdata.h"
#include "zfilewriter.h"
#include "zjsonparser.h"
#include "zlog.h"
#include "znote.h"
#include "znotestore.h"
#include "znotestorediff.h"
#include "zregularfile.h"
#include "zstoredatabaseprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

void ZNoteStoreCStorage::startThread(ZCloudThread* thread)
{
    threads.append(thread);
    connect(thread, &ZCloudThread::finished, this, &ZNoteStoreCStorage::onThreadFinished);
    QTimer::singleShot(1, thread, &ZCloudThread::run);
}

void ZNoteStoreCStorage::startTransation(ZcsTransation* transation)
{
    transation->dumpToLog();
    transations.append(transation);
    connect(transation, &ZcsTransation::finished, this, &ZNoteStoreCStorage::onTransationFinished);
    QTimer::singleShot(1, transation, &ZcsTransation::run);
}

void ZNoteStoreCStorage::startAttachTransation(ZCloudTask* task)
{
    // Without a bound storage there is nowhere to send the file: a
    // transaction would only fail on no storage and show a failed sync.
    if (storages.isEmpty()) {
        delete task;
        return;
    }
    ZcsTransation* transation = new ZcsTransation(this);
    transation->title = freeAttachTitle();
    transation->tasks.append(task);
    startTransation(transation);
}

// Each attachment transfer keeps a log of its own until it is done: one
// that failed waits in cache/ for the next round, and a transfer started
// meanwhile must not write over it.
QString ZNoteStoreCStorage::freeAttachTitle() const
{
    const QString cache = getStoreRootPath() + QStringLiteral("/cache/");
    QSet<QString> running;
    for (const ZcsTransation* transation : qAsConst(transations))
        running.insert(transation->title);
    QString title = QStringLiteral("attachments");
    for (int n = 1; running.contains(title) || QFile::exists(cache + title + QStringLiteral(".log")); ++n)
        title = QStringLiteral("attachments-%1").arg(n);
    return title;
}

int ZNoteStoreCStorage::addAttachFile(const QString& fileName)
{
    ZCloudTask* task = new ZCloudTask;
    task->type = ZCloudTask::Upload;
    task->localPath = fileName;
    task->cloudPath = folder + QStringLiteral("/attachments");
    startAttachTransation(task);
    return 0;
}

int ZNoteStoreCStorage::removeAttachFile(const QString& fileName)
{
    QString path = fileName;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    ZCloudTask* task = new ZCloudTask;
    task->type = ZCloudTask::Delete;
    task->localPath = fileName;
    task->cloudPath = folder + QStringLiteral("/attachments/") + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    startAttachTransation(task);
    return 0;
}

// Pending logs: status "new" in cache/, oldest first. With files, also
// collects the logs and the local files their tasks name inside the store.
QStringList ZNoteStoreCStorage::pendingLogTitles(const QString& root, QSet<QString>* files) const
{
    QStringList titles;
    const QFileInfoList logs = QDir(root + QStringLiteral("/cache"))
                                   .entryInfoList(QStringList() << QStringLiteral("*.log"), QDir::Files,
                                                  QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : logs) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const QVariantMap object = ZJsonParser::parse(QString::fromUtf8(file.readAll()), ok).toMap();
        if (!ok || object.value(QStringLiteral("status")).toString() != QLatin1String("new"))
            continue;
        titles << info.completeBaseName();
        if (!files)
            continue;
        files->insert(info.absoluteFilePath());
        for (const QVariant& item : object.value(QStringLiteral("tasklist")).toList()) {
            const QVariantMap task = item.toMap();
            QString local = task.value(QStringLiteral("localPath")).toString();
            if (!ZcsTransation::isConfined(task.value(QStringLiteral("type")).toInt(), local,
                                           task.value(QStringLiteral("cloudPath")).toString(), root, folder))
                continue;
            if (!QDir::isAbsolutePath(local))
                local = root + QLatin1Char('/') + local;
            files->insert(QFileInfo(local).absoluteFilePath());
        }
    }
    return titles;
}

QSet<QString> ZNoteStoreCStorage::pendingLogFiles() const
{
    QSet<QString> files;
    pendingLogTitles(getStoreRootPath(), &files);
    return files;
}

int ZNoteStoreCStorage::runPendingLogs()
{
    const QString root = getStoreRootPath();
    if (root.isEmpty())
        return 0;
    QSet<QString> running;
    for (ZcsTransation* transation : qAsConst(transations))
        running.insert(transation->title);
    int started = 0;
    for (const QString& title : pendingLogTitles(root, nullptr)) {
        if (running.contains(title))
            continue;
        ZcsTransation* transation = new ZcsTransation(this);
        transation->title = title;
        // A refused log is gone; a version upload runs again only while the
        // cloud has not moved past it.
        if (!transation->loadFromLog() || transation->tasks.isEmpty() || !mayRepublish(title)) {
            delete transation;
            continue;
        }
        // The log already names the tasks; it is not written again.
        transations.append(transation);
        connect(transation, &ZcsTransation::finished, this, &ZNoteStoreCStorage::onTransationFinished);
        QTimer::singleShot(1, transation, &ZcsTransation::run);
        ++started;
    }
    return started;
}

void ZNoteStoreCStorage::onThreadFinished()
{
    ZCloudThread* thread = qobject_cast<ZCloudThread*>(sender());
    bool mayClean = true;
    bool aside = false;
    if (thread) {
        threads.removeOne(thread);
        disconnect(thread, nullptr, this, nullptr);
        aside = m_asideThreads.remove(thread);
        if (thread->failed && !thread->cancelled)
            (aside ? m_asideFailed : m_failed) = true;
        // Its caller still works on what it downloaded into cache/.
        mayClean = thread->method.isEmpty();
        thread->deleteLater();
    }
    finishIfIdle(mayClean, aside);
}

void ZNoteStoreCStorage::startAsideThread(ZCloudThread* thread)
{
    m_asideThreads.insert(thread);
    startThread(thread);
}

void ZNoteStoreCStorage::onTransationFinished()
{
    ZcsTransation* transation = qobject_cast<ZcsTransation*>(sender());
    if (transation) {
        transations.removeOne(transation);
        disconnect(transation, nullptr, this, nullptr);
        const QString log = transation->logFilePath();
        // A version canceled before it went up is given back by the next
        // round, which its record and its log in cache/ ask for.
        const bool giveBack = transation->cancelled
                              && QFile::exists(outgoingFolder(getStoreRootPath(), transation->title)
                                               + QStringLiteral("/pending.json"));
        if (!transation->done && !transation->cancelled) {
            // Left in cache/ as "new" with its files, for the next sync.
            m_failed = true;
        } else if (!giveBack && !log.isEmpty() && QFile::exists(log)) {
            const QString logs = getStoreRootPath() + QStringLiteral("/logs");
            QDir().mkpath(logs);
            const QString target = logs + QLatin1Char('/') + transation->title + QStringLiteral(".log");
            QFile::remove(target);
            QFile::rename(log, target);
        }
        transation->deleteLater();
    }
    m_cleanPending = true;
    finishIfIdle(true);
}

void ZNoteStoreCStorage::finishIfIdle(bool mayClean, bool aside)
{
    (aside ? m_asideEnded : m_roundEnded) = true;
    // A synchronisation still works on what its runners left in cache/.
    // So does a Force Upload that waits for it, or one made again.
    if (!threads.isEmpty() || !transations.isEmpty() || m_syncing || m_forceDue || m_forceRedo)
        return;
    // The store's standing changes only by its own rounds; work beside them
    // tells its own outcome, a success only when no round spoke for it.
    ZcsManager* manager = ZcsManager::getInstance();
    // Canceled while it ran, the round is not done (with archives left
    // unasked, no round follows it: the next sync asks them).
    if (m_roundEnded)
        roundCancelled();
    const bool succeeded = m_roundEnded && !m_failed;
    // A round cut short as the store's last account went meanwhile: the
    // store is bound to nothing, and its failure does not stand.
    const bool unbound = m_roundEnded && m_failed && !isBound();
    // A round that left archives unasked is followed by the next at once,
    // which tells the outcome.
    const bool askMore = m_roundEnded && m_askMore && !m_failed;
    if (unbound)
        manager->reportUnboundStore(this, true);
    else if (m_roundEnded && !askMore)
        manager->reportSyncRound(this, m_failed);
    if (m_asideEnded && (m_asideFailed || !m_roundEnded))
        manager->reportSyncRound(nullptr, m_asideFailed);
    // Every failed round tells why: what a step said, else the archives it
    // could not have, else what is found now.
    if (m_roundEnded && m_failed && !unbound) {
        // A disk with no room fails whatever the round writes: that is what
        // the user can mend.
        const bool noRoom = m_failReason.isEmpty() && storeDiskFull();
        const bool missingTold = !noRoom && reportMissingArchives();
        if (!m_failReason.isEmpty())
            manager->showCloudStatus(m_failReason, ZcsManager::StatusFailed);
        else if (noRoom)
            manager->showCloudStatus(diskFullText(), ZcsManager::StatusFailed);
        else if (!missingTold)
            manager->showCloudStatus(failedRoundReason(), ZcsManager::StatusFailed);
    }
    if (m_roundEnded) {
        m_failReason.clear();
        beginRoundErrors();
    }
    if (m_roundEnded && m_conflictCopies > 0 && !m_failed && !askMore && !manager->hasFailedRound()) {
        // Said once, when the round that kept them is done.
        manager->showCloudStatus(m_conflictCopies == 1
                                     ? tr("Synced. A note was changed on two copies: the other version is kept "
                                          "beside it as a conflicting copy")
                                     : tr("Synced. %1 notes were changed on two copies: the other versions are kept "
                                          "beside them as conflicting copies")
                                           .arg(m_conflictCopies),
                                 ZcsManager::StatusDone);
        m_conflictCopies = 0;
    }
    if (m_roundEnded && m_rehomed > 0 && !m_failed && !askMore && !manager->hasFailedRound()) {
        // Said once, as conflicting copies are. The status shows rich text:
        // a name from another copy is shown as it is, never as markup.
        const QString home = m_rehomedTo.toHtmlEscaped();
        manager->showCloudStatus(m_rehomed == 1
                                     ? tr("Synced. A note or category was filed in a category while another copy "
                                          "deleted it: it is now in \"%1\"")
                                           .arg(home)
                                     : tr("Synced. %1 notes or categories were filed in a category while another "
                                          "copy deleted it: they are now in \"%2\"")
                                           .arg(m_rehomed)
                                           .arg(home),
                                 ZcsManager::StatusDone);
        m_rehomed = 0;
    }
    if (m_roundEnded && !m_unlooped.isEmpty() && !m_failed && !askMore && !manager->hasFailedRound()) {
        const QString home = m_unloopedTo.toHtmlEscaped();
        manager->showCloudStatus(m_unlooped.size() == 1
                                     ? tr("Synced. Categories were moved into each other on different copies: "
                                          "\"%1\" is now in \"%2\"")
                                           .arg(m_unlooped.first().toHtmlEscaped(), home)
                                     : tr("Synced. Categories were moved into each other on different copies: "
                                          "%1 of them are now in \"%2\"")
                                           .arg(m_unlooped.size())
                                           .arg(home),
                                 ZcsManager::StatusDone);
        m_unlooped.clear();
    }
    if (m_roundEnded && !m_absentAttachments.isEmpty() && !m_failed && !askMore && !manager->hasFailedRound())
        reportAbsentAttachments();
    if (m_roundEnded)
        m_absentAttachments.clear();
    m_failed = false;
    m_askMore = false;
    m_cancelled = false;
    m_roundEnded = false;
    m_asideEnded = false;
    m_asideFailed = false;
    // Only a round that succeeded knows its rows are those the cloud holds.
    if (succeeded)
        removeUnnamedArchives();
    if (askMore) {
        m_roundDue = true;
        // Not when Cancel Sync or a sync of the user's own came first.
        QTimer::singleShot(1, this, [this]() {
            if (m_roundDue)
                syncAll();
        });
    }
    const QString root = getStoreRootPath();
    if (root.isEmpty())
        return;
    QDir().mkpath(root + QStringLiteral("/cache"));
    if (m_cleanPending && mayClean) {
        cleanCache();
        m_cleanPending = false;
    }
    QDir().mkpath(root + QStringLiteral("/revisions"));
}

QString ZNoteStoreCStorage::storeInUseText()
{
    return tr("Sync failed: the note store is in use by another program. Close it there, then sync again.");
}

QString ZNoteStoreCStorage::ownDatabaseDueText()
{
    return tr("Sync failed: the disk of the note store is full, and the store's own database could not be put back "
              "in place after the update that failed. The store opens again by itself as soon as there is room: "
              "make room on the disk.");
}

bool ZNoteStoreCStorage::ownDatabaseInPlace()
{
    if (!store || !store->ownDatabaseDue() || store->reopenOwnDatabase())
        return true;
    m_failReason = ownDatabaseDueText();
    return false;
}

QString ZNoteStoreCStorage::diskFullText()
{
    return tr("Sync failed: the disk of the note store is full. Make room on the disk, then sync again.");
}

bool ZNoteStoreCStorage::storeDiskFull() const
{
    const QString root = getStoreRootPath();
    if (root.isEmpty())
        return false;
    return ZDiskRoom::isFull(root);
}

void ZNoteStoreCStorage::beginRoundErrors()
{
    m_roundErrors.clear();
    for (ZCloudStorage* storage : qAsConst(storages))
        m_roundErrors.insert(storage, storage->errorCount());
}

QString ZNoteStoreCStorage::failedRoundReason() const
{
    // Another program's transaction refuses the store's writes. The store's
    // own open write would hold the same lock: then nothing is asked.
    if (store && store->isDatabaseOpen() && store->writeDepth() == 0
        && ZStoreDatabaseProbe::isHeldForWriting(store->getStoreFileFullName())) {
        ZLOG_WARN() << "sync round failed, the store's database is held by another program:"
                    << store->getStoreFileFullName();
        return storeInUseText();
    }
    // A storage the round began without counts from its first request.
    for (ZCloudStorage* storage : storages) {
        if (storage->errorCount() != m_roundErrors.value(storage, 0))
            return tr("Sync failed: the cloud storage \"%1\" did not answer every request. Check the network "
                      "connection, then sync again.")
                .arg(storage->getDisplayName());
    }
    return tr("Sync failed: not every change could be sent or received; the next sync tries again.");
}

bool ZNoteStoreCStorage::reportMissingArchives()
{
    if (!store)
        return false;
    QStringList titles;
    for (const QString& uid : qAsConst(m_pendingDownloads)) {
        // One whose archive in place is its row's (made here, not sent
        // yet) lacks nothing.
        ZNote* note = store->loadNote(uid);
        if (!note || store->holdsNamedArchive(uid))
            continue;
        QString title = note->getName();
        if (title.isEmpty())
            title = note->getDigest().left(30).simplified();
        if (title.isEmpty())
            title = uid;
        titles << title;
    }
    if (titles.isEmpty()) {
        m_keptHere.clear();
        return false;
    }
    QString text = titles.size() == 1
                       ? tr("Sync failed: the note \"%1\" could not be had whole from the cloud; it is asked for "
                            "again at each sync.")
                             .arg(titles.first())
                       : tr("Sync failed: %1 notes, \"%2\" among them, could not be had whole from the cloud; "
                            "they are asked for again at each sync.")
                             .arg(titles.size())
                             .arg(titles.first());
    if (!m_keptHere.isEmpty())
        text += QLatin1Char(' ') + tr("The text this copy had is kept beside it as a conflicting copy.");
    m_keptHere.clear();
    ZLOG_WARN() << "note archives not had from the cloud:" << titles.size();
    ZcsManager::getInstance()->showCloudStatus(text, ZcsManager::StatusFailed);
    return true;
}

void ZNoteStoreCStorage::reportAbsentAttachments()
{
    // The first one is told with the note it belongs to.
    const QString& name = m_absentAttachments.first();
    QString note;
    const QStringList records = recordsNamingAttachment(name);
    if (store && !records.isEmpty()) {
        ZExtData* record = store->loadExtData(records.first());
        ZNote* owner = record ? store->loadNote(record->getSrc()) : nullptr;
        if (owner)
            note = owner->getName();
        delete record;
    }
    const QString which =
        note.isEmpty() ? QStringLiteral("\"%1\"").arg(name) : tr("\"%1\" of the note \"%2\"").arg(name, note);
    const QString text =
        m_absentAttachments.size() == 1
            ? tr("Synced. The attachment %1 is neither here nor in the cloud; it is asked for again at each sync.")
                  .arg(which)
            : tr("Synced. %1 attachments, %2 among them, are neither here nor in the cloud; they are asked for "
                 "again at each sync.")
                  .arg(m_absentAttachments.size())
                  .arg(which);
    ZcsManager::getInstance()->showCloudStatus(text, ZcsManager::StatusDone);
}

void ZNoteStoreCStorage::cleanCache()
{
    const QString root = getStoreRootPath();
    const QString cache = root + QStringLiteral("/cache");
    QSet<QString> keep;
    const QStringList pending = pendingLogTitles(root, &keep);
    const QFileInfoList files = QDir(cache).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : files) {
        // A journal dumped for a version still pending, not packed yet,
        // is what its give-back takes back.
        uint from = 0;
        uint to = 0;
        if (parsePatchName(info.fileName(), &from, &to) && info.fileName() == QStringLiteral("%1.%2").arg(from).arg(to)
            && pending.contains(QString::number(to)))
            continue;
        if (!keep.contains(info.absoluteFilePath()) && info.fileName() != QFileInfo(fullVersionDuePath()).fileName())
            QFile::remove(info.absoluteFilePath());
    }
    // What a version kept for its publication goes with its pending log.
    const QStringList outgoing = QDir(cache).entryList(QStringList() << QStringLiteral("out-*"),
                                                       QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : outgoing) {
        if (!pending.contains(name.mid(4)))
            ZRegularFile::removeOwnFolder(cache + QLatin1Char('/') + name);
    }
}

QString ZNoteStoreCStorage::dirtyNotesFile() const
{
    const QString root = getStoreRootPath();
    return root.isEmpty() ? QString() : root + QStringLiteral("/logs/dirtynotes.txt");
}

void ZNoteStoreCStorage::addDirtyNote(const QString& uid)
{
    // The list lives in its file, not in memory: an import of many notes
    // adds a line each and holds nothing. A uid added lately is not written
    // again (saves of the note being typed in); other repetitions are
    // dropped when the file is read.
    const QString path = dirtyNotesFile();
    const QFileInfo info(path);
    const qint64 size = path.isEmpty() || !info.exists() ? 0 : info.size();
    if (size < m_dirtyFileSize)
        m_recentDirty.clear(); // emptied since: by a check-in of another companion
    if (m_recentDirty.contains(uid) || m_dirtyNotes.contains(uid))
        return;
    // Lines that could not be written before go first, in their order.
    m_dirtyNotes.append(uid);
    if (path.isEmpty())
        return;
    QDir().mkpath(info.absolutePath());
    QFile file;
    const QByteArray lines = m_dirtyNotes.join(QLatin1Char('\n')).toUtf8() + '\n';
    // Only the store's own regular file is added to: a pipe would keep the
    // write waiting, and a link would take it out of the store.
    if (!ZRegularFile::openToAppend(file, path) || file.write(lines) != lines.size() || !file.flush()) {
        // Kept in memory until a later line gets through or a check-in
        // takes them.
        ZLOG_WARN() << "cannot write:" << path << file.errorString();
        return;
    }
    m_dirtyFileSize = file.size();
    m_recentDirty += m_dirtyNotes;
    m_dirtyNotes.clear();
    while (m_recentDirty.size() > RecentDirtyNotes)
        m_recentDirty.removeFirst();
}

QStringList ZNoteStoreCStorage::dirtyNoteList()
{
    QStringList list;
    QSet<QString> seen;
    const QString path = dirtyNotesFile();
    QFile file;
    if (!path.isEmpty() && ZRegularFile::open(file, path)) {
        // The file holds every uid added so far, those of this run included,
        // in order of first addition.
        while (!file.atEnd()) {
            const QString uid = QString::fromUtf8(file.readLine(1024)).trimmed();
            if (!uid.isEmpty() && !seen.contains(uid)) {
                seen.insert(uid);
                list.append(uid);
            }
        }
    }
    for (const QString& uid : qAsConst(m_dirtyNotes)) {
        if (!seen.contains(uid)) {
            seen.insert(uid);
            list.append(uid);
        }
    }
    return list;
}

void ZNoteStoreCStorage::clearDirtyNotes()
{
    m_dirtyNotes.clear();
    m_recentDirty.clear();
    m_dirtyFileSize = 0;
    const QString path = dirtyNotesFile();
    if (!path.isEmpty())
        QFile::remove(path);
}

void ZNoteStoreCStorage::dropDirtyNotes(const QHash<QString, QString>& sent)
{
    if (!store || sent.isEmpty())
        return;
    QStringList kept;
    bool dropped = false;
    for (const QString& uid : dirtyNoteList()) {
        const auto up = sent.constFind(uid);
        if (up != sent.constEnd() && !up.value().isEmpty()
            && ZNoteStoreWriter::archiveMd5(store->noteArchivePath(uid)) == up.value()) {
            dropped = true;
            continue;
        }
        kept << uid;
    }
    if (!dropped)
        return;
    const QString path = dirtyNotesFile();
    if (path.isEmpty())
        return;
    if (kept.isEmpty()) {
        clearDirtyNotes();
        return;
    }
    // Written whole or not at all: the old list only lists too many.
    if (!ZRegularFile::mayWriteOwn(path)
        || !ZFileWriter::writeFile(path, kept.join(QLatin1Char('\n')).toUtf8() + '\n')) {
        ZLOG_WARN() << "list of notes changed here not shortened:" << path;
        return;
    }
    // Those left are on the list: saves of them need not add them again,
    // those taken off are added at their next save.
    m_dirtyNotes.clear();
    m_recentDirty = kept.mid(qMax(0, kept.size() - RecentDirtyNotes));
    m_dirtyFileSize = QFileInfo(path).size();
}

void ZNoteStoreCStorage::countRehomed(const ZNoteStoreDiff* diff)
{
    if (diff->isFailed())
        return;
    if (diff->rehomed > 0) {
        m_rehomed += diff->rehomed;
        m_rehomedTo = diff->rehomedTo;
    }
    if (!diff->unlooped.isEmpty()) {
        m_unlooped += diff->unlooped;
        m_unloopedTo = diff->rehomedTo;
    }
}
