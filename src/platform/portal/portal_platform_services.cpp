/*
 * Puts together the services of a Wayland session in one pass. Capture through the portal,
 * activation through the toolkit and the clipboard are always set. The window list, the screens
 * and the placement come from sway when SwayWindowSource::fromEnvironment finds it; otherwise
 * placement is left to the compositor and there is no window source. Hot keys go through the
 * portal backend only when the session bus is connected; otherwise a log line tells the user which
 * commands to bind in the desktop's keyboard settings.
 */
#include "platform/portal/portal_platform_services.h"

#include "platform/portal/desktop_settings_command.h"
#include "platform/portal/portal_screen_capture.h"
#include "platform/portal/wl_copy_clipboard.h"
#include "platform/sway/sway_screen_source.h"
#include "platform/sway/sway_window_placement.h"
#include "platform/sway/sway_window_source.h"
#include "support/log.h"

#include <QDBusConnection>
#include <QStandardPaths>

namespace velkin {

PlatformServices openPortalPlatformServices(
    OwnWindows *ownWindows, qint64 ownProcessId, const QHash<quint32, PortalHotkeyBackend::ActionName> &hotkeyNames)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    PlatformServices services;
    services.name = QStringLiteral("portal");
    services.captureAllowedInDesktopSettings = true;
    // The settings command is chosen from XDG_CURRENT_DESKTOP, with a probe that counts a program
    // as present when it is found on the executable search path.
    services.captureSettingsCommand = desktopSettingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        [](const QString &program) { return !QStandardPaths::findExecutable(program).isEmpty(); });
    services.capture = std::make_unique<PortalScreenCapture>(bus, ownWindows);
    // The compositor decides about focus; the toolkit asks it.
    services.activation = std::make_unique<ToolkitWindowActivation>();
    services.clipboard = std::make_unique<WlCopyClipboard>();

    if (auto sway = SwayWindowSource::fromEnvironment(ownProcessId)) {
        services.windows = std::make_unique<SwayWindowSource>(std::move(*sway));
        // Both sway services read the socket path from SWAYSOCK, each on its own.
        services.screens = std::make_unique<SwayScreenSource>(qEnvironmentVariable("SWAYSOCK"));
        services.placement = std::make_unique<SwayWindowPlacement>(qEnvironmentVariable("SWAYSOCK"), ownProcessId);
    } else {
        services.placement = std::make_unique<CompositorWindowPlacement>();
        logLine(QStringLiteral("VelkinSnap: window list unavailable on this compositor: window capture selects an "
                               "area instead"));
        services.windows = std::make_unique<NoWindowSource>();
    }

    // The capture object was made above whatever the bus state, so a missing bus only shows when a
    // capture is tried; this line says so in advance.
    if (!bus.isConnected())
        logLine(
            QStringLiteral("VelkinSnap: no D-Bus session bus: screen capture through the desktop portal will fail"));
    if (bus.isConnected()) {
        // Whether the portal offers GlobalShortcuts is learnt from the answer
        // to the session request, without waiting for it here; the backend
        // logs and reports it when it does not.
        services.hotkeys = std::make_unique<PortalHotkeyBackend>(bus, hotkeyNames);
    } else {
        logLine(QStringLiteral("VelkinSnap: global hot keys unavailable: no D-Bus session bus; bind "
                               "\"velkin-snap capture area|window|screen\" in the desktop's keyboard settings"));
        // This marks that the keys have to be bound in the desktop's own settings, as the log line
        // asks.
        services.shortcutsInDesktopSettings = true;
    }
    return services;
}

} // namespace velkin
