// The store's integrity check: note archives against the hashes of their rows.
#include "znotestore.h"

#include "zlog.h"
#include "znotestorecstorage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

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

void ZNoteStore::removeWriteLeftovers()
{
    // Files of a write still in progress are not leftovers.
    if (!m_writeLevels.isEmpty())
        return;
    static const QRegularExpression leftover(QStringLiteral("^.+\\.znf\\.[A-Za-z0-9]{6}$"));
    QDir notes(getStoreRootPath() + QStringLiteral("/notes"));
    const QStringList names = notes.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (!leftover.match(name).hasMatch())
            continue;
        if (notes.remove(name))
            ZLOG_INFO() << "removed unfinished archive write:" << name;
        else
            ZLOG_WARN() << "cannot remove unfinished archive write:" << name;
    }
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
    removeWriteLeftovers();

    QMap<QString, QString> hashes =
        readHashes(m_db, QStringLiteral("SELECT uid,hash FROM note  ORDER BY ROWID DESC limit 100"));
    QStringList missing;
    bool mismatch = false;
    for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it) {
        const QString digest = archiveMd5(archiveOf(it.key()));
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
                if (!dirty.contains(uid) && !QFile::exists(archive))
                    wanted.append(uid);
            }
        }
        if (!wanted.isEmpty())
            m_cloudStorage->downloadFiles(wanted);
    }

    if (mismatch) {
        hashes = readHashes(m_db, QStringLiteral("SELECT uid,hash FROM note "));
        for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it) {
            const QString digest = archiveMd5(archiveOf(it.key()));
            if (digest.isNull() || digest == it.value())
                continue;
            QSqlQuery update(m_db);
            update.prepare(QStringLiteral("update note set hash=:hash where uid=:uid "));
            update.bindValue(QStringLiteral(":hash"), digest);
            update.bindValue(QStringLiteral(":uid"), it.key());
            update.exec();
        }
    } else {
        ZLOG_INFO() << getStoreName() << ":checkStoreAll time=>" << timer.elapsed();
    }
    return 0;
}
