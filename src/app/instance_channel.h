#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velkin {

class LocalSocketListener;

// The local socket through which a second invocation talks to the running
// instance. It lives in the user's private runtime folder; each connection
// carries one line, which the server passes to its handler, and gets one line
// back: "ok", or what the handler answers, now or later (a capture answers
// once its image is written). Unknown messages are refused with "error".
//
// A message may carry bytes: the line "with-bytes N MESSAGE" followed by N
// bytes (at most `maximumPayloadBytes`), which go with MESSAGE to the payload
// handler; without one, or past the bound, the caller is answered "error".
//
// The server stays reachable whatever callers do: at most
// `maximumOpenConnections` are served at once (newer ones wait their turn),
// a caller that sends nothing for `silenceLimitMs` is hung up on (one whose
// bytes still arrive is not), and
// running out of file descriptors only drops connections, never the socket.
class InstanceServer : public QObject
{
    Q_OBJECT

public:
    // Sends the answer line; does nothing once the caller has gone.
    using Reply = std::function<void(const QString &answer)>;
    // Lets a request that takes time hear that its caller stopped waiting (a
    // command interrupted with Ctrl-C): the callback runs at most once, on
    // the main thread, when the connection closes before the answer went out.
    using WhenCallerGone = std::function<void(std::function<void()> callback)>;
    // Returns false for a message it does not take (answered "error" at
    // once); otherwise calls `reply` exactly once, now or later.
    using Handler = std::function<bool(const QString &message, const Reply &reply, const WhenCallerGone &whenGone)>;
    // The same for a message with bytes.
    using PayloadHandler = std::function<bool(
        const QString &message, const QByteArray &payload, const Reply &reply, const WhenCallerGone &whenGone)>;

    static constexpr int maximumOpenConnections = 64;
    static constexpr int silenceLimitMs = 5000;
    // Room for the grey page of the largest image file a command reads.
    static constexpr qint64 maximumPayloadBytes = qint64(256) << 20;

    explicit InstanceServer(Handler handler, QObject *parent = nullptr);
    ~InstanceServer() override;

    void setPayloadHandler(PayloadHandler handler) { m_payloadHandler = std::move(handler); }

    // False when another instance already listens (or no safe folder exists).
    bool listen(const QString &socketPath);
    // Why listen() failed.
    QString errorString() const;
    // Takes no more commands.
    void close();

private:
    void serve(qintptr descriptor);

    Handler m_handler;
    PayloadHandler m_payloadHandler;
    LocalSocketListener *m_listener = nullptr;
    int m_openConnections = 0;
    bool m_overLimitLogged = false;
    QString m_error; // why listen() failed, when we can say it better than the system
};

// The socket path in the private runtime folder; empty when there is none.
QString instanceSocketPath();

// Sends one message to the running instance. Returns its answer ("ok",
// "error" or the handler's own line); an empty string when the instance took
// the message but closed without answering (it quit, or timed out); nothing
// when no instance is listening. `answerTimeoutMs` -1 waits for the answer
// as long as the instance lives.
std::optional<QString> sendToRunningInstance(
    const QString &socketPath, const QString &message, int timeoutMs = 3000, int answerTimeoutMs = 3000);
// The same for a message with bytes; `timeoutMs` bounds each wait while they
// are written.
std::optional<QString> sendToRunningInstance(
    const QString &socketPath, const QString &message, const QByteArray &payload, int timeoutMs, int answerTimeoutMs);

} // namespace velkin
