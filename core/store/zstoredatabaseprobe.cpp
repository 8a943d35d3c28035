#include "zstoredatabaseprobe.h"

#include "zlog.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
const char kMagic[] = "SQLite format 3";
QAtomicInt probeCount;
} // namespace

namespace {

// Runs read on an immutable, read-only connection to file once its header
// shows an SQLite database; false when file is no regular file or no
// database.
template <typename Read>
bool readDatabase(const QString& file, Read read)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return false;
    {
        // The header first: a file of any size that is no database costs
        // sixteen bytes.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly) || in.read(16) != QByteArray(kMagic, int(sizeof(kMagic))))
            return false;
    }
    const QString connection = QStringLiteral("store-probe-%1").arg(probeCount.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Immutable: SQLite neither locks the file nor makes a journal,
        // a write-ahead log or shared memory beside it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?immutable=1"));
        if (db.open())
            read(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return true;
}

} // namespace

bool ZStoreDatabaseProbe::hasStoreTables(const QString& file)
{
    QSet<QString> tables;
    const bool database = readDatabase(file, [&tables](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            while (query.next())
                tables.insert(query.value(0).toString());
        }
    });
    if (!database)
        return false;
    for (const char* name : {"category", "note", "tag", "setting"}) {
        if (!tables.contains(QLatin1String(name))) {
            ZLOG_INFO() << "no store database:" << file << "lacks the table" << name;
            return false;
        }
    }
    return true;
}

QString ZStoreDatabaseProbe::rootId(const QString& file)
{
    QString id;
    readDatabase(file, [&id](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT value FROM setting WHERE key = 'root_id'")) && query.next())
            id = query.value(0).toString();
    });
    return id;
}

bool ZStoreDatabaseProbe::isHeldForWriting(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return false;
    const QString connection = QStringLiteral("store-probe-%1").arg(probeCount.fetchAndAddRelaxed(1));
    bool held = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // No busy wait: a lock held elsewhere answers at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery begin(db);
            if (begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                begin.finish();
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            } else {
                // SQLITE_BUSY or SQLITE_LOCKED, extended codes included.
                const int code = begin.lastError().nativeErrorCode().toInt() & 0xff;
                held = code == 5 || code == 6;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return held;
}
