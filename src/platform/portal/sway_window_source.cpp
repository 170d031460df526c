/*
 * Lists the windows visible on one screen by asking sway over its IPC socket for its layout tree
 * and walking the JSON reply. swayIpcRequest sends one framed request on a non-blocking Unix
 * socket and reads the framed reply; waitFor bounds each wait, and SocketHandle closes the
 * descriptor on every return. listWindows passes the reply to windowsInTree, which picks the
 * output named like the screen, collects visible leaf views as tiled or floating, moves
 * full-screen ones to the front and turns each into a WindowInfo relative to the screen's top-left
 * corner.
 */
#include "platform/portal/sway_window_source.h"

#include "support/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velkin {

namespace {

// Message type of the layout-tree request, sent with an empty payload.
constexpr quint32 getTree = 4;
// Bounds each single wait in waitFor, not a whole transfer: a reply that trickles in restarts it
// with every chunk.
constexpr int ipcTimeoutMs = 1000;
// Opens every message in both directions; the reply header is checked against it.
const QByteArray ipcMagic("i3-ipc");

// Closes the socket on every way out.
class SocketHandle
{
public:
    // Takes ownership of fd, which is negative when socket() failed; the destructor then does
    // nothing.
    explicit SocketHandle(int fd)
        : m_fd(fd)
    {
    }
    ~SocketHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted so that no two handles close the same descriptor.
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Restarts poll when a signal interrupts it; true only when poll returns a ready count above zero,
// false on timeout or error.
bool waitFor(int fd, short events)
{
    pollfd entry {fd, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, ipcTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Resumes after partial sends; MSG_NOSIGNAL turns a closed peer into an error return rather than
// SIGPIPE. A zero-byte send also fails.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        if (!waitFor(fd, POLLOUT))
            return false;
        const ssize_t n = ::send(fd, bytes.constData() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// Needs exactly `size` bytes; recv returning zero means the peer closed early, which counts as
// failure.
bool readAll(int fd, char *into, qsizetype size)
{
    qsizetype got = 0;
    while (got < size) {
        if (!waitFor(fd, POLLIN))
            return false;
        const ssize_t n = ::recv(fd, into + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

// Missing fields read as zero, giving an empty rectangle that windowsInTree drops.
QRectF rectOf(const QJsonObject &node)
{
    const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
    return QRectF(rect.value(QLatin1String("x")).toDouble(), rect.value(QLatin1String("y")).toDouble(),
        rect.value(QLatin1String("width")).toDouble(), rect.value(QLatin1String("height")).toDouble());
}

// Only a leaf carrying a pid counts as a view; a node with any child in either list is walked into
// instead.
bool isView(const QJsonObject &node)
{
    return node.contains(QLatin1String("pid")) && node.value(QLatin1String("nodes")).toArray().isEmpty()
        && node.value(QLatin1String("floating_nodes")).toArray().isEmpty();
}

// Prefers app_id, then window_properties.class, then the fixed label Window.
QString appNameOf(const QJsonObject &node)
{
    QString name = node.value(QLatin1String("app_id")).toString();
    if (name.isEmpty())
        name = node.value(QLatin1String("window_properties")).toObject().value(QLatin1String("class")).toString();
    return name.isEmpty() ? QStringLiteral("Window") : name;
}

// Every view under `node` that is on screen, in the tree's order.
void collectViews(const QJsonObject &node, QList<QJsonObject> *tiled, QList<QJsonObject> *floating, bool isFloating)
{
    // A view ends the descent whether or not it is visible.
    if (isView(node)) {
        if (node.value(QLatin1String("visible")).toBool())
            (isFloating ? floating : tiled)->append(node);
        return;
    }
    for (const QJsonValue child : node.value(QLatin1String("nodes")).toArray())
        collectViews(child.toObject(), tiled, floating, isFloating);
    // Everything under a floating_nodes entry is floating at any depth; the flag never turns back
    // to false.
    for (const QJsonValue child : node.value(QLatin1String("floating_nodes")).toArray())
        collectViews(child.toObject(), tiled, floating, true);
}

} // namespace

// nullopt for an empty path or one too long for sun_path with its terminating zero, a failed
// socket or connect, a timeout, a wrong magic or a reply over the cap.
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
    // On a non-blocking socket EINPROGRESS means the connection is still being made; the request
    // goes on and writeAll waits for POLLOUT.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        && errno != EINPROGRESS)
        return std::nullopt;

    // Header: magic, payload length, message type; both numbers in the host's byte order.
    QByteArray message = ipcMagic;
    const quint32 length = static_cast<quint32>(payload.size());
    message.append(reinterpret_cast<const char *>(&length), sizeof(length));
    message.append(reinterpret_cast<const char *>(&type), sizeof(type));
    message.append(payload);
    if (!writeAll(socket.fd(), message))
        return std::nullopt;

    // 6 bytes of magic, then the 4-byte payload length and the 4-byte reply type, which is not
    // checked.
    char header[14];
    if (!readAll(socket.fd(), header, sizeof(header)) || QByteArray(header, 6) != ipcMagic)
        return std::nullopt;
    quint32 replyLength = 0;
    std::memcpy(&replyLength, header + 6, sizeof(replyLength));
    // A layout tree is a few hundred kilobytes at most; more is not sway talking.
    if (replyLength > 64u * 1024 * 1024)
        return std::nullopt;
    QByteArray reply(static_cast<qsizetype>(replyLength), Qt::Uninitialized);
    if (!readAll(socket.fd(), reply.data(), reply.size()))
        return std::nullopt;
    return reply;
}

// nullopt when SWAYSOCK is unset or empty.
std::optional<SwayWindowSource> SwayWindowSource::fromEnvironment(qint64 ownProcessId)
{
    const QString socketPath = qEnvironmentVariable("SWAYSOCK");
    if (socketPath.isEmpty())
        return std::nullopt;
    return SwayWindowSource(socketPath, ownProcessId);
}

SwayWindowSource::SwayWindowSource(QString socketPath, qint64 ownProcessId)
    : m_socketPath(std::move(socketPath))
    , m_ownProcessId(ownProcessId)
{
}

QList<WindowInfo> SwayWindowSource::listWindows(const ScreenInfo &screen) const
{
    const auto tree = swayIpcRequest(m_socketPath, getTree);
    // A failed request is logged and yields an empty list, the same as a screen with no windows.
    if (!tree) {
        logLine(QStringLiteral("VelkinSnap: window list unavailable: sway did not answer at ") + m_socketPath);
        return {};
    }
    return windowsInTree(*tree, screen, m_ownProcessId);
}

QList<WindowInfo> SwayWindowSource::windowsInTree(
    const QByteArray &treeJson, const ScreenInfo &screen, qint64 ownProcessId)
{
    // Invalid JSON yields an empty object, so no windows.
    const QJsonObject root = QJsonDocument::fromJson(treeJson).object();
    QList<QJsonObject> tiled, floating;
    // Only top-level children of type output named screen.name are searched; all their workspaces
    // are walked, and each view's visible flag decides.
    for (const QJsonValue outputValue : root.value(QLatin1String("nodes")).toArray()) {
        const QJsonObject output = outputValue.toObject();
        if (output.value(QLatin1String("type")).toString() != QLatin1String("output")
            || output.value(QLatin1String("name")).toString() != screen.name)
            continue;
        for (const QJsonValue workspace : output.value(QLatin1String("nodes")).toArray())
            collectViews(workspace.toObject(), &tiled, &floating, false);
    }

    QList<QJsonObject> fullScreen;
    // Moves views with a non-zero fullscreen_mode into fullScreen, keeping the order of what
    // stays.
    const auto takeFullScreen = [&fullScreen](QList<QJsonObject> &views) {
        views.erase(std::remove_if(views.begin(), views.end(),
                        [&fullScreen](const QJsonObject &view) {
                            if (view.value(QLatin1String("fullscreen_mode")).toInt() == 0)
                                return false;
                            fullScreen.append(view);
                            return true;
                        }),
            views.end());
    };
    takeFullScreen(floating);
    takeFullScreen(tiled);
    // Floating views are listed bottom to top.
    std::reverse(floating.begin(), floating.end());

    QList<WindowInfo> windows;
    const QPointF origin = screen.geometry.topLeft();
    // Order: full-screen, then floating topmost first, then tiled in tree order. Example: floating
    // A then B and a full-screen tiled C give C, B, A, then the other tiled views.
    for (const QList<QJsonObject> *group : {&fullScreen, &floating, &tiled}) {
        for (const QJsonObject &view : *group) {
            // An ownProcessId of zero keeps this program's own windows.
            if (ownProcessId != 0 && view.value(QLatin1String("pid")).toInteger() == ownProcessId)
                continue;
            // Example: a view at x 2000, y 100 on a screen starting at 1920, 0 gets a frame at 80,
            // 100.
            const QRectF frame = rectOf(view).translated(-origin);
            if (frame.isEmpty())
                continue;
            windows.append(
                WindowInfo {static_cast<quint32>(view.value(QLatin1String("id")).toInteger()), frame, appNameOf(view)});
        }
    }
    return windows;
}

} // namespace velkin
