// Store database creation: opening the connection, the tables, default
// rows, template data and journalling triggers of a new store.
#include "znotestore.h"

#include "zlog.h"
#include "zuid.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

const char kStatementSeparator[] = ";@$";

QString readUtf8Resource(QFile& file)
{
    QTextStream stream(&file);
    stream.setCodec("utf-8");
    return stream.readAll();
}

// Errors of schema statements that leave the store as it should be: the
// object exists already (a schema applied twice keeps what it has).
bool isHarmless(const QSqlError& error)
{
    return error.databaseText().contains(QLatin1String("already exists"));
}

// A template data line may only add rows to one of the store's own tables.
bool isTemplateInsert(const QString& statement)
{
    static const QRegularExpression insert(
        QStringLiteral("^INSERT\\s+(?:OR\\s+REPLACE\\s+)?INTO\\s+"
                       "(?:\\[(\\w+)\\]|\"(\\w+)\"|(\\w+))(?:\\s|\\(|$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList tables = {
        QStringLiteral("category"), QStringLiteral("tag"), QStringLiteral("note"),
        QStringLiteral("taggroup"), QStringLiteral("relation"), QStringLiteral("metadata"),
        QStringLiteral("extdata"), QStringLiteral("setting"), QStringLiteral("statdata"),
        QStringLiteral("userdata"), QStringLiteral("history")};
    const QRegularExpressionMatch match = insert.match(statement);
    if (!match.hasMatch())
        return false;
    QString table = match.captured(1);
    if (table.isEmpty())
        table = match.captured(2);
    if (table.isEmpty())
        table = match.captured(3);
    return tables.contains(table, Qt::CaseInsensitive);
}

} // namespace

bool ZNoteStore::initDb(const QString& storeFile)
{
    clearCachedQueries();
    if (m_db.isOpen())
        m_db.close();

    // Writing needs the store folder's lock; without it the store is
    // refused or opened read-only.
    const QString previousFile = m_storeFile;
    m_storeFile = storeFile;
    if (!m_writer.lockForWriting(m_storeFile)) {
        m_storeFile = previousFile;
        return false;
    }
    // A swap cut short left its database set aside; it is put back before
    // the file is opened (which would make an empty one), and while it
    // cannot be, the store does not open.
    if (!m_ownDatabaseDue)
        m_ownDatabaseError.clear();
    if (!m_writer.isReadOnly() && !putBackSetAsideDatabase()) {
        if (!m_ownDatabaseDue)
            m_ownDatabaseError = QStringLiteral("its database was set aside by an update that could not finish, and "
                                                "it cannot be put back in place now (is the disk full?). Make room "
                                                "on the disk, then open the store again.");
        m_writer.releaseLock();
        m_storeFile = previousFile;
        return false;
    }

    // A store always works on the connection named by its file path, also
    // while it is being created.
    bool added = false;
    if (QSqlDatabase::contains(storeFile)) {
        m_db = QSqlDatabase::database(storeFile, false);
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), storeFile);
        added = true;
    }
    m_db.setDatabaseName(storeFile);
    m_db.setConnectOptions(m_writer.isReadOnly() ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    if (!m_db.open()) {
        ZLOG_ERROR() << "open db error:" << m_db.lastError() << "" << storeFile;
        if (added) {
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase(storeFile);
        }
        m_writer.releaseLock();
        m_storeFile = previousFile;
        return false;
    }

    // A journal stays on: a crash inside a transaction must not leave a
    // broken store. With the write-ahead log a commit costs one sync of the
    // log (FULL keeps a committed write on disk), where the rollback journal
    // needs three; every store operation is one transaction.
    m_db.exec(QStringLiteral("PRAGMA cache_size = 8096;"));
    m_db.exec(QStringLiteral("PRAGMA temp_store = MEMORY;"));
    m_db.exec(QStringLiteral("PRAGMA main.journal_mode = WAL;"));
    m_db.exec(ZNoteStoreWriter::diskSyncs() ? QStringLiteral("PRAGMA synchronous = FULL;")
                                            : QStringLiteral("PRAGMA synchronous = OFF;"));
    if (!m_writer.isReadOnly()) {
        ensureLookupIndexes();
        // A write of an awaited archive cut short leaves the row naming it.
        restoreAwaitedArchives();
        recoverArchiveWrites();
    }
    loadSetting();
    return true;
}

// Runs every statement of a ";@$"-separated resource. Returns false when the
// resource does not open; ok turns false when a statement fails for a reason
// other than an object that exists already.
bool ZNoteStore::execSchemaResource(QSqlQuery& query, const QString& resource, bool& ok)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = readUtf8Resource(file);
    file.close();

    const QStringList parts = text.split(QLatin1String(kStatementSeparator), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.trimmed().isEmpty())
            continue;
        if (!query.exec(part) && !isHarmless(query.lastError())) {
            ZLOG_ERROR() << "schema statement error:" << query.lastError() << resource;
            ok = false;
        }
    }
    return true;
}

void ZNoteStore::execTemplateData(QSqlQuery& query, const QString& fileName, const QString& rootId)
{
    if (fileName.isEmpty() || !QFile::exists(fileName))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        QString line = stream.readLine().trimmed();
        if (line.length() <= 1)
            continue;
        line.replace(QLatin1String("root_id"), rootId);
        if (!isTemplateInsert(line)) {
            ZLOG_WARN() << "template statement refused:" << line;
            continue;
        }
        if (!query.exec(line))
            ZLOG_WARN() << "template statement error:" << query.lastError() << line;
    }
}

