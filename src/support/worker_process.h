#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

namespace velkin {

// A worker process talked to through one socket: either a child connected to
// the child's standard input and output (its standard error goes to
// /dev/null), or a shared worker that short-lived commands reach through a
// socket path and that outlives them (joinShared). Either starts with its own
// niceness and address-space limit and with OMP_THREAD_LIMIT=1 in its
// environment. A child that ends by itself is reaped at once, not left a
// zombie until the next use. Not thread-safe: one user at a time.
class WorkerProcess
{
public:
    struct Limits
    {
        int niceness = 19;
        unsigned long long addressSpaceBytes = 4ull << 30;
    };

    // None when no socket or process could be made. A program that cannot be
    // executed shows as a worker whose output ends at once.
    static std::unique_ptr<WorkerProcess> start(const QString &program, const QStringList &arguments, Limits limits);

    // Connects to the shared worker listening at `socketPath`. When none
    // listens there, starts one first: the socket is bound here (so this and
    // every later caller can connect at once) and handed to a detached
    // `program` as descriptor 3, after `arguments`. Callers that come at the
    // same time take turns on a lock beside the socket, so one worker is
    // started. None when no worker can be reached or the one listening runs
    // as another user.
    static std::unique_ptr<WorkerProcess> joinShared(
        const QString &socketPath, const QString &program, const QStringList &arguments, Limits limits);

    // Kills a child and reaps it. A shared worker goes on; what it was asked
    // last, if anything, it answers to nobody.
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess &) = delete;
    WorkerProcess &operator=(const WorkerProcess &) = delete;

    // False when the child no longer reads (it ended, or crashed).
    bool writeAll(const QByteArray &bytes);

    enum class Read
    {
        line, // `line` holds the next line, without its line feed
        ended, // the child closed its output or died
        expired, // the deadline passed first
        cancelled, // `cancelled` became true first
    };
    Read readLine(QByteArray *line, const QDeadlineTimer &deadline, const std::atomic<bool> &cancelled);

    bool isShared() const { return m_pid == 0; }

    // A shared worker serves one caller at a time and says "ready" when it
    // turns to this one: waits for that until `deadline`, or for as long as
    // it takes when joinShared started the worker (it is starting up). False
    // when the worker went away, the deadline passed or `cancelled` became
    // true. True at once for a child.
    bool waitForTurn(const QDeadlineTimer &deadline, const std::atomic<bool> &cancelled);

private:
    struct Exit;

    WorkerProcess(qint64 pid, int socket);

    qint64 m_pid; // 0 for a shared worker, which is not ours to end
    int m_socket;
    QByteArray m_buffer;
    bool m_served = false;
    bool m_startedHere = false;
    std::shared_ptr<Exit> m_exit;
    std::thread m_reaper; // waits for the child's end and reaps it
};

} // namespace velkin
