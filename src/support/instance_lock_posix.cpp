/*
 * Takes the single-instance lock with flock on a file in the private runtime folder and keeps that
 * descriptor open for the object's lifetime. Closing it in the destructor drops the lock. isHeld
 * probes the same file without creating it.
 */
#include "support/instance_lock.h"

#include "support/runtime_dir.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velkin {

namespace {

int openLockFile(const QString &path)
{
    // O_NOFOLLOW: the folder is private, but a link there is never ours.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

QString instanceLockPath()
{
    const QString dir = privateRuntimeDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/velkin-snap.lock");
}

InstanceLock::InstanceLock(const QString &path)
{
    if (path.isEmpty()) {
        m_error = QStringLiteral("no private runtime folder");
        return;
    }
    m_fd = openLockFile(path);
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot open %1: %2").arg(path, qt_error_string(errno));
        return;
    }
    int result;
    do {
        // LOCK_NB makes this a single try that never waits; an interrupted call is retried.
        result = flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_state = State::held;
        return;
    }
    const int error = errno;
    ::close(m_fd);
    m_fd = -1;
    // EWOULDBLOCK means another descriptor holds the lock. Any other error leaves the state failed
    // and records the error text.
    if (error == EWOULDBLOCK) {
        m_state = State::heldElsewhere;
        return;
    }
    m_error = QStringLiteral("cannot lock %1: %2").arg(path, qt_error_string(error));
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InstanceLock::isHeld(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Opened without O_CREAT, so a missing file means no holder and no file is made here.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is granted unless someone holds the exclusive one; the close below drops it
    // again.
    const bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

} // namespace velkin
