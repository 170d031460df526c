#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace velkin {

// One call to a desktop portal method that answers through a request object:
// the call returns the request's path at once, the result comes later as the
// request's Response signal. The signal is followed before the call goes out
// (the path is known from the handle token), so a fast answer is not missed.
// Main thread only; emits exactly one of its two signals, later.
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    static const QString service; // org.freedesktop.portal.Desktop
    static const QString objectPath; // /org/freedesktop/portal/desktop

    PortalRequest(QDBusConnection bus, QObject *parent = nullptr);

    // A fresh handle token, to go into the call's options as "handle_token".
    QString token() const { return m_token; }
    // Sends `call` (its options already hold token()).
    void send(const QDBusMessage &call);

    // The request object's path for a call with `token` from `uniqueName`.
    static QString requestPath(const QString &uniqueName, const QString &token);
    static QString newToken();

Q_SIGNALS:
    // The portal's answer: 0 success, 1 cancelled by the user, 2 other.
    void responded(uint response, const QVariantMap &results);
    // The call itself failed (no portal, no such method, no bus).
    void callFailed(const QString &error);

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap &results);

private:
    void follow(const QString &path);

    QDBusConnection m_bus;
    QString m_token;
    QString m_followedPath;
    bool m_answered = false;
};

} // namespace velkin
