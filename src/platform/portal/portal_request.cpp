/*
 * Sends one portal call and waits for its Response signal. The handle token chosen at construction
 * gives the request path, which send() follows before the call goes out. The call's reply then
 * either reports a failure or, when the portal chose another path, moves the subscription there.
 * m_answered lets through only the first outcome (a Response, an error reply or a missing bus), so
 * at most one of responded and callFailed is emitted.
 */
#include "platform/portal/portal_request.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <QTimer>

namespace velkin {

const QString PortalRequest::service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalRequest::objectPath = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
} // namespace

PortalRequest::PortalRequest(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_token(newToken())
{
}

QString PortalRequest::newToken()
{
    // A fixed prefix and a random 32-bit number give only letters, digits and underscores, so the
    // token can stand as a path element.
    return QStringLiteral("velkin_snap_%1").arg(QRandomGenerator::global()->generate());
}

QString PortalRequest::requestPath(const QString &uniqueName, const QString &token)
{
    // Example: unique name ":1.42" and token "t" give
    // "/org/freedesktop/portal/desktop/request/1_42/t". The colon is dropped and each dot becomes
    // an underscore.
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
}

void PortalRequest::send(const QDBusMessage &call)
{
    if (!m_bus.isConnected()) {
        // Without a bus the failure still comes later, from the event loop, so a caller may
        // connect to the signals after send() just as with a real answer.
        QTimer::singleShot(0, this, [this] {
            m_answered = true;
            Q_EMIT callFailed(QStringLiteral("no D-Bus session bus"));
        });
        return;
    }
    // baseService is this connection's unique name, the sender the portal sees.
    follow(requestPath(m_bus.baseService(), m_token));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        // When the Response signal came before the reply, the outcome is already settled and the
        // reply is ignored.
        if (m_answered)
            return;
        if (reply.isError()) {
            m_answered = true;
            Q_EMIT callFailed(reply.error().message());
            return;
        }
        // Portals older than handle tokens choose the path themselves.
        if (reply.value().path() != m_followedPath)
            follow(reply.value().path());
    });
}

void PortalRequest::follow(const QString &path)
{
    // Only one path is followed at a time; after a move, a Response on the old path is no longer
    // delivered.
    if (!m_followedPath.isEmpty()) {
        m_bus.disconnect(service, m_followedPath, requestInterface, QStringLiteral("Response"), this,
            SLOT(onResponse(uint, QVariantMap)));
    }
    m_followedPath = path;
    m_bus.connect(
        service, path, requestInterface, QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalRequest::onResponse(uint response, const QVariantMap &results)
{
    // This drops a second Response, for instance when the subscription moved after the first one
    // arrived.
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT responded(response, results);
}

} // namespace velkin
