/*
 * Opens a store through the session and fetches URLs from it, blocking until the answer is there.
 * openStore() returns the store with the ids and paths from which entryUrl() and archive() derive
 * the address and the file of the same note. Fetch runs the whole request in its constructor, so
 * its fields are ready to inspect as soon as it exists.
 */
#ifndef URLFIXTURE_H
#define URLFIXTURE_H

#include "sessionfixture.h"
#include "znetworkaccessmanager.h"
#include "znotesession.h"
#include "znotestore.h"
#include "zzipengine.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

// A store opened through the session with one note archive, attachments and
// emoticons in the application folder: what note: URLs are served from.
namespace UrlFixture {

struct NoteStoreFiles
{
    // Stays null when the store could not be opened, with rootId and root left empty, so callers
    // check it first.
    ZNoteStore* store = nullptr;
    QString rootId;
    QString noteUid = QStringLiteral("4d2a7e10-5b6c-4d8e-9f01-23456789abcd");
    QString root;

    // note://<host>/<root id>/notes/<uid>.znf/<entry>
    QString entryUrl(const QString& entry, const QString& host = QStringLiteral("tolvarnote")) const
    {
        // An empty entry leaves the trailing slash, which makes the result usable as a base URL:
        // pic.png then resolves to an entry inside the archive rather than beside it.
        return QStringLiteral("note://%1/%2/notes/%3.znf/%4").arg(host, rootId, noteUid, entry);
    }
    QString archive() const { return root + QStringLiteral("/notes/") + noteUid + QStringLiteral(".znf"); }
};

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A new store <appdir>/<name> opened through the session.
inline NoteStoreFiles openStore(const QString& appDir, const QString& name)
{
    NoteStoreFiles files;
    const QString file = SessionFixture::makeStore(appDir, name);
    files.store = ZNoteSession::getInstance()->loadStore(file);
    if (!files.store)
        return files;
    files.rootId = files.store->getSetting(QStringLiteral("root_id"));
    files.root = files.store->getStoreRootPath();
    return files;
}

// Fetches a URL through the manager and reads the answer in pieces of at
// most `chunk` bytes once it has finished.
class Fetch
{
public:
    // The handlers below capture this and the destructor deletes the reply, so a Fetch must not be
    // copied.
    Fetch(QNetworkAccessManager& manager, const QUrl& url, qint64 chunk = 4096,
          QNetworkAccessManager::Operation op = QNetworkAccessManager::GetOperation)
    {
        QNetworkRequest request(url);
        reply = op == QNetworkAccessManager::HeadOperation ? manager.head(request) : manager.get(request);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, [this]() { signalsSeen << "metaDataChanged"; });
        QObject::connect(reply, &QNetworkReply::readyRead, [this]() { signalsSeen << "readyRead"; });
        QObject::connect(reply, &QNetworkReply::finished, [this]() {
            signalsSeen << "finished";
            finishedFlag = reply->isFinished();
        });
        QEventLoop loop;
        // Connected after the handler that sets finishedFlag, so the flag is already set when the
        // loop quits. On a timeout it stays false.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        // Delivers signals still queued, which matters most when the reply had already finished
        // and the loop was skipped.
        QCoreApplication::processEvents();
        QByteArray piece(int(chunk), '\0');
        for (;;) {
            // With the default chunk, a body of 10000 bytes takes at least three reads; a result
            // of 0 or -1 then ends the loop.
            const qint64 n = reply->read(piece.data(), chunk);
            if (n <= 0)
                break;
            body.append(piece.constData(), int(n));
        }
    }
    ~Fetch() { delete reply; }

    QNetworkReply* reply = nullptr;
    QByteArray body;
    QStringList signalsSeen;
    bool finishedFlag = false;
};

} // namespace UrlFixture

#endif
