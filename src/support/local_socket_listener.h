#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace velkin {

// Listens on a local (Unix-domain) socket that only this user may connect to,
// and keeps listening whatever accepting a connection runs into. When the
// process is out of file descriptors, the connection waiting is dropped
// (its caller sees it closed at once, instead of waiting in vain) and
// accepting resumes after a moment; the listening socket itself is never
// given up. Connections never take the last few descriptors the process may
// open. Main thread only.
class LocalSocketListener : public QObject
{
    Q_OBJECT

public:
    // How long accepting pauses after it failed.
    static constexpr int retryDelayMs = 100;

    explicit LocalSocketListener(QObject *parent = nullptr);
    ~LocalSocketListener() override;

    // False when the socket cannot be made at `path` (something is there
    // already, the folder is missing, the path is too long); errorString()
    // says why.
    bool listen(const QString &path);
    QString errorString() const { return m_error; }
    bool isListening() const { return m_socket >= 0; }
    // Stops listening and removes the socket file this listener made.
    void close();
    // While false, new connections wait in the system's queue instead of
    // being accepted (the receiver serves as many as it can).
    void setAccepting(bool accepting);

    // Closes a connection handed out by connectionAccepted that will not be
    // served.
    static void discard(qintptr descriptor);

Q_SIGNALS:
    // A new connection; the receiver owns the descriptor (close-on-exec).
    void connectionAccepted(qintptr descriptor);

private:
    void acceptPending();
    void dropWaitingConnection();
    void logExhaustion();
    void pause();

    int m_socket = -1;
    // Held open so that one descriptor is at hand to accept and drop a
    // connection when the process has none left.
    int m_spare = -1;
    QString m_path;
    unsigned long long m_device = 0, m_inode = 0; // of the socket file made
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    QString m_error;
    QElapsedTimer m_lastExhaustionLog;
    bool m_accepting = true;
};

} // namespace velkin
