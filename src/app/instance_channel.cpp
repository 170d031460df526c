#include "app/instance_channel.h"

#include "support/local_socket_listener.h"
#include "support/log.h"
#include "support/path_kind.h"
#include "support/runtime_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace velkin {

namespace {

// Room for a capture request with a long output path.
constexpr qint64 maximumMessageLength = 16384;

} // namespace

QString instanceSocketPath()
{
    const QString dir = privateRuntimeDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/velkin-snap.socket");
}

InstanceServer::InstanceServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_listener(new LocalSocketListener(this))
{
    connect(m_listener, &LocalSocketListener::connectionAccepted, this, &InstanceServer::serve);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString &socketPath)
{
    m_error.clear();
    if (socketPath.isEmpty()) {
        m_error = QStringLiteral("no private runtime folder");
        return false;
    }
    // Something else in the socket's place is left alone (a stale socket
    // would be removed), and named, since the system's words for it are poor.
    if (QFileInfo(socketPath).isSymLink()) {
        m_error = QStringLiteral("a symbolic link is in its place");
        return false;
    }
    if (const PathKind kind = pathKind(socketPath); kind != PathKind::nothing && kind != PathKind::socket) {
        m_error = describePathKind(kind) + QStringLiteral(" is in its place");
        return false;
    }
    if (m_listener->listen(socketPath))
        return true;
    // A socket file left by an instance that died: nobody answers on it.
    if (sendToRunningInstance(socketPath, QStringLiteral("ping"), 500))
        return false;
    QFile::remove(socketPath);
    return m_listener->listen(socketPath);
}

QString InstanceServer::errorString() const
{
    return m_error.isEmpty() ? m_listener->errorString() : m_error;
}

void InstanceServer::close()
{
    m_listener->close();
}

void InstanceServer::serve(qintptr descriptor)
{
    auto *socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        LocalSocketListener::discard(descriptor);
        return;
    }
    // At the bound, newer callers wait in the system's queue until one of
    // these has gone, so that callers that stay connected can never use up
    // the process's descriptors.
    if (++m_openConnections >= maximumOpenConnections) {
        m_listener->setAccepting(false);
        if (!m_overLimitLogged) {
            logLine(QStringLiteral("VelkinSnap: %1 command connections are open; newer callers wait")
                        .arg(m_openConnections));
            m_overLimitLogged = true;
        }
    }
    connect(socket, &QObject::destroyed, this, [this] {
        if (--m_openConnections < maximumOpenConnections)
            m_listener->setAccepting(true);
        if (m_openConnections == 0)
            m_overLimitLogged = false;
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A connection that ends any other way (an error, a write to a caller
    // that went) goes too: it must not keep counting against the bound.
    connect(socket, &QLocalSocket::stateChanged, socket, [socket](QLocalSocket::LocalSocketState state) {
        if (state == QLocalSocket::UnconnectedState)
            socket->deleteLater();
    });
    connect(socket, &QLocalSocket::errorOccurred, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    const auto hangUp = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    // A caller sends its one line as soon as it is connected.
    auto *silence = new QTimer(socket);
    silence->setSingleShot(true);
    connect(silence, &QTimer::timeout, socket, hangUp);
    silence->start(silenceLimitMs);
    // What answers a caller, once its message is complete.
    const auto answerer = [socket] {
        const QPointer<QLocalSocket> guarded(socket);
        const auto answered = std::make_shared<bool>(false);
        const Reply reply = [guarded, answered](const QString &answer) {
            *answered = true;
            if (!guarded)
                return;
            guarded->write(answer.toUtf8() + '\n');
            guarded->flush();
            guarded->disconnectFromServer();
        };
        const WhenCallerGone whenGone = [guarded, answered](std::function<void()> callback) {
            if (!guarded)
                return;
            connect(guarded, &QLocalSocket::disconnected, guarded, [answered, callback = std::move(callback)] {
                if (!*answered)
                    callback();
            });
        };
        return std::make_pair(reply, whenGone);
    };
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, silence, hangUp, answerer] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > maximumMessageLength)
                hangUp();
            return;
        }
        silence->stop();
        const QString message = QString::fromUtf8(socket->readLine(maximumMessageLength + 1)).trimmed();
        // One request per connection.
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        const auto [reply, whenGone] = answerer();
        if (message.startsWith(QLatin1String("with-bytes "))) {
            const QString inner = message.section(QLatin1Char(' '), 2);
            bool ok = false;
            const qint64 size = message.section(QLatin1Char(' '), 1, 1).toLongLong(&ok);
            if (!ok || size < 0 || size > maximumPayloadBytes || inner.isEmpty() || !m_payloadHandler) {
                reply(QStringLiteral("error"));
                return;
            }
            // The bytes may take longer than the silence limit to arrive:
            // the caller is hung up on only when they stop coming.
            auto payload = std::make_shared<QByteArray>();
            const auto take = [this, socket, silence, payload, size, inner, reply, whenGone] {
                payload->append(socket->read(size - payload->size()));
                if (payload->size() < size) {
                    silence->start(silenceLimitMs);
                    return;
                }
                silence->stop();
                disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
                if (!m_payloadHandler(inner, *payload, reply, whenGone))
                    reply(QStringLiteral("error"));
            };
            connect(socket, &QLocalSocket::readyRead, this, take);
            take();
            return;
        }
        if (message == QLatin1String("ping"))
            reply(QStringLiteral("ok"));
        else if (!m_handler || !m_handler(message, reply, whenGone))
            reply(QStringLiteral("error"));
    });
}

namespace {

std::optional<QString> exchange(
    const QString &socketPath, const QByteArray &request, int timeoutMs, int answerTimeoutMs)
{
    if (socketPath.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMs))
            return socket.canReadLine() ? QString::fromUtf8(socket.readLine()).trimmed() : QString();
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs))
            return socket.canReadLine() ? QString::fromUtf8(socket.readLine()).trimmed() : QString();
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

} // namespace

std::optional<QString> sendToRunningInstance(
    const QString &socketPath, const QString &message, int timeoutMs, int answerTimeoutMs)
{
    return exchange(socketPath, message.toUtf8() + '\n', timeoutMs, answerTimeoutMs);
}

std::optional<QString> sendToRunningInstance(
    const QString &socketPath, const QString &message, const QByteArray &payload, int timeoutMs, int answerTimeoutMs)
{
    return exchange(socketPath,
        QByteArrayLiteral("with-bytes ") + QByteArray::number(payload.size()) + ' ' + message.toUtf8() + '\n' + payload,
        timeoutMs, answerTimeoutMs);
}

} // namespace velkin
