/*
 * Sends one request over sway's IPC socket and returns the reply's payload. The socket is
 * non-blocking: a connect still in progress is completed by connected, then writeAll and readAll
 * carry the message out and the reply in, each given ipcTimeoutMs. SocketHandle closes the
 * descriptor on every return.
 */
#include "platform/sway/sway_ipc.h"

#include "support/descriptor_io.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velkin {

namespace {

constexpr int ipcTimeoutMs = 1000;
const QByteArray ipcMagic("i3-ipc");

// Closes the socket on every way out.
class SocketHandle
{
public:
    explicit SocketHandle(int fd)
        : m_fd(fd)
    {
    }
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Whether a connection still being made is made within the time allowed.
bool connected(int fd)
{
    // Writability marks the end of a non-blocking connect; SO_ERROR then tells success from
    // failure, since a refused connection also wakes poll.
    pollfd entry {fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, ipcTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t length = sizeof(error);
    // False on timeout, on poll or getsockopt failure, or when the socket holds a pending error.
    return ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

std::optional<QByteArray> swayIpcRequest(const QString &socketPath, quint32 type, const QByteArray &payload)
{
    const QByteArray path = socketPath.toLocal8Bit();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), path.size());
    SocketHandle socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0)
        return std::nullopt;
    // EINPROGRESS alone is not success: the request goes on only once connected confirms the
    // connection.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        && (errno != EINPROGRESS || !connected(socket.fd())))
        return std::nullopt;

    // Header: magic, payload length, message type; both numbers in the host's byte order.
    QByteArray message = ipcMagic;
    const quint32 length = static_cast<quint32>(payload.size());
    message.append(reinterpret_cast<const char *>(&length), sizeof(length));
    message.append(reinterpret_cast<const char *>(&type), sizeof(type));
    message.append(payload);
    if (!writeAll(socket.fd(), message, ipcTimeoutMs))
        return std::nullopt;

    char header[14];
    // Anything short of the full 14-byte header (6 magic, 4 length, 4 type) fails.
    if (readAll(socket.fd(), header, sizeof(header), ipcTimeoutMs) != qsizetype(sizeof(header))
        || QByteArray(header, 6) != ipcMagic)
        return std::nullopt;
    quint32 replyLength = 0;
    std::memcpy(&replyLength, header + 6, sizeof(replyLength));
    // A layout tree is a few hundred kilobytes at most; more is not sway talking.
    if (replyLength > 64u * 1024 * 1024)
        return std::nullopt;
    QByteArray reply(static_cast<qsizetype>(replyLength), Qt::Uninitialized);
    // A short read of the payload fails as well.
    if (readAll(socket.fd(), reply.data(), reply.size(), ipcTimeoutMs) != reply.size())
        return std::nullopt;
    return reply;
}

} // namespace velkin
