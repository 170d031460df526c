/*
 * Reads the desktop's colour-scheme setting once through the portal's Settings interface, then
 * follows its SettingChanged signal, turning each value into a ColorScheme. Both paths go through
 * set, which emits schemeChanged only when the scheme differs. A change signal that arrives before
 * the initial read's answer makes that answer be ignored.
 */
#include "platform/portal/portal_color_scheme.h"

#include "platform/portal/portal_request.h"
#include "support/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace velkin {

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read answers with the value inside a variant inside a variant; a portal
// may also send it wrapped once.
QVariant unwrapped(QVariant value)
{
    // Peels off nested QDBusVariant layers until a plain value is left, so a value wrapped twice
    // and one wrapped once both come out as, for example, a uint.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Without a bus connection nothing is read or followed, and the scheme stays noPreference.
    if (!m_bus.isConnected())
        return;
    // The bus finds the slot by its argument types' names: the variant's must
    // be known by then, or nothing is followed.
    qRegisterMetaType<QDBusVariant>();
    // A failed subscription is only logged; the one-off read below still runs.
    if (!m_bus.connect(PortalRequest::service, PortalRequest::objectPath, settingsInterface,
            QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant))))
        logLine(
            QStringLiteral("VelkinSnap: cannot follow the desktop's colour scheme: ") + m_bus.lastError().message());

    QDBusMessage read = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::objectPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (reply.isError()) {
            // No portal, or one without the setting: the toolkit's palette stays.
            if (reply.error().type() != QDBusError::ServiceUnknown)
                logLine(
                    QStringLiteral("VelkinSnap: the desktop's colour scheme is unknown: ") + reply.error().message());
            return;
        }
        // Skipped when SettingChanged has already delivered a newer value before this answer
        // arrived.
        if (!m_changeSeen)
            set(fromSetting(unwrapped(reply.value())));
    });
}

ColorScheme PortalColorScheme::fromSetting(const QVariant &value)
{
    bool isNumber = false;
    const uint number = value.toUInt(&isNumber);
    // toUInt also accepts the string "1", so strings are rejected explicitly and only numeric
    // values count: uint 1 gives dark, the string "1" gives noPreference.
    if (!isNumber || value.typeId() == QMetaType::QString)
        return ColorScheme::noPreference;
    switch (number) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return ColorScheme::noPreference;
    }
}

void PortalColorScheme::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    m_changeSeen = true;
    set(fromSetting(unwrapped(value.variant())));
}

void PortalColorScheme::set(ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    Q_EMIT schemeChanged(scheme);
}

} // namespace velkin
