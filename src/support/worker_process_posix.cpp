#include "support/worker_process.h"

#include "support/descriptor_io.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace velkin {

namespace {

// AddressSanitizer reserves terabytes of address space up front: a sanitized
// worker under the limit could not even start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool limitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool limitAddressSpace = false;
#else
constexpr bool limitAddressSpace = true;
#endif
#else
constexpr bool limitAddressSpace = true;
#endif

constexpr int cancelCheckMilliseconds = 100;

std::vector<std::string> environmentWithThreadLimit()
{
    std::vector<std::string> entries;
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "OMP_THREAD_LIMIT=", 17) != 0)
            entries.emplace_back(*entry);
    }
    entries.emplace_back("OMP_THREAD_LIMIT=1");
    return entries;
}

std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> result;
    for (std::string &s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

struct Launch
{
    Launch(const QString &program, const QStringList &arguments)
        : arguments {QFile::encodeName(program).toStdString()}
        , environment(environmentWithThreadLimit())
    {
        for (const QString &argument : arguments)
            this->arguments.push_back(argument.toLocal8Bit().toStdString());
        argv = pointers(this->arguments);
        envp = pointers(environment);
    }

    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char *> argv;
    std::vector<char *> envp;
};

// In a child between fork and exec: only async-signal-safe calls.
void limitAndExec(const Launch &launch, const WorkerProcess::Limits &limits, const rlimit &memory)
{
    setpriority(PRIO_PROCESS, 0, limits.niceness);
    // A runaway fails its own allocations instead of pressing on the desktop.
    if (limitAddressSpace)
        setrlimit(RLIMIT_AS, &memory);
    execve(launch.argv[0], launch.argv.data(), launch.envp.data());
    _exit(127);
}

// Connects a new socket to, or binds it at, `path`; -1 on failure.
int socketAt(const QByteArray &path, bool bindIt)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const auto *generic = reinterpret_cast<const sockaddr *>(&address);
    int result;
    do {
        result = bindIt ? bind(fd, generic, sizeof address) : ::connect(fd, generic, sizeof address);
    } while (result < 0 && errno == EINTR);
    if (result != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int connectTo(const QByteArray &path)
{
    return socketAt(path, false);
}

// A socket listening at `path`, in place of whatever was there (a worker
// that has ended leaves its socket file behind).
int listenAt(const QByteArray &path)
{
    unlink(path.constData());
    const int fd = socketAt(path, true);
    if (fd >= 0 && listen(fd, 64) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts the worker in a session of its own, not a child of this process,
// with `listening` as its descriptor 3 and nothing else of ours: least of all
// the caller's standard output, which would then stay open for as long as
// the worker lives.
void startDetached(const Launch &launch, const WorkerProcess::Limits &limits, int listening)
{
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    const rlimit memory {rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes)};
    sigset_t none;
    sigemptyset(&none);
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (fork() != 0)
            _exit(0);
        // Both out of the way first: either may sit where the other goes.
        const int socketCopy = fcntl(listening, F_DUPFD, 10);
        const int devNullCopy = fcntl(devNull, F_DUPFD, 10);
        for (int standard = 0; standard < 3; ++standard)
            dup2(devNullCopy, standard);
        dup2(socketCopy, 3);
        close_range(4, ~0u, 0);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        limitAndExec(launch, limits, memory);
    }
    if (devNull >= 0)
        close(devNull);
    if (child > 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
    }
}

bool peerIsThisUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

} // namespace

std::unique_ptr<WorkerProcess> WorkerProcess::joinShared(
    const QString &socketPath, const QString &program, const QStringList &arguments, Limits limits)
{
    const QByteArray path = QFile::encodeName(socketPath);
    int fd = connectTo(path);
    bool started = false;
    if (fd < 0) {
        const QByteArray lockPath = path + ".lock";
        const int lock = open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0)
            return nullptr;
        while (flock(lock, LOCK_EX) < 0 && errno == EINTR) { }
        // Somebody else may have started one while this caller waited.
        fd = connectTo(path);
        if (fd < 0) {
            const Launch launch(program, arguments);
            if (const int listening = listenAt(path); listening >= 0) {
                startDetached(launch, limits, listening);
                close(listening);
                fd = connectTo(path);
                started = true;
            }
        }
        close(lock);
    }
    if (fd < 0)
        return nullptr;
    if (!peerIsThisUser(fd)) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<WorkerProcess> worker(new WorkerProcess(0, fd));
    worker->m_startedHere = started;
    return worker;
}

