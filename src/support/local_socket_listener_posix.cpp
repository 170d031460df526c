#include "support/local_socket_listener.h"

#include "support/log.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velkin {

namespace {

// Connections taken in one go before the event loop gets its turn again.
constexpr int acceptsPerWakeUp = 64;
// Descriptors never taken by connections: the rest of the program needs
// some at any time, and some of its libraries cannot cope without (a reply
// of the X server that carries a descriptor is waited for for ever when
// none is left to receive it).
constexpr rlim_t reservedDescriptors = 32;

// Whether a connection accepted as `descriptor` would leave too few for the
// rest of the program. Descriptors are handed out lowest first, so a high
// number means the lower ones are taken.
bool intoTheReserve(int descriptor)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    return rlim_t(descriptor) + reservedDescriptors >= limit.rlim_cur;
}

int openSpare()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

LocalSocketListener::LocalSocketListener(QObject *parent)
    : QObject(parent)
    , m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(retryDelayMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(m_accepting);
    });
}

LocalSocketListener::~LocalSocketListener()
{
    close();
}

bool LocalSocketListener::listen(const QString &path)
{
    close();
    m_error.clear();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address.sun_path)) {
        m_error = QStringLiteral("the path is too long for a socket");
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    struct stat info
    {
    };
    if (::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket, SOMAXCONN) != 0
        || ::lstat(name.constData(), &info) != 0) {
        const int error = errno;
        m_error = qt_error_string(error);
        const bool made = error != EADDRINUSE;
        ::close(socket);
        if (made && ::lstat(name.constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            ::unlink(name.constData());
        return false;
    }
    m_socket = socket;
    m_path = path;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_spare = openSpare();
    m_notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    m_notifier->setEnabled(m_accepting);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalSocketListener::acceptPending);
    return true;
}

void LocalSocketListener::close()
{
    m_retry->stop();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
        // Only the file made here: another instance's socket is left alone.
        const QByteArray name = QFile::encodeName(m_path);
        struct stat info
        {
        };
        if (::lstat(name.constData(), &info) == 0 && info.st_dev == m_device && info.st_ino == m_inode)
            ::unlink(name.constData());
    }
    if (m_spare >= 0) {
        ::close(m_spare);
        m_spare = -1;
    }
}

void LocalSocketListener::setAccepting(bool accepting)
{
    m_accepting = accepting;
    if (m_notifier && !m_retry->isActive())
        m_notifier->setEnabled(accepting);
}

void LocalSocketListener::discard(qintptr descriptor)
{
    if (descriptor >= 0)
        ::close(int(descriptor));
}

void LocalSocketListener::acceptPending()
{
    for (int i = 0; i < acceptsPerWakeUp && m_socket >= 0 && m_accepting; ++i) {
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0 && intoTheReserve(connection)) {
            ::close(connection);
            errno = EMFILE;
            logExhaustion();
            pause();
            return;
        }
        if (connection >= 0) {
            if (m_spare < 0)
                m_spare = openSpare();
            Q_EMIT connectionAccepted(connection);
            continue;
        }
        switch (errno) {
        case EAGAIN:
#if EAGAIN != EWOULDBLOCK
        case EWOULDBLOCK:
#endif
            return;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue; // that caller went; others may wait
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            dropWaitingConnection();
            pause();
            return;
        default:
            pause();
            return;
        }
    }
}

void LocalSocketListener::logExhaustion()
{
    // Once a minute at most: a crowd of callers gives many of these.
    if (!m_lastExhaustionLog.isValid() || m_lastExhaustionLog.hasExpired(60000)) {
        logLine(QStringLiteral("VelkinSnap: cannot take a command connection: %1; dropping connections until "
                               "descriptors are free again")
                    .arg(qt_error_string(errno)));
        m_lastExhaustionLog.start();
    }
}

void LocalSocketListener::dropWaitingConnection()
{
    logExhaustion();
    // The spare descriptor makes room for one accept, whose connection is
    // closed at once: its caller hears so instead of waiting.
    if (m_spare >= 0) {
        ::close(m_spare);
        m_spare = -1;
    }
    const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0)
        ::close(connection);
    m_spare = openSpare();
}

void LocalSocketListener::pause()
{
    // The socket stays readable while connections wait: without a pause the
    // notifier would fire again at once.
    if (m_notifier)
        m_notifier->setEnabled(false);
    m_retry->start();
}

} // namespace velkin
