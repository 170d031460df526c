#include "platform/portal/portal_platform_services.h"

#include "platform/portal/portal_screen_capture.h"
#include "platform/portal/sway_screen_source.h"
#include "platform/portal/sway_window_placement.h"
#include "platform/portal/sway_window_source.h"
#include "support/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace velkin {

namespace {

// Whether the portal offers `interface`; asks it for the interface's version.
bool portalOffers(QDBusConnection bus, const QString &interface)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << interface << QStringLiteral("version");
    // The portal starts on demand; this runs once, at launch.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

PlatformServices openPortalPlatformServices(
    OwnWindows *ownWindows, qint64 ownProcessId, const QHash<quint32, PortalHotkeyBackend::ActionName> &hotkeyNames)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    PlatformServices services;
    services.name = QStringLiteral("portal");
    services.captureAllowedInDesktopSettings = true;
    services.capture = std::make_unique<PortalScreenCapture>(bus, ownWindows);
    // The compositor decides about focus; the toolkit asks it.
    services.activation = std::make_unique<ToolkitWindowActivation>();

    if (auto sway = SwayWindowSource::fromEnvironment(ownProcessId)) {
        services.windows = std::make_unique<SwayWindowSource>(std::move(*sway));
        services.screens = std::make_unique<SwayScreenSource>(qEnvironmentVariable("SWAYSOCK"));
        services.placement = std::make_unique<SwayWindowPlacement>(qEnvironmentVariable("SWAYSOCK"), ownProcessId);
    } else {
        services.placement = std::make_unique<CompositorWindowPlacement>();
        logLine(QStringLiteral("VelkinSnap: window list unavailable on this compositor: window capture selects an "
                               "area instead"));
        services.windows = std::make_unique<NoWindowSource>();
    }

    if (!bus.isConnected())
        logLine(
            QStringLiteral("VelkinSnap: no D-Bus session bus: screen capture through the desktop portal will fail"));
    if (portalOffers(bus, QStringLiteral("org.freedesktop.portal.GlobalShortcuts"))) {
        logLine(QStringLiteral("VelkinSnap: global hot keys through the desktop portal (GlobalShortcuts)"));
        services.hotkeys = std::make_unique<PortalHotkeyBackend>(bus, hotkeyNames);
    } else {
        logLine(QStringLiteral("VelkinSnap: global hot keys unavailable: the desktop portal offers no GlobalShortcuts; "
                               "bind \"velkin-snap capture area|window|screen\" in the desktop's keyboard settings"));
        services.shortcutsInDesktopSettings = true;
    }
    return services;
}

} // namespace velkin
