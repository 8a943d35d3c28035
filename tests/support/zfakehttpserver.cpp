/*
 * Plays an HTTP server on the local machine within the test's event loop. The bytes of a
 * connection gather in m_buffers until parseRequest() finds a whole request; readFrom() then
 * records it and gets a response from answer(), or from faulty() when a fault is set and selects
 * the request. Coding, cuts, stalls and trickling are merely noted in the response, and send()
 * carries them out when it builds the bytes. The event loop must run for anything to be received,
 * which waitForRequests() sees to while it waits.
 */
#include "zfakehttpserver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>
#include <memory>

#include <zlib.h>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool sameMethod(const QByteArray& routeMethod, const QByteArray& method)
{
    return routeMethod == "*" || routeMethod == method;
}

// Where a complete request ends in the buffer: -1 while it is incomplete.
// Fills the request when it is complete.
int parseRequest(const QByteArray& buffer, ZFakeHttpRequest& request)
{
    // Parsing begins at the start of the buffer each time more bytes arrive, so no state is kept
    // between calls. After -1 the request may be half filled and isn't to be used.
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return -1;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request = ZFakeHttpRequest();
    request.method = first.value(0);
    request.target = first.value(1);
    const int mark = request.target.indexOf('?');
    // The target "/a%20b?x=1" gives the path "/a b" and the raw query "x=1". The query stays
    // encoded, since decoding it here would turn a coded "&" into a separator.
    const QByteArray rawPath = mark < 0 ? request.target : request.target.left(mark);
    request.rawQuery = mark < 0 ? QByteArray() : request.target.mid(mark + 1);
    request.path = QUrl::fromPercentEncoding(rawPath);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.headers << qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }

    int pos = headEnd + 4;
    // Chunked framing goes before a Content-Length. For the lines "5", "hello", "0" and an empty
    // one, each ending in CRLF, the data runs from 3 up to 8, the next size line starts at 10 and
    // the request ends at 15.
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        QByteArray body;
        for (;;) {
            const int lineEnd = buffer.indexOf("\r\n", pos);
            if (lineEnd < 0)
                return -1;
            bool ok = false;
            // The size is hexadecimal and may carry an extension after a semicolon: "1a;x=1" means
            // 26 bytes.
            const int size = buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toInt(&ok, 16);
            if (!ok)
                return -1;
            pos = lineEnd + 2;
            if (size == 0) {
                const int trailerEnd = buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0)
                    return -1;
                request.body = body;
                return trailerEnd + 2;
            }
            if (buffer.size() < pos + size + 2)
                return -1;
            body += buffer.mid(pos, size);
            pos += size + 2;
        }
    }
    // Without the header toInt() gives 0, so the request ends with its head.
    const int length = request.header("Content-Length").toInt();
    if (buffer.size() < pos + length)
        return -1;
    request.body = buffer.mid(pos, length);
    return pos + length;
}

} // namespace

// The first header of that name wins. An absent header and an empty one look alike here;
// hasHeader() tells them apart.
QByteArray ZFakeHttpRequest::header(const QByteArray& name) const
{
    for (const auto& item : headers) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return item.second;
    }
    return QByteArray();
}

bool ZFakeHttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& item : headers) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The name is decoded for the comparison, but the value is returned as it was sent, so its
// encoding can be checked: for the key "a b", "a%20b=c%2Fd" gives "c%2Fd". An item without "="
// gives an empty array like a missing key; hasQueryItem() tells the two apart.
QByteArray ZFakeHttpRequest::rawQueryValue(const QString& key) const
{
    const QByteArray wanted = key.toUtf8();
    for (const QByteArray& item : rawQuery.split('&')) {
        const int eq = item.indexOf('=');
        const QByteArray name = eq < 0 ? item : item.left(eq);
        if (QUrl::fromPercentEncoding(name).toUtf8() == wanted)
            return eq < 0 ? QByteArray() : item.mid(eq + 1);
    }
    return QByteArray();
}

bool ZFakeHttpRequest::hasQueryItem(const QString& key) const
{
    const QByteArray wanted = key.toUtf8();
    for (const QByteArray& item : rawQuery.split('&')) {
        const int eq = item.indexOf('=');
        if (QUrl::fromPercentEncoding(eq < 0 ? item : item.left(eq)).toUtf8() == wanted)
            return true;
    }
    return false;
}

