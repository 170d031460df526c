#include "support/descriptor_io.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace velkin {

namespace {

// Waits for `events` on `fd`; false when the wait ran out or failed.
bool waitFor(int fd, short events, int waitMs)
{
    pollfd entry {fd, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Holds SIGPIPE back on this thread while it writes, so that a reader that
// has gone shows as EPIPE instead of ending the process; takes back the
// signal such a write raised.
class SigpipeHeldBack
{
public:
    SigpipeHeldBack()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
        sigset_t pending;
        sigpending(&pending);
        m_pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    }

    ~SigpipeHeldBack() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

    SigpipeHeldBack(const SigpipeHeldBack &) = delete;
    SigpipeHeldBack &operator=(const SigpipeHeldBack &) = delete;

    // After a write that failed with EPIPE.
    void takeBackRaised()
    {
        if (m_pendingBefore) // not ours to take
            return;
        const timespec now {};
        while (sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR) { }
    }

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_pendingBefore = false;
};

} // namespace

bool writeAll(int fd, QByteArrayView bytes, int waitMs)
{
    SigpipeHeldBack sigpipe;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, waitMs))
                return false;
            continue;
        }
        if (n < 0 && errno == EPIPE)
            sigpipe.takeBackRaised();
        return false;
    }
    return true;
}

qsizetype readAll(int fd, char *into, qsizetype size, int waitMs)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size_t(size - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLIN, waitMs))
            continue;
        break;
    }
    return done;
}

bool waitForInput(int fd, int waitMs)
{
    return waitFor(fd, POLLIN, waitMs);
}

} // namespace velkin
