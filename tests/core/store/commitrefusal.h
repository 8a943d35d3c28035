#ifndef COMMITREFUSAL_H
#define COMMITREFUSAL_H

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>

// While alive, refuses the next `count` commits on a store's own connection
// that are made while a database of the given name is attached to it (an
// SQLite commit hook returning non-zero turns the commit into a rollback);
// every other commit goes through. refused() tells how many were turned.
class CommitRefusal
{
public:
    CommitRefusal(QSqlDatabase db, const QByteArray& attached, int count = 1)
        : m_attached(attached), m_left(count)
    {
        const QVariant handle = db.driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<void* const*>(handle.data());
        // The driver's SQLite, already loaded by the plug-in.
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library) {
            m_hook = reinterpret_cast<Hook>(dlsym(library, "sqlite3_commit_hook"));
            m_fileName = reinterpret_cast<FileName>(dlsym(library, "sqlite3_db_filename"));
        }
        if (ok())
            m_hook(m_db, &CommitRefusal::judge, this);
    }
    ~CommitRefusal()
    {
        if (ok())
            m_hook(m_db, nullptr, nullptr);
    }
    CommitRefusal(const CommitRefusal&) = delete;
    CommitRefusal& operator=(const CommitRefusal&) = delete;

    bool ok() const { return m_db && m_hook && m_fileName; }
    int refused() const { return m_refused; }

private:
    using Hook = void* (*)(void*, int (*)(void*), void*);
    using FileName = const char* (*)(void*, const char*);
    static int judge(void* self)
    {
        CommitRefusal* refusal = static_cast<CommitRefusal*>(self);
        // Asking for the file of an attached database changes nothing on
        // the connection, as a commit hook must not.
        if (refusal->m_left <= 0 || !refusal->m_fileName(refusal->m_db, refusal->m_attached.constData()))
            return 0;
        --refusal->m_left;
        ++refusal->m_refused;
        return 1;
    }

    QByteArray m_attached;
    int m_left = 0;
    int m_refused = 0;
    void* m_db = nullptr;
    Hook m_hook = nullptr;
    FileName m_fileName = nullptr;
};

#endif
