#ifndef STOREFIXTURE_H
#define STOREFIXTURE_H

#include "tolvarnotedata.h"
#include "zappsettings.h"
#include "znotestore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

// Shared by the store tests: an application folder in a temporary directory
// and a way to make a store the way the store wizard does.
namespace StoreFixture {

inline void initApp(const QTemporaryDir& dir)
{
    ZAppSettings::setAppDirPath(dir.path());
    TolvarNoteData::init();
}

// Creation order of a new store: initDb on a missing file, initDBSchema,
// initDb again.
inline bool createStore(ZNoteStore& store, const QString& file, const QString& templateFile = QString())
{
    return store.initDb(file) && store.initDBSchema(templateFile) && store.initDb(file);
}

// A connection of the test's own on a store file.
class Db
{
public:
    explicit Db(const QString& file, const QString& name = QStringLiteral("test-own"))
        : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.open();
    }
    ~Db()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool exec(const QString& sql) const
    {
        QSqlQuery q(db());
        const bool ok = q.exec(sql);
        if (!ok)
            qWarning() << "statement failed:" << sql << q.lastError().text();
        return ok;
    }
    // Every row of a query, each row's values joined with "|" (NULL as "<null>").
    QStringList rows(const QString& sql) const
    {
        QStringList result;
        QSqlQuery q(db());
        if (!q.exec(sql)) {
            qWarning() << "query failed:" << sql << q.lastError().text();
            return result;
        }
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            result << values.join(QLatin1Char('|'));
        }
        return result;
    }
    QVariant value(const QString& sql) const
    {
        QSqlQuery q(db());
        if (q.exec(sql) && q.next())
            return q.value(0);
        return QVariant();
    }

private:
    QString m_name;
};

// Every table's rows (all columns quoted) and every file of notes/ with the
// MD5 of its bytes: what a failed operation must leave unchanged.
inline QStringList snapshot(const Db& db, const QString& root)
{
    QStringList state;
    for (const QString& table : db.rows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        QStringList columns;
        for (const QString& column : db.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)))
            columns << QStringLiteral("quote(\"%1\")").arg(column);
        QStringList rows = db.rows(QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns.join(QLatin1Char(',')), table));
        rows.sort();
        for (const QString& row : qAsConst(rows))
            state << table + QLatin1Char(':') + row;
    }
    QDir notes(root + QStringLiteral("/notes"));
    for (const QString& name : notes.entryList(QDir::Files, QDir::Name)) {
        QFile file(notes.filePath(name));
        file.open(QIODevice::ReadOnly);
        state << QStringLiteral("file:%1:%2").arg(name, QString::fromLatin1(
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()));
    }
    return state;
}

// Base of test classes whose application folder is one temporary directory
// for the whole test; initTestCase() calls setUpApp().
class AppTest : public QObject
{
protected:
    void setUpApp()
    {
        QVERIFY(m_dir.isValid());
        initApp(m_dir);
    }

    QTemporaryDir m_dir;
};

// Base of the tests that make and load a store of their own for every test
// function, in <dir>/Store<n>/index.zns, with a connection of the test's own
// on it; init() calls openStore() and cleanup() closeStore().
class LoadedStoreTest : public AppTest
{
protected:
    void openStore(const QString& connection)
    {
        const QString folder = m_dir.path() + QStringLiteral("/Store%1").arg(++m_count);
        QVERIFY(QDir().mkpath(folder));
        m_file = folder + QStringLiteral("/index.zns");
        m_store = new ZNoteStore;
        QVERIFY(createStore(*m_store, m_file));
        QVERIFY(m_store->loadDb());
        m_db = new Db(m_file, connection);
    }
    void closeStore()
    {
        delete m_db;
        m_db = nullptr;
        delete m_store;
        m_store = nullptr;
    }

    int m_count = 0;
    QString m_file;
    ZNoteStore* m_store = nullptr;
    Db* m_db = nullptr;
};

} // namespace StoreFixture

#endif
