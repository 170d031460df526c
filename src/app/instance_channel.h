#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;

namespace velkin {

// The local socket through which a second invocation talks to the running
// instance. It lives in the user's private runtime folder; each connection
// carries one short line, which the server passes to its handler only when
// the handler accepts it.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    // Returns true when the message was a known verb and has been acted on.
    using Handler = std::function<bool(const QString &message)>;

    explicit InstanceServer(Handler handler, QObject *parent = nullptr);
    ~InstanceServer() override;

    // False when another instance already listens (or no safe folder exists).
    bool listen(const QString &socketPath);
    // Why listen() failed.
    QString errorString() const;
    // Takes no more commands.
    void close();

private:
    void serveNext();

    Handler m_handler;
    QLocalServer *m_server = nullptr;
    QString m_error; // why listen() failed, when we can say it better than the system
};

// The socket path in the private runtime folder; empty when there is none.
QString instanceSocketPath();

// Sends one message to the running instance. Returns its answer ("ok" or
// "error"), or nothing when no instance is listening.
std::optional<QString> sendToRunningInstance(const QString &socketPath, const QString &message, int timeoutMs = 3000);

} // namespace velkin
