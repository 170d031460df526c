#include "support/shared_worker_listener.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkin {

SharedWorkerListener::SharedWorkerListener(int listeningSocket, QString socketPath, int idleMilliseconds)
    : m_socket(listeningSocket)
    , m_path(std::move(socketPath))
    , m_idleMilliseconds(idleMilliseconds)
{
    // Which file is ours: after this worker was given up for lost, another
    // may have bound the path anew, and that one must stay.
    struct stat file
    {
    };
    if (stat(QFile::encodeName(m_path).constData(), &file) == 0) {
        m_device = file.st_dev;
        m_inode = file.st_ino;
    }
    fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
}

SharedWorkerListener::~SharedWorkerListener()
{
    if (!m_retired)
        retire();
    close(m_socket);
}

bool SharedWorkerListener::isListening() const
{
    int listening = 0;
    socklen_t size = sizeof listening;
    return getsockopt(m_socket, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening;
}

int SharedWorkerListener::nextCaller()
{
    for (;;) {
        const int caller = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (caller >= 0) {
            ucred peer {};
            socklen_t size = sizeof peer;
            if (getsockopt(caller, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid())
                return caller;
            close(caller);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (m_retired || (errno != EAGAIN && errno != EWOULDBLOCK))
            return -1;
        pollfd listening {m_socket, POLLIN, 0};
        const int ready = poll(&listening, 1, m_idleMilliseconds);
        if (ready == 0)
            retire();
        else if (ready < 0 && errno != EINTR)
            return -1;
    }
}

void SharedWorkerListener::retire()
{
    // Under the callers' lock: a caller either connected before the path went
    // (and is still taken from the queue) or finds it gone and starts a new
    // worker.
    const QByteArray path = QFile::encodeName(m_path);
    const int lock = open((path + ".lock").constData(), O_RDWR | O_CLOEXEC);
    if (lock >= 0) {
        while (flock(lock, LOCK_EX) < 0 && errno == EINTR) { }
    }
    struct stat file
    {
    };
    if (stat(path.constData(), &file) == 0 && file.st_dev == m_device && file.st_ino == m_inode)
        unlink(path.constData());
    if (lock >= 0)
        close(lock);
    m_retired = true;
}

} // namespace velkin