// Percent codes are decoded, but a "+" stays a plus and doesn't become a space.
QString ZFakeHttpRequest::queryValue(const QString& key) const
{
    return QUrl::fromPercentEncoding(rawQueryValue(key));
}

ZFakeHttpResponse ZFakeHttpResponse::ok(const QByteArray& body, const QByteArray& contentType)
{
    ZFakeHttpResponse response;
    response.body = body;
    response.headers << qMakePair(QByteArray("Content-Type"), contentType);
    return response;
}

ZFakeHttpResponse ZFakeHttpResponse::withStatus(int status, const QByteArray& body)
{
    ZFakeHttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

ZFakeHttpResponse ZFakeHttpResponse::redirect(const QByteArray& location, int status)
{
    ZFakeHttpResponse response;
    response.status = status;
    response.headers << qMakePair(QByteArray("Location"), location);
    return response;
}

// readFrom() drops such a response without closing the socket, so the client is left waiting.
ZFakeHttpResponse ZFakeHttpResponse::silent()
{
    ZFakeHttpResponse response;
    response.neverAnswer = true;
    return response;
}

// Adds without replacing. A Content-Length given here keeps send() from working one out, so a
// reply can announce a length that isn't its body's.
ZFakeHttpResponse& ZFakeHttpResponse::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers << qMakePair(name, value);
    return *this;
}

ZFakeHttpResponse& ZFakeHttpResponse::delayed(int msecs)
{
    delayMsecs = msecs;
    return *this;
}

ZFakeHttpResponse& ZFakeHttpResponse::trickled(int bytes, int msecs)
{
    trickleBytes = bytes;
    trickleMsecs = msecs;
    return *this;
}

// Counts from the first byte of the status line, not of the body; 0 closes without sending
// anything.
ZFakeHttpResponse& ZFakeHttpResponse::closedAfter(int bytes)
{
    closeAfterBytes = bytes;
    return *this;
}

ZFakeHttpResponse& ZFakeHttpResponse::stalledAfter(int bytes)
{
    stallAfterBytes = bytes;
    return *this;
}

ZFakeHttpServer::ZFakeHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ZFakeHttpServer::onNewConnection);
}

ZFakeHttpServer::~ZFakeHttpServer()
{
    m_server->close();
}

