#ifndef SAVEFIXTURE_H
#define SAVEFIXTURE_H

#include "filesizelimit.h"
#include "storefixture.h"
#include "znote.h"
#include "znotesession.h"
#include "znotestorecstorage.h"

#include <QCryptographicHash>
#include <QFile>


// Shared by the tests of note writing, the trash, the integrity check and
// the statistics: one loaded store per test in a folder of its own.
namespace SaveFixture {

// A loaded store with its companion, in <base>/<name>/index.zns.
class OpenStore
{
public:
    OpenStore(const QString& base, const QString& name)
    {
        ZNoteSession::getInstance(); // the archive file engine
        m_file = base + QLatin1Char('/') + name + QStringLiteral("/index.zns");
        QDir().mkpath(base + QLatin1Char('/') + name);
        m_ok = StoreFixture::createStore(store, m_file) && store.loadDb();
        if (m_ok && !store.cloudStorage())
            store.loadCloudStorageSetting();
    }
    bool ok() const { return m_ok; }
    QString file() const { return m_file; }
    QString root() { return store.getStoreRootPath(); }
    QString archive(const QString& uid) { return root() + QStringLiteral("/notes/") + uid + QStringLiteral(".znf"); }

    // A note of this store that is not inserted yet.
    ZNote* newNote(uint contentType, const QString& title = QStringLiteral("title"))
    {
        ZNote* note = new ZNote;
        note->setStore(&store);
        note->setContentType(contentType);
        note->setName(title);
        return note;
    }
    // A note inserted into the root category.
    ZNote* inserted(uint contentType, const QString& title = QStringLiteral("title"))
    {
        ZNote* note = newNote(contentType, title);
        if (!store.insertNote(note)) {
            delete note;
            return nullptr;
        }
        return note;
    }

    ZNoteStore store;

private:
    QString m_file;
    bool m_ok = false;
};

// Base of the tests that open one store per test function, each in
// <dir>/store<n>; init() calls openStore() and cleanup() closeStore().
class OpenStoreTest : public StoreFixture::AppTest
{
protected:
    void openStore()
    {
        m_open = new OpenStore(m_dir.path(), QStringLiteral("store%1").arg(++m_counter));
        QVERIFY(m_open->ok());
    }
    void closeStore()
    {
        delete m_open;
        m_open = nullptr;
    }

    OpenStore* m_open = nullptr;
    int m_counter = 0;
};

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The body entry of an archive, read through the archive file engine.
inline QString bodyOf(const QString& archive)
{
    return QString::fromUtf8(fileBytes(archive + QStringLiteral("/index.htm")));
}

using ::FileSizeLimit;

} // namespace SaveFixture

#endif
