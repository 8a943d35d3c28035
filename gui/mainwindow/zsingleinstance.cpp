/*
 * Passes one short text between two processes over a local socket. The sender connects, writes the
 * bytes and disconnects; that disconnect marks the end of the message, as there is no length or
 * terminator. The receiver gathers bytes per connection and checks them once the peer has gone,
 * then emits messageReceived. A start must try sendMessage before listen, because listen may
 * remove the socket file it finds.
 */
#include "zsingleinstance.h"

#include "zlog.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <unistd.h>

namespace {

// A message is one path; nothing longer than this is read.
const qint64 kMaxMessageBytes = 16 * 1024;

} // namespace

QString ZSingleInstance::defaultServerName()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir())
        return QDir(runtimeDir).filePath(QStringLiteral("tolvarnote.instance"));
    return QStringLiteral("tolvarnote-%1.instance").arg(::getuid());
}

bool ZSingleInstance::isAllowedMessage(const QString& message)
{
    if (message.isEmpty())
        return true;
    // The receiver runs this check on its own side, so the file must exist when the message
    // arrives. Only the part after the last dot counts, in any case: "/a/plan.v2.ZNF" gives "znf"
    // and passes.
    const QFileInfo info(message);
    if (!info.isAbsolute() || !info.isFile())
        return false;
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("znf") || suffix == QLatin1String("zns") || suffix == QLatin1String("znt");
}

ZSingleInstance::ZSingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(serverName)
{
}

ZSingleInstance::~ZSingleInstance() = default;

bool ZSingleInstance::sendMessage(const QString& message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // An empty message writes no bytes; connecting and disconnecting alone deliver it. Each wait
    // gets the full timeoutMs, so with 3000 the three together can block for about 9 seconds.
    socket.write(message.toUtf8());
    socket.flush();
    if (socket.bytesToWrite() > 0)
        socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool ZSingleInstance::listen()
{
    // A later call only reports the state: after a failed listen the server object stays, and
    // nothing is tried again.
    if (m_server)
        return m_server->isListening();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ZSingleInstance::onNewConnection);
    if (m_server->listen(m_serverName))
        return true;
    // Nobody answered on it (sendMessage came first), so the socket file is
    // a leftover of a start that ended without cleaning up.
    QLocalServer::removeServer(m_serverName);
    if (m_server->listen(m_serverName))
        return true;
    ZLOG_WARN() << "single instance socket not available:" << m_server->errorString();
    return false;
}

bool ZSingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void ZSingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto* buffer = new QByteArray;
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer]() {
            // Reads at most one byte past the limit, so 16384 bytes pass and 16385 show the
            // message is too long. abort() can run the disconnected handler at once, which frees
            // buffer, so nothing may use it afterwards.
            buffer->append(socket->read(kMaxMessageBytes + 1 - buffer->size()));
            if (buffer->size() > kMaxMessageBytes)
                socket->abort();
        });
        QPointer<ZSingleInstance> self(this);
        // The socket is the context, so the buffer is freed even when self is already null.
        connect(socket, &QLocalSocket::disconnected, socket, [self, socket, buffer]() {
            buffer->append(socket->readAll().left(kMaxMessageBytes + 1 - buffer->size()));
            const QByteArray bytes = *buffer;
            delete buffer;
            socket->deleteLater();
            if (!self)
                return;
            if (bytes.size() > kMaxMessageBytes) {
                ZLOG_WARN() << "instance message too long, ignored";
                return;
            }
            const QString message = QString::fromUtf8(bytes);
            if (!isAllowedMessage(message)) {
                ZLOG_WARN() << "instance message ignored:" << message.left(200);
                return;
            }
            emit self->messageReceived(message);
        });
    }
}