bool ZNoteStore::initDBSchema(const QString& extraSchemaFile, const QString& rootName)
{
    QFile schemaFile(QStringLiteral(":/schema.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly))
        return false;

    m_db.exec(QStringLiteral("PRAGMA auto_vacuum = 0;"));
    m_db.exec(QStringLiteral("PRAGMA page_size = 8096;"));
    schemaFile.close();

    m_db.open();
    m_db.transaction();
    QSqlQuery query(m_db);
    bool ok = true;

    // Tables and indexes.
    execSchemaResource(query, QStringLiteral(":/schema.sql"), ok);

    // Default settings, one statement per line; these may meet rows that
    // exist already, which is no fault.
    QFile dataFile(QStringLiteral(":/data.sql"));
    if (dataFile.open(QIODevice::ReadOnly)) {
        QTextStream stream(&dataFile);
        while (!stream.atEnd()) {
            const QString line = stream.readLine();
            if (!line.trimmed().isEmpty())
                query.exec(line);
        }
        dataFile.close();
    }

    const QString rootId = ZUid::create();
    const QString name = rootName.isEmpty() ? tr("My NoteStore") : rootName;
    const QString settingSql =
        QStringLiteral("INSERT or REPLACE INTO [setting] ([key], [value]) VALUES (:key, :value)");
    const auto writeSetting = [&](const QString& key, const QString& value) {
        query.prepare(settingSql);
        query.bindValue(QStringLiteral(":key"), key);
        query.bindValue(QStringLiteral(":value"), value);
        if (!query.exec()) {
            ZLOG_ERROR() << "write setting error:" << query.lastError() << key;
            ok = false;
        }
    };
    writeSetting(QStringLiteral("root_id"), rootId);
    writeSetting(QStringLiteral("root_name"), name);
    writeSetting(QStringLiteral("root_icon"), QStringLiteral(":/category.png"));
    // The shipped default names no category of a new store: its root is
    // the category notes go to when none is chosen.
    writeSetting(QStringLiteral("default_category_id"), rootId);
    if (!setSetting(QStringLiteral("root_id"), rootId))
        ok = false;

    const QString favoriteId = ZUid::create();
    const QString favoriteName = tr("My Favorite");
    writeSetting(QStringLiteral("favorite_id"), favoriteId);
    query.prepare(QStringLiteral(
        "INSERT or REPLACE INTO [category] ([uid], [parentUid], [name], [desc], [seq], [flag], "
        "[passwd], [style], [userdata], [icon], [noteNum]) "
        "VALUES (:uid, :parentUid, :name, null, 1, 1, null, '', null, ':/favorite.png', 0);"));
    query.bindValue(QStringLiteral(":uid"), favoriteId);
    query.bindValue(QStringLiteral(":parentUid"), rootId);
    query.bindValue(QStringLiteral(":name"), favoriteName);
    if (!query.exec()) {
        ZLOG_ERROR() << "write favorite category error:" << query.lastError();
        ok = false;
    }

    execTemplateData(query, extraSchemaFile, rootId);

    // The triggers come last, so that nothing written above is journalled.
    execSchemaResource(query, QStringLiteral(":/create_trigger.sql"), ok);
    query.finish();

    if (!ok) {
        m_db.rollback();
        ZLOG_ERROR() << "initDBSchema failed:" << m_storeFile;
        return false;
    }
    if (!m_db.commit()) {
        ZLOG_ERROR() << "initDBSchema commit error:" << m_db.lastError() << m_storeFile;
        return false;
    }

    // The user chose the store template: its category and tag scripts are
    // this machine's own.
    if (!extraSchemaFile.isEmpty()) {
        for (const QString& script : pendingScripts()) {
            if (!approveScript(script))
                ZLOG_WARN() << "template script left for approval:" << m_storeFile;
        }
    }

    const QString root = getStoreRootPath();
    for (const char* folder : {"/cache/", "/revisions/", "/notes/", "/thumbnails/", "/attachments/"}) {
        const QString path = root + QLatin1String(folder);
        if (!QDir(path).exists())
            QDir().mkpath(path);
    }
    return true;
}


void ZNoteStore::ensureLookupIndexes()
{
    static const char* const statements[] = {
        "CREATE INDEX IF NOT EXISTS [idx_category_parent] ON [category] ([parentUid], [seq])",
        "CREATE INDEX IF NOT EXISTS [idx_note_category] ON [note] ([categoryId], [noteflag], [categoryseq])",
        "CREATE INDEX IF NOT EXISTS [idx_note_flag] ON [note] ([noteflag], [modifytime])",
        "CREATE INDEX IF NOT EXISTS [idx_note_category_seq] ON [note] ([categoryId], [categoryseq])",
        "CREATE INDEX IF NOT EXISTS [idx_note_createtime] ON [note] ([createtime])",
        "CREATE INDEX IF NOT EXISTS [idx_relation_start] ON [relation] ([startUid], [seq])",
        "CREATE INDEX IF NOT EXISTS [idx_relation_end] ON [relation] ([endUid])",
        "CREATE INDEX IF NOT EXISTS [idx_taggroup_start] ON [taggroup] ([startUid], [seq])",
        "CREATE INDEX IF NOT EXISTS [idx_taggroup_end] ON [taggroup] ([endUid])",
        "CREATE INDEX IF NOT EXISTS [idx_metadata_end] ON [metadata] ([endUid], [startUid])",
        "CREATE INDEX IF NOT EXISTS [idx_extdata_src] ON [extdata] ([src], [type])",
        "CREATE INDEX IF NOT EXISTS [idx_extdata_dest] ON [extdata] ([dest])",
    };
    // A database without the tables yet (a store being created) gets them
    // when it is opened again after its schema is in place.
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='note'"))
        || !probe.next())
        return;
    probe.finish();
    QSqlQuery query(m_db);
    for (const char* statement : statements) {
        if (!query.exec(QLatin1String(statement)))
            ZLOG_WARN() << "lookup index error:" << query.lastError().text();
    }
}
