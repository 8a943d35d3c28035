#include "znotestore.h"

#include "zlog.h"
#include "zuid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

const char kSeparator[] = ";@$";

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

ZNoteStore::ZNoteStore()
    : QObject(nullptr)
    , m_rootUid(QStringLiteral("root"))
{
}

ZNoteStore::~ZNoteStore()
{
    closeDb();
}

bool ZNoteStore::initDb(const QString& storeFile)
{
    if (m_db.isOpen())
        m_db.close();

    // A store always works on the connection named by its file path, also
    // while it is being created.
    bool added = false;
    if (QSqlDatabase::contains(storeFile)) {
        m_db = QSqlDatabase::database(storeFile);
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), storeFile);
        added = true;
    }
    m_db.setDatabaseName(storeFile);
    if (!m_db.open()) {
        ZLOG_ERROR() << "open db error:" << m_db.lastError() << "" << storeFile;
        if (added) {
            m_db = QSqlDatabase();
            QSqlDatabase::removeDatabase(storeFile);
        }
        return false;
    }

    m_storeFile = storeFile;
    // SQLite's rollback journal stays on: a crash inside a transaction must
    // not leave a broken store.
    m_db.exec(QStringLiteral("PRAGMA synchronous = NORMAL;"));
    m_db.exec(QStringLiteral("PRAGMA cache_size = 8096;"));
    m_db.exec(QStringLiteral("PRAGMA temp_store = MEMORY;"));
    m_db.exec(QStringLiteral("PRAGMA journal_mode = DELETE;"));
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

    const QStringList parts = text.split(QLatin1String(kSeparator), Qt::SkipEmptyParts);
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

bool ZNoteStore::initDBSchema(const QString& extraSchemaFile)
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
    const QString rootName = tr("My NoteStore");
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
    writeSetting(QStringLiteral("root_name"), rootName);
    writeSetting(QStringLiteral("root_icon"), QStringLiteral(":/category.png"));
    setSetting(QStringLiteral("root_id"), rootId);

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

    const QString root = getStoreRootPath();
    for (const char* folder : {"/cache/", "/revisions/", "/notes/", "/thumbnails/", "/attachments/"}) {
        const QString path = root + QLatin1String(folder);
        if (!QDir(path).exists())
            QDir().mkpath(path);
    }
    return true;
}

bool ZNoteStore::closeDb()
{
    QMutexLocker locker(&m_mutex);
    if (m_db.isValid()) {
        const QString name = m_db.connectionName();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    ZLOG_DEBUG() << m_storeFile << ":closeDb OK.";
    return true;
}

QString ZNoteStore::getStoreRootPath()
{
    if (!m_rootPath.isEmpty())
        return m_rootPath;
    QString path = m_storeFile;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.endsWith(QLatin1String(".zns"), Qt::CaseInsensitive))
        path = path.left(path.lastIndexOf(QLatin1Char('/')));
    if (!QDir(path).exists())
        QDir().mkpath(path);
    m_rootPath = path;
    return m_rootPath;
}

QString ZNoteStore::getStoreName()
{
    QString name = getStoreRootPath();
    if (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    ZLOG_DEBUG() << "getStoreName:" << name;
    return name;
}

QString ZNoteStore::getStoreFileFullName() const
{
    return m_storeFile;
}

void ZNoteStore::setStoreRootPath(const QString& path)
{
    setSetting(QStringLiteral("store_rootpath"), path);
}

void ZNoteStore::loadSetting()
{
    m_settings.clear();
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("SELECT * FROM setting"))) {
        const int keyColumn = query.record().indexOf(QStringLiteral("key"));
        const int valueColumn = query.record().indexOf(QStringLiteral("value"));
        while (query.next())
            m_settings.insert(query.value(keyColumn).toString(), query.value(valueColumn).toString());
    }
    query.finish();

    const QString rootIdKey = QStringLiteral("root_id");
    const auto rootId = m_settings.constFind(rootIdKey);
    m_rootUid = rootId != m_settings.constEnd() ? rootId.value() : rootIdKey;
    // A store without a real root id (or with the placeholder text) gets one.
    if (m_rootUid == rootIdKey)
        setSetting(rootIdKey, ZUid::create());
}

QString ZNoteStore::getSetting(const QString& key)
{
    const auto it = m_settings.constFind(key);
    if (it != m_settings.constEnd())
        return it.value();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM setting WHERE key =:key"));
    query.bindValue(QStringLiteral(":key"), key);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return QString();
}

bool ZNoteStore::setSetting(const QString& key, const QString& value)
{
    QMutexLocker locker(&m_mutex);
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM setting WHERE key =:key"));
    query.bindValue(QStringLiteral(":key"), key);
    const bool exists = query.exec() && query.next();
    query.finish();

    if (exists)
        query.prepare(QStringLiteral("UPDATE setting SET value = :value  where key = :key"));
    else
        query.prepare(QStringLiteral("INSERT into setting (key,value) values(:key,:value)"));
    query.bindValue(QStringLiteral(":key"), key);
    query.bindValue(QStringLiteral(":value"), value);
    const bool result = query.exec();
    query.finish();

    m_settings.insert(key, value);

    if (key == QLatin1String("root_id")) {
        const QString oldId = m_rootUid;
        query.prepare(QStringLiteral("UPDATE category SET  parentUid=:parentUid  WHERE parentUid = :oldId"));
        query.bindValue(QStringLiteral(":parentUid"), value);
        query.bindValue(QStringLiteral(":oldId"), oldId);
        query.exec();
        query.prepare(QStringLiteral("UPDATE note SET  categoryId=:categoryId  WHERE categoryId = :oldId"));
        query.bindValue(QStringLiteral(":categoryId"), value);
        query.bindValue(QStringLiteral(":oldId"), oldId);
        query.exec();
        m_rootUid = value;
        m_settings.insert(key, value);
    }
    return result;
}
