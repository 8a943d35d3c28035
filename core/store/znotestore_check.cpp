// The store's integrity check: note archives against the hashes of their rows.
#include "znotestore.h"

#include "zlog.h"
#include "znote.h"
#include "znotestorecstorage.h"
#include "znotestoretransaction.h"
#include "zregularfile.h"
#include "zuid.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {

QMap<QString, QString> readHashes(QSqlDatabase& db, const QString& sql)
{
    QMap<QString, QString> hashes;
    QSqlQuery query(db);
    if (query.exec(sql)) {
        while (query.next())
            hashes.insert(query.value(QStringLiteral("uid")).toString(),
                          query.value(QStringLiteral("hash")).toString());
    }
    return hashes;
}

} // namespace

QHash<QString, QString> ZNoteStore::archiveMismatches(QHash<QString, QString>* named)
{
    const QMap<QString, QString> hashes =
        readHashes(m_db, QStringLiteral("SELECT uid,hash FROM note WHERE contenttype & 1"));
    QHash<QString, QString> mismatches;
    for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it) {
        // A row ahead of its archive is the sync's to complete.
        if (m_awaitedArchives.contains(it.key()))
            continue;
        const QString digest = ZNoteStoreWriter::archiveMd5(noteArchivePath(it.key()));
        if (!digest.isNull() && digest != it.value()) {
            mismatches.insert(it.key(), digest);
            if (named)
                named->insert(it.key(), it.value());
        }
    }
    return mismatches;
}

bool ZNoteStore::repairHashes()
{
    return writeArchiveHashes(archiveMismatches());
}

QHash<QString, QString> ZNoteStore::archiveNoteHashes()
{
    const QMap<QString, QString> hashes =
        readHashes(m_db, QStringLiteral("SELECT uid,hash FROM note WHERE contenttype & 1"));
    QHash<QString, QString> out;
    for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

bool ZNoteStore::writeArchiveHashes(const QHash<QString, QString>& repaired)
{
    if (repaired.isEmpty())
        return true;

    // One transaction; the repair is this copy's own bookkeeping, so the
    // journal rows its updates make are taken out again.
    ZNoteStoreTransaction transaction(this);
    if (!transaction.isActive())
        return false;
    QSqlQuery mark(m_db);
    if (!mark.exec(QStringLiteral("SELECT ifnull(max(id), 0) FROM history")) || !mark.next())
        return false;
    const qint64 lastJournalRow = mark.value(0).toLongLong();
    mark.finish();
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("update note set hash=:hash where uid=:uid "));
    bool ok = true;
    for (auto it = repaired.constBegin(); ok && it != repaired.constEnd(); ++it) {
        update.bindValue(QStringLiteral(":hash"), it.value());
        update.bindValue(QStringLiteral(":uid"), it.key());
        ok = update.exec();
    }
    update.finish();
    QSqlQuery unjournal(m_db);
    unjournal.prepare(QStringLiteral("DELETE FROM history WHERE id > :id"));
    unjournal.bindValue(QStringLiteral(":id"), lastJournalRow);
    ok = ok && unjournal.exec();
    unjournal.finish();
    if (!transaction.finish(ok)) {
        ZLOG_ERROR() << "note hashes cannot be repaired:" << getStoreRootPath();
        return false;
    }
    for (auto it = repaired.constBegin(); it != repaired.constEnd(); ++it) {
        if (ZNote* note = m_noteMap.value(it.key()))
            note->setMd5sum(it.value());
    }
    ZLOG_INFO() << "note hashes repaired:" << repaired.size();
    return true;
}

