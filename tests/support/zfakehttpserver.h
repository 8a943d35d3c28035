#ifndef ZFAKEHTTPSERVER_H
#define ZFAKEHTTPSERVER_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

typedef QList<QPair<QByteArray, QByteArray>> ZFakeHttpHeaders;

// One request as the fake server read it.
struct ZFakeHttpRequest
{
    QByteArray method;
    QByteArray target;      // as sent: path and query, still encoded
    QString path;           // decoded path, without the query
    QByteArray rawQuery;    // the query, still encoded
    ZFakeHttpHeaders headers;
    QByteArray body;

    // The first header of that name (case-insensitive); empty when none.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    bool hasQueryItem(const QString& key) const;
    // The query value, percent-decoded ("+" stays "+").
    QString queryValue(const QString& key) const;
    // The query value as sent, still encoded.
    QByteArray rawQueryValue(const QString& key) const;
};

// What the fake server answers, and how it misbehaves.
struct ZFakeHttpResponse
{
    int status = 200;
    QByteArray reason;              // default: a standard phrase
    ZFakeHttpHeaders headers;
    QByteArray body;

    int delayMsecs = 0;             // wait before answering
    bool neverAnswer = false;       // keep the connection open, say nothing
    int closeAfterBytes = -1;       // send this many bytes of the reply, then close
    int stallAfterBytes = -1;       // send this many bytes of the reply, then say nothing more
    int trickleBytes = 0;           // send the reply in pieces of this many bytes,
    int trickleMsecs = 0;           // one piece every so many milliseconds
    int bodyBytesThenClose = -1;    // send the head (with the whole body's length) and
                                    // this many bytes of the body, then close
    QByteArray coding;              // "gzip" or "deflate": the body goes in that content
                                    // coding (Content-Encoding), its length the coded one
    bool unannounced = false;       // no Content-Length: the closed connection ends the body

    static ZFakeHttpResponse ok(const QByteArray& body = QByteArray(),
                                const QByteArray& contentType = "application/octet-stream");
    static ZFakeHttpResponse withStatus(int status, const QByteArray& body = QByteArray());
    // A redirect; a location starting with "/" is taken on this server.
    static ZFakeHttpResponse redirect(const QByteArray& location, int status = 302);
    static ZFakeHttpResponse silent();
    ZFakeHttpResponse& withHeader(const QByteArray& name, const QByteArray& value);
    ZFakeHttpResponse& delayed(int msecs);
    ZFakeHttpResponse& closedAfter(int bytes);
    ZFakeHttpResponse& stalledAfter(int bytes);
    ZFakeHttpResponse& trickled(int bytes, int msecs);
};

// Ways a server fails. ServerError answers 500 without carrying the request
// out; the others carry it out first (as a server does whose answer is lost
// on the way), then drop the connection without a reply, cut the body short
// of its announced length, send garbage of the same length in its place, or
// answer only after the slow delay. The body can also go in a content
// coding nobody asked for (gzip or deflate), whole or cut short of its
// coded length; without a length (its end told by the closed connection
// alone), whole or cut; or longer than it is, announced so.
enum class ZFakeHttpFault {
    None,
    ServerError,
    DroppedConnection,
    TruncatedBody,
    GarbageBody,
    SlowReply,
    GzipBody,
    GzipCutBody,
    DeflateCutBody,
    UnannouncedBody,
    UnannouncedCutBody,
    LongerBody
};

// A minimal HTTP/1.1 server on 127.0.0.1 for network tests: routes by method
// and path, a recorder of every request, and fault injection through the
// response (status, delay, never answering, closing early, redirects).
// Each connection carries one request and is closed after the reply.
// start() also sets the application proxy to QNetworkProxy::NoProxy.
class ZFakeHttpServer : public QObject
{
    Q_OBJECT
public:
    typedef std::function<ZFakeHttpResponse(const ZFakeHttpRequest&)> Handler;

    explicit ZFakeHttpServer(QObject* parent = nullptr);
    ~ZFakeHttpServer() override;

    bool start();
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by path.
    QUrl url(const QString& path = QString()) const;

    // Method "*" matches every method. A later route for the same method and
    // path replaces the earlier one. Unrouted requests get 404.
    void route(const QByteArray& method, const QString& path, Handler handler);
    void route(const QByteArray& method, const QString& path, const ZFakeHttpResponse& response);
    // One-shot answers, used in order before the route of that path.
    void enqueue(const QByteArray& method, const QString& path, const ZFakeHttpResponse& response);
    void clearRoutes();
    // Answers every request that no route or queued answer takes (404 without one).
    void setFallback(Handler handler) { m_fallback = handler; }
    // Misbehaves in that way on every request that selects picks.
    void setFault(ZFakeHttpFault fault, std::function<bool(const ZFakeHttpRequest&)> selects, int slowMsecs = 0);
    void clearFault() { setFault(ZFakeHttpFault::None, nullptr); }
    // Requests that met the fault since it was set.
    int faultedRequests() const { return m_faulted; }

    QList<ZFakeHttpRequest> requests() const { return m_requests; }
    QList<ZFakeHttpRequest> requestsTo(const QString& path) const;
    int requestCount() const { return m_requests.size(); }
    ZFakeHttpRequest lastRequest() const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until count requests were recorded in all.
    bool waitForRequests(int count, int timeoutMsecs = 5000);

signals:
    void requestReceived(const ZFakeHttpRequest& request);

private slots:
    void onNewConnection();

private:
    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };
    struct Queued
    {
        QByteArray method;
        QString path;
        ZFakeHttpResponse response;
    };

    void readFrom(QTcpSocket* socket);
    ZFakeHttpResponse answer(const ZFakeHttpRequest& request);
    ZFakeHttpResponse faulty(const ZFakeHttpRequest& request);
    static QByteArray codedBody(const QByteArray& body, const QByteArray& coding);
    void send(QTcpSocket* socket, const ZFakeHttpResponse& response);

    QTcpServer* m_server;
    QList<Route> m_routes;
    QList<Queued> m_queue;
    Handler m_fallback;
    ZFakeHttpFault m_fault = ZFakeHttpFault::None;
    std::function<bool(const ZFakeHttpRequest&)> m_faultSelects;
    int m_slowMsecs = 0;
    int m_faulted = 0;
    QList<ZFakeHttpRequest> m_requests;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

#endif
