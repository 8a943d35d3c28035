#ifndef ZNOTESTORE_H
#define ZNOTESTORE_H

#include "tolvarnotecore_global.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

// One note store: a folder holding the SQLite index "index.zns" and the note
// archives. This class opens and creates the database, keeps the store's
// settings and knows the store folder.
class TOLVARNOTECORE_EXPORT ZNoteStore : public QObject
{
    Q_OBJECT
public:
    ZNoteStore();
    ~ZNoteStore() override;

    // Opens (or creates) the database file at storeFile on the connection
    // named by that path, sets the pragmas and loads the settings.
    Q_INVOKABLE bool initDb(const QString& storeFile);
    // Fills a new, empty database: tables, indexes, default settings, a new
    // root id, the favourite category, the rows of the optional template data
    // file, the journalling triggers; then makes the store folders.
    Q_INVOKABLE bool initDBSchema(const QString& extraSchemaFile);
    // Closes the connection and removes it from Qt's registry.
    Q_INVOKABLE bool closeDb();

    Q_INVOKABLE QString getStoreRootPath();
    Q_INVOKABLE QString getStoreName();
    Q_INVOKABLE QString getStoreFileFullName() const;

    Q_INVOKABLE void setStoreRootPath(const QString& path);
    Q_INVOKABLE void loadSetting();
    Q_INVOKABLE QString getSetting(const QString& key);
    Q_INVOKABLE bool setSetting(const QString& key, const QString& value);

private:
    bool execSchemaResource(QSqlQuery& query, const QString& resource, bool& ok);
    void execTemplateData(QSqlQuery& query, const QString& fileName, const QString& rootId);

    QSqlDatabase m_db;
    QMutex m_mutex;
    QString m_storeFile;
    QString m_rootPath;
    // The uid of the store's root category and root tag: "root" until the
    // settings give the store's root_id.
    QString m_rootUid;
    QMap<QString, QString> m_settings;
};

#endif