int ZNoteStore::checkStoreAll()
{
    QElapsedTimer timer;
    timer.start();

    const QString root = getStoreRootPath();
    const QString pattern = root + QStringLiteral("/notes/%1.znf");
    // Built by concatenation (a folder name may itself hold "%1"); empty for
    // a uid that is not a plain file name, since rows come from other copies.
    auto archiveOf = [this](const QString& uid) { return noteArchivePath(uid); };
    if (!QDir(root + QStringLiteral("/cache/")).exists())
        QDir().mkpath(root + QStringLiteral("/cache/"));
    if (!QDir(root + QStringLiteral("/revisions/")).exists())
        QDir().mkpath(root + QStringLiteral("/revisions/"));
    // Writes a crash interrupted, whatever the age of their notes.
    recoverArchiveWrites();
    m_writer.removeWriteLeftovers();

    // Only archive notes: a column note's hash is the digest of its body.
    // The newest hundred rows, and the next hundred of a slice that moves on
    // with every run and starts again at the top after the oldest, so that a
    // mismatch is found wherever its row is, at a bounded cost per run.
    QMap<QString, QString> hashes = readHashes(
        m_db, QStringLiteral("SELECT uid,hash FROM note WHERE contenttype & 1 ORDER BY ROWID DESC limit 100"));
    const QString positionFile = root + QStringLiteral("/cache/check-position");
    qint64 position = -1;
    {
        QFile file;
        if (ZRegularFile::open(file, positionFile)) {
            bool read = false;
            position = file.readAll().trimmed().toLongLong(&read);
            if (!read)
                position = -1;
        }
    }
    qint64 lowest = -1;
    {
        QSqlQuery slice(m_db);
        slice.prepare(QStringLiteral("SELECT ROWID,uid,hash FROM note WHERE contenttype & 1 AND ROWID < :below "
                                     "AND ROWID < (SELECT ifnull(min(r), 0) FROM (SELECT ROWID AS r FROM note "
                                     "WHERE contenttype & 1 ORDER BY ROWID DESC LIMIT 100)) "
                                     "ORDER BY ROWID DESC LIMIT 100"));
        slice.bindValue(QStringLiteral(":below"), position > 0 ? position : std::numeric_limits<qint64>::max());
        int rows = 0;
        if (slice.exec()) {
            while (slice.next()) {
                lowest = slice.value(0).toLongLong();
                hashes.insert(slice.value(1).toString(), slice.value(2).toString());
                ++rows;
            }
        }
        // A slice short of a hundred reached the oldest row: the next run
        // starts again below the newest.
        const qint64 next = rows < 100 ? -1 : lowest;
        QSaveFile file(positionFile);
        if (!m_writer.isReadOnly() && next != position && ZRegularFile::makeWayForOwn(positionFile)
            && file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(next));
            file.commit();
        }
    }
    QStringList missing;
    bool mismatch = false;
    for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it) {
        // Rows a sync took from the cloud ahead of their archives are judged
        // once the archives are in; until then the old archive says nothing.
        if (m_awaitedArchives.contains(it.key()))
            continue;
        const QString digest = ZNoteStoreWriter::archiveMd5(archiveOf(it.key()));
        if (digest.isNull()) {
            missing.append(it.key());
            continue;
        }
        if (it.value().isEmpty() || digest != it.value()) {
            ZLOG_WARN() << "HashError:" << it.key() << " " << pattern;
            mismatch = true;
            break;
        }
    }

    // Only archives that are really absent are fetched, and never one of a
    // note whose local changes have not been uploaded yet.
    if (!missing.isEmpty() && m_cloudStorage) {
        const QStringList dirtyList = m_cloudStorage->dirtyNoteList();
        const QSet<QString> dirty(dirtyList.begin(), dirtyList.end());
        QList<QString> wanted;
        QSqlQuery query(m_db);
        if (query.exec(QStringLiteral("SELECT uid FROM note "))) {
            while (query.next()) {
                const QString uid = query.value(QStringLiteral("uid")).toString();
                const QString archive = archiveOf(uid);
                if (archive.isEmpty()) {
                    ZLOG_WARN() << "note uid is not a file name:" << uid;
                    continue;
                }
                if (!dirty.contains(uid) && !m_awaitedArchives.contains(uid) && !QFile::exists(archive))
                    wanted.append(uid);
            }
        }
        if (!wanted.isEmpty())
            m_cloudStorage->downloadFiles(wanted);
    }

    if (mismatch) {
        QHash<QString, QString> named;
        QHash<QString, QString> repaired = archiveMismatches(&named);
        if (m_cloudStorage && m_cloudStorage->hasStorage()) {
            // An archive that is not the one its row names may be an older
            // one the cloud has the row's for (a download that did not come
            // in before the program ended): that one is asked for. The row
            // never takes the archive here while another copy may hold the
            // row's; when the cloud cannot give it, the text here is kept
            // beside the note. A note changed here, or whose row names no
            // archive, keeps the archive it has.
            const QStringList dirtyList = m_cloudStorage->dirtyNoteList();
            const QSet<QString> dirty(dirtyList.begin(), dirtyList.end());
            QStringList asked;
            for (auto it = named.constBegin(); it != named.constEnd(); ++it) {
                if (!it.value().isEmpty() && !dirty.contains(it.key()) && ZUid::isFileName(it.key()))
                    asked << it.key();
            }
            if (!asked.isEmpty()) {
                std::sort(asked.begin(), asked.end());
                for (const QString& uid : qAsConst(asked))
                    repaired.remove(uid);
                ZLOG_WARN() << "archives not the ones their rows name, asked from the cloud:" << asked.size();
                awaitArchives(asked);
                m_cloudStorage->fetchNamedArchives(asked);
            }
        }
        writeArchiveHashes(repaired);
    } else {
        ZLOG_INFO() << getStoreName() << ":checkStoreAll time=>" << timer.elapsed();
    }
    return 0;
}