std::unique_ptr<WorkerProcess> WorkerProcess::start(const QString &program, const QStringList &arguments, Limits limits)
{
    // Everything the child needs is made before fork: in between fork and
    // exec only async-signal-safe calls are allowed in a threaded program.
    const Launch launch(program, arguments);
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const rlimit memory {rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes)};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(sockets[1], STDIN_FILENO);
        dup2(sockets[1], STDOUT_FILENO);
        if (devNull >= 0)
            dup2(devNull, STDERR_FILENO);
        // Nothing else of the app's (its display connection, its files) goes along.
        close_range(3, ~0u, 0);
        limitAndExec(launch, limits, memory);
    }
    close(sockets[1]);
    if (devNull >= 0)
        close(devNull);
    if (pid < 0) {
        close(sockets[0]);
        return nullptr;
    }
    return std::unique_ptr<WorkerProcess>(new WorkerProcess(pid, sockets[0]));
}

// Whether the child has been reaped: after that its pid may belong to
// another process and must not be signalled.
struct WorkerProcess::Exit
{
    std::mutex mutex;
    bool reaped = false;
};

WorkerProcess::WorkerProcess(qint64 pid, int socket)
    : m_pid(pid)
    , m_socket(socket)
    , m_exit(std::make_shared<Exit>())
{
    if (isShared())
        return;
    m_reaper = std::thread([child = pid_t(pid), exit = m_exit] {
        // Waits without reaping, so the pid stays ours until the flag says otherwise.
        siginfo_t info {};
        while (waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) { }
        const std::lock_guard<std::mutex> lock(exit->mutex);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
        exit->reaped = true;
    });
}

WorkerProcess::~WorkerProcess()
{
    close(m_socket);
    if (isShared())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_exit->mutex);
        if (!m_exit->reaped)
            kill(pid_t(m_pid), SIGKILL);
    }
    m_reaper.join();
}

bool WorkerProcess::writeAll(const QByteArray &bytes)
{
    // A worker that died shows as a failed write, never as SIGPIPE.
    return velkin::writeAll(m_socket, bytes);
}

bool WorkerProcess::waitForTurn(const QDeadlineTimer &deadline, const std::atomic<bool> &cancelled)
{
    if (!isShared() || m_served)
        return true;
    QByteArray line;
    const QDeadlineTimer until = m_startedHere ? QDeadlineTimer(QDeadlineTimer::Forever) : deadline;
    m_served = readLine(&line, until, cancelled) == Read::line && line == "ready";
    return m_served;
}

WorkerProcess::Read WorkerProcess::readLine(
    QByteArray *line, const QDeadlineTimer &deadline, const std::atomic<bool> &cancelled)
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            *line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            return Read::line;
        }
        if (cancelled)
            return Read::cancelled;
        if (deadline.hasExpired())
            return Read::expired;
        pollfd socket {m_socket, POLLIN, 0};
        const int wait = int(std::min<qint64>(deadline.remainingTime(), cancelCheckMilliseconds));
        const int ready = poll(&socket, 1, wait < 0 ? cancelCheckMilliseconds : wait);
        if (ready < 0 && errno != EINTR)
            return Read::ended;
        if (ready <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = recv(m_socket, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Read::ended;
        m_buffer.append(chunk, n);
    }
}

} // namespace velkin
