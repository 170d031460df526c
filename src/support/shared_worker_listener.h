#pragma once

#include <QString>

namespace velkin {

// The worker's end of WorkerProcess::joinShared: the listening socket it was
// handed, from which it takes one caller at a time. Once no caller has come
// for `idleMilliseconds`, the socket leaves its path (the next caller starts a
// fresh worker) and the callers that connected before that are still served.
class SharedWorkerListener
{
public:
    SharedWorkerListener(int listeningSocket, QString socketPath, int idleMilliseconds);
    ~SharedWorkerListener();
    SharedWorkerListener(const SharedWorkerListener &) = delete;
    SharedWorkerListener &operator=(const SharedWorkerListener &) = delete;

    // Whether the descriptor handed over is a listening socket.
    bool isListening() const;

    // The next caller's connected socket, non-blocking (the caller closes it), or -1 when
    // the worker has been idle for the whole wait and nobody is left. Callers
    // that run as another user are turned away.
    int nextCaller();

private:
    void retire();

    int m_socket;
    QString m_path;
    int m_idleMilliseconds;
    bool m_retired = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

} // namespace velkin
