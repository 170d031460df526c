#include "app/instance_channel.h"

#include "support/runtime_dir.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace velkin {

namespace {

constexpr qint64 maximumMessageLength = 64;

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
    if (socketPath.isEmpty())
        return false;
    // QLocalServer::removeServer would delete whatever file is there.
    if (QFileInfo info(socketPath); info.exists() && !info.isSymLink() && (info.isDir() || info.isFile())) {
        return m_server->listen(socketPath);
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
    return m_server->errorString();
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
            const bool accepted = message == QLatin1String("ping") || (m_handler && m_handler(message));
            socket->write(accepted ? "ok\n" : "error\n");
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

std::optional<QString> sendToRunningInstance(const QString &socketPath, const QString &message, int timeoutMs)
{
    if (socketPath.isEmpty())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    socket.write(message.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return socket.canReadLine() ? std::optional<QString>(QString::fromUtf8(socket.readLine()).trimmed())
                                        : std::nullopt;
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

} // namespace velkin
