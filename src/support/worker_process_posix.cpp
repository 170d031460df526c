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
#include <sys/resource.h>
#include <sys/socket.h>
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

} // namespace

std::unique_ptr<WorkerProcess> WorkerProcess::start(const QString &program, const QStringList &arguments, Limits limits)
{
    // Everything the child needs is made before fork: in between fork and
    // exec only async-signal-safe calls are allowed in a threaded program.
    std::vector<std::string> argumentStrings {QFile::encodeName(program).toStdString()};
    for (const QString &argument : arguments)
        argumentStrings.push_back(argument.toLocal8Bit().toStdString());
    std::vector<std::string> environmentStrings = environmentWithThreadLimit();
    std::vector<char *> argv = pointers(argumentStrings);
    std::vector<char *> envp = pointers(environmentStrings);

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
        setpriority(PRIO_PROCESS, 0, limits.niceness);
        // A runaway fails its own allocations instead of pressing on the desktop.
        if (limitAddressSpace)
            setrlimit(RLIMIT_AS, &memory);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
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