bool ZFakeHttpServer::start()
{
    // Applies to the whole process: with a proxy set, a client's requests to this server could be
    // sent through it.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    m_server->setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system pick a free port, so url() is of use only after start(). A second
    // call keeps the port in use.
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 ZFakeHttpServer::port() const
{
    return m_server->serverPort();
}

QUrl ZFakeHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

// A second route for the same method and path takes over the first one's place in the list. Order
// counts, as answer() takes the first match: "*" entered before "GET" for the same path hides it.
void ZFakeHttpServer::route(const QByteArray& method, const QString& path, Handler handler)
{
    for (Route& existing : m_routes) {
        if (existing.method == method && existing.path == path) {
            existing.handler = handler;
            return;
        }
    }
    m_routes << Route{method, path, handler};
}

void ZFakeHttpServer::route(const QByteArray& method, const QString& path, const ZFakeHttpResponse& response)
{
    route(method, path, [response](const ZFakeHttpRequest&) { return response; });
}

// A queued response serves one request and goes before the routes, which can answer again and
// again.
void ZFakeHttpServer::enqueue(const QByteArray& method, const QString& path, const ZFakeHttpResponse& response)
{
    m_queue << Queued{method, path, response};
}

// The fallback, the fault and the recorded requests stay.
void ZFakeHttpServer::clearRoutes()
{
    m_routes.clear();
    m_queue.clear();
}

QList<ZFakeHttpRequest> ZFakeHttpServer::requestsTo(const QString& path) const
{
    QList<ZFakeHttpRequest> found;
    for (const ZFakeHttpRequest& request : m_requests) {
        if (request.path == path)
            found << request;
    }
    return found;
}

ZFakeHttpRequest ZFakeHttpServer::lastRequest() const
{
    return m_requests.isEmpty() ? ZFakeHttpRequest() : m_requests.last();
}

// The count is held against the whole record, so requests that came before this call are included.
// The short loops let the sockets work meanwhile. A request counts on arrival, before its reply is
// sent.
bool ZFakeHttpServer::waitForRequests(int count, int timeoutMsecs)
{
    QElapsedTimer clock;
    clock.start();
    while (m_requests.size() < count && clock.elapsed() < timeoutMsecs) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_requests.size() >= count;
}

void ZFakeHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void ZFakeHttpServer::readFrom(QTcpSocket* socket)
{
    if (!m_buffers.contains(socket))
        return;
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    ZFakeHttpRequest request;
    if (parseRequest(buffer, request) < 0)
        return;
    // One request per connection: what follows is not read.
    m_buffers.remove(socket);
    // Recorded before it is answered, so a handler can already find it among the requests.
    m_requests << request;
    emit requestReceived(request);

    ZFakeHttpResponse response;
    if (m_fault != ZFakeHttpFault::None && m_faultSelects && m_faultSelects(request)) {
        ++m_faulted;
        response = faulty(request);
    } else {
        response = answer(request);
    }
    if (response.neverAnswer)
        return;
    if (response.delayMsecs > 0) {
        // With the socket as context, the delayed reply is dropped once the client has gone and
        // the socket is deleted.
        QTimer::singleShot(response.delayMsecs, socket, [this, socket, response]() { send(socket, response); });
        return;
    }
    send(socket, response);
}

// Starts the count of faulted requests anew. An empty selector leaves the fault without effect,
// and slowMsecs matters to SlowReply alone.
void ZFakeHttpServer::setFault(ZFakeHttpFault fault, std::function<bool(const ZFakeHttpRequest&)> selects,
                               int slowMsecs)
{
    m_fault = fault;
    m_faultSelects = selects;
    m_slowMsecs = slowMsecs;
    m_faulted = 0;
}

QByteArray ZFakeHttpServer::codedBody(const QByteArray& body, const QByteArray& coding)
{
    // gzip wraps the deflated bytes in its own head and tail (window bits
    // 16 + 15); deflate is the zlib stream of HTTP's "deflate" coding.
    z_stream stream;
    // Zeroed allocator fields tell zlib to use its default allocator; deflateInit2() reads them.
    std::memset(&stream, 0, sizeof(stream));
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, coding == "gzip" ? 16 + 15 : 15, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound() gives an upper limit for the output, so a single deflate() call with Z_FINISH
    // can complete the stream. If it doesn't, the result is empty.
    QByteArray out(int(deflateBound(&stream, uLong(body.size()))) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = uInt(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? int(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

ZFakeHttpResponse ZFakeHttpServer::faulty(const ZFakeHttpRequest& request)
{
    // Replied to without answer(), so no handler runs and a queued response stays for a later
    // request.
    if (m_fault == ZFakeHttpFault::ServerError)
        return ZFakeHttpResponse::withStatus(500, "{\"error\":\"internal server error\"}");
    ZFakeHttpResponse response = answer(request);
    switch (m_fault) {
    case ZFakeHttpFault::DroppedConnection:
        response.closedAfter(0);
        break;
    case ZFakeHttpFault::TruncatedBody:
        response.bodyBytesThenClose = response.body.size() / 2;
        // Half of an empty body is nothing, and the head alone would then be a complete reply, so
        // the connection closes before any byte is sent.
        if (response.body.isEmpty())
            response.closedAfter(0);
        break;
    case ZFakeHttpFault::GarbageBody: {
        // The length is passed because the NUL inside the literal would otherwise end it early.
        static const QByteArray junk("\xff\xfe\x00<garbage{\"\x7f\x01]\xc3\x28", 18);
        QByteArray garbage;
        // The garbage is as long as the real body, though at least one whole junk, so the framing
        // holds and the content alone is wrong. A body of 40 bytes gets three copies of 18, cut
        // from 54 to 40.
        const int size = qMax(response.body.size(), junk.size());
        while (garbage.size() < size)
            garbage += junk;
        garbage.truncate(size);
        response.body = garbage;
        for (auto& header : response.headers) {
            if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                header.second = QByteArray::number(size);
        }
        break;
    }
    case ZFakeHttpFault::SlowReply:
        response.delayMsecs = qMax(response.delayMsecs, m_slowMsecs);
        break;
    case ZFakeHttpFault::GzipBody:
        response.coding = "gzip";
        break;
    case ZFakeHttpFault::GzipCutBody:
    case ZFakeHttpFault::DeflateCutBody:
        response.coding = m_fault == ZFakeHttpFault::GzipCutBody ? "gzip" : "deflate";
        // Coded here just to learn the length; send() codes the plain body again with the same
        // settings. If that makes 300 bytes, the connection closes after 150 of them.
        response.bodyBytesThenClose = codedBody(response.body, response.coding).size() / 2;
        break;
    case ZFakeHttpFault::UnannouncedBody:
        response.unannounced = true;
        break;
    case ZFakeHttpFault::UnannouncedCutBody:
        // With no length to compare against, the framing can't show the client that half of the
        // body is missing.
        response.unannounced = true;
        response.bodyBytesThenClose = response.body.size() / 2;
        break;
    case ZFakeHttpFault::LongerBody:
        // An announced length is corrected along with the body, so the reply is complete by its
        // framing and only a size known from elsewhere gives the surplus away.
        response.body += "and more than the file holds";
        for (auto& header : response.headers) {
            if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                header.second = QByteArray::number(response.body.size());
        }
        break;
    default:
        break;
    }
    return response;
}

ZFakeHttpResponse ZFakeHttpServer::answer(const ZFakeHttpRequest& request)
{
    for (int i = 0; i < m_queue.size(); ++i) {
        if (sameMethod(m_queue.at(i).method, request.method) && m_queue.at(i).path == request.path)
            return m_queue.takeAt(i).response;
    }
    for (const Route& route : qAsConst(m_routes)) {
        if (sameMethod(route.method, request.method) && route.path == request.path)
            return route.handler(request);
    }
    if (m_fallback)
        return m_fallback(request);
    return ZFakeHttpResponse::withStatus(404, "no route");
}

void ZFakeHttpServer::send(QTcpSocket* socket, const ZFakeHttpResponse& shape)
{
    ZFakeHttpResponse response = shape;
    if (!response.coding.isEmpty()) {
        response.body = codedBody(response.body, response.coding);
        response.headers.append({"Content-Encoding", response.coding});
        // A length set by the handler counts the plain bytes, so it is removed and worked out anew
        // below. Going backwards keeps the indexes still to be visited valid.
        for (int i = response.headers.size() - 1; i >= 0; --i) {
            if (response.headers.at(i).first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                response.headers.removeAt(i);
        }
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                       + (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) + "\r\n";
    // Starting as true keeps the computed length out of an unannounced reply, whose end is then
    // marked by the close.
    bool hasLength = response.unannounced;
    for (const auto& header : response.headers) {
        QByteArray value = header.second;
        // Handlers can redirect without knowing the port: "/b" is sent as a full URL of this
        // server.
        if (header.first.compare("Location", Qt::CaseInsensitive) == 0 && value.startsWith('/'))
            value = url(QString::fromUtf8(value)).toEncoded();
        if (header.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            hasLength = true;
        reply += header.first + ": " + value + "\r\n";
    }
    if (!hasLength)
        reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += response.body;

    int closeAfter = response.closeAfterBytes;
    // With a head of 80 bytes, a body of 100 and a cut after 50 of it, this gives 180 - 100 + 50 =
    // 130. An explicit closeAfterBytes goes first.
    if (response.bodyBytesThenClose >= 0 && closeAfter < 0)
        closeAfter = reply.size() - response.body.size() + response.bodyBytesThenClose;
    if (closeAfter >= 0) {
        socket->write(reply.left(closeAfter));
        // flush() hands the bytes to the system before abort(), which drops what is still in the
        // socket's buffer.
        socket->flush();
        socket->abort();
        return;
    }
    if (response.stallAfterBytes >= 0) {
        socket->write(reply.left(response.stallAfterBytes));
        socket->flush();
        return;
    }
    if (response.trickleBytes > 0) {
        auto* timer = new QTimer(socket);
        auto offset = std::make_shared<int>(0);
        const int piece = response.trickleBytes;
        // A reply of 250 bytes in pieces of 100 goes out as 100, 100 and 50; the offset is then
        // 300 and the timer stops. The offset is shared because it must outlive send(), and the
        // timer is deleted with its socket.
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, offset, piece, reply]() {
            socket->write(reply.mid(*offset, piece));
            *offset += piece;
            if (*offset >= reply.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(response.trickleMsecs);
        return;
    }
    socket->write(reply);
    // Unlike abort(), this waits until the written bytes have been sent before it closes.
    socket->disconnectFromHost();
}
