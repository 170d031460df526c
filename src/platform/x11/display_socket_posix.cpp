/*
 * Tells whether a local X display has a listening socket. It parses the display name, then tries a
 * plain connect, first to the abstract socket and then to the file in the socket folder. A remote
 * host counts as listening without any connection.
 */
#include "platform/x11/display_socket.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velkin {

namespace {

// Connects to the Unix socket `name` (a leading NUL: an abstract one).
bool accepts(const QByteArray &name)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // An empty name, or one that leaves no room in sun_path, is refused before any socket is
    // opened.
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // An abstract name is as long as given, without a terminating NUL.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()));
    int result;
    // Retries a connect interrupted by a signal; any other failure counts as not listening.
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length);
    } while (result < 0 && errno == EINTR);
    close(fd);
    return result == 0;
}

} // namespace

bool displaySocketListens(const QString &display, const QString &socketFolder)
{
    // [host]:number[.screen]
    static const QRegularExpression form(QStringLiteral(R"(^(.*):(\d+)(\.\d+)?$)"));
    const QRegularExpressionMatch parts = form.match(display);
    if (!parts.hasMatch())
        return false;
    const QString host = parts.captured(1);
    // Only an empty host or "unix" is local, e.g. "unix:0" is probed while "host:0" returns true.
    if (!host.isEmpty() && host != QLatin1String("unix"))
        return true;
    const QByteArray path = QFile::encodeName(socketFolder) + "/X" + parts.captured(2).toLatin1();
    return accepts('\0' + path) || accepts(path);
}

} // namespace velkin
