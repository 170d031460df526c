#include "app/instance_channel.h"

#include "support/runtime_dir.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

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
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::serveNext);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString &socketPath)
{
    m_error.clear();
    if (socketPath.isEmpty()) {
        m_error = QStringLiteral("no private runtime folder");
        return false;
    }
    // Something else in the socket's place is left alone (QLocalServer::
    // removeServer would delete it), and named, since the system's words for
    // it are poor.
    if (QFileInfo info(socketPath); info.exists() || info.isSymLink()) {
        if (info.isSymLink())
            m_error = QStringLiteral("a symbolic link is in its place");
        else if (info.isDir())
            m_error = QStringLiteral("a folder is in its place");
        else if (info.isFile())
            m_error = QStringLiteral("a file is in its place");
        if (!m_error.isEmpty())
            return false;
    }
    if (m_server->listen(socketPath))
        return true;
    // A socket file left by an instance that died: nobody answers on it.
    if (sendToRunningInstance(socketPath, QStringLiteral("ping"), 500))
        return false;
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

QString InstanceServer::errorString() const
{
    return m_error.isEmpty() ? m_server->errorString() : m_error;
}

void InstanceServer::close()
{
    m_server->close();
}

void InstanceServer::serveNext()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maximumMessageLength)
                    socket->abort();
                return;
            }
            const QString message = QString::fromUtf8(socket->readLine(maximumMessageLength + 1)).trimmed();
            // One request per connection.
            disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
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
            if (message == QLatin1String("ping"))
                reply(QStringLiteral("ok"));
            else if (!m_handler || !m_handler(message, reply, whenGone))
                reply(QStringLiteral("error"));
        });
    }
}

std::optional<QString> sendToRunningInstance(
    const QString &socketPath, const QString &message, int timeoutMs, int answerTimeoutMs)
{
    if (socketPath.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    socket.write(message.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return QString();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs))
            return socket.canReadLine() ? QString::fromUtf8(socket.readLine()).trimmed() : QString();
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

} // namespace velkin
