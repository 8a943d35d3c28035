/*
 * Serves note: GET requests from the static files() map and passes other requests to
 * QNetworkAccessManager. createRequest() records the path and returns a FakeNoteReply, which
 * announces its data and end from the event loop, or waits while its path is in held(). The map
 * and lists are static, so all managers share them and their contents last from one test to the
 * next until cleared.
 */
#ifndef FAKENOTEMANAGER_H
#define FAKENOTEMANAGER_H

// A network access manager for editor tests that answers note: URLs from a
// map of paths to bytes and counts the requests it saw.

#include <QBuffer>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

class FakeNoteReply : public QNetworkReply
{
public:
    FakeNoteReply(const QUrl& url, const QByteArray& data)
        : m_data(data)
    {
        setUrl(url);
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setHeader(QNetworkRequest::ContentLengthHeader, m_data.size());
        if (held().contains(url.path()))
            waiting().append(this);
        else
            answerSoon();
    }
    // A held reply may be deleted before its release; taking it off the list keeps releaseHeld()
    // from calling a dead object.
    ~FakeNoteReply() override { waiting().removeAll(this); }

    // Paths whose replies wait until releaseHeld(): a page showing one of
    // them does not finish loading until then.
    static QStringList& held()
    {
        static QStringList list;
        return list;
    }
    static int waitingCount() { return waiting().size(); }
    static void releaseHeld()
    {
        // Emptying held() lets later requests for these paths be answered at once. The loop below
        // only queues timers, so no signal handler runs during it.
        held().clear();
        const QList<FakeNoteReply*> replies = waiting();
        waiting().clear();
        for (FakeNoteReply* reply : replies)
            reply->answerSoon();
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QNetworkReply::bytesAvailable(); }
    void abort() override {}

protected:
    qint64 readData(char* out, qint64 max) override
    {
        if (m_pos >= m_data.size())
            return -1;
        const qint64 n = qMin<qint64>(max, m_data.size() - m_pos);
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }

private:
    static QList<FakeNoteReply*>& waiting()
    {
        static QList<FakeNoteReply*> list;
        return list;
    }
    void answerSoon()
    {
        // The caller can connect only after createRequest() returns, so the signals must come
        // later. Passing this as context cancels them if the reply is deleted first.
        QTimer::singleShot(0, this, [this]() {
            emit metaDataChanged();
            emit readyRead();
            emit finished();
        });
    }

    QByteArray m_data;
    qint64 m_pos = 0;
};

class FakeNoteManager : public QNetworkAccessManager
{
public:
    FakeNoteManager(QNetworkAccessManager* current, QObject* parent)
        : QNetworkAccessManager(parent)
    {
        Q_UNUSED(current);
    }

    static QMap<QString, QByteArray>& files()
    {
        static QMap<QString, QByteArray> map;
        return map;
    }
    static QStringList& requested()
    {
        static QStringList list;
        return list;
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        if (request.url().scheme() == QLatin1String("note") && op == GetOperation) {
            requested().append(request.url().path());
            // A path not in files() gets an empty body and still finishes.
            return new FakeNoteReply(request.url(), files().value(request.url().path()));
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

#endif
