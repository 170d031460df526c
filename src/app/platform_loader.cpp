/*
 * Chooses one platform backend at start and opens its service bundle. An environment variable that
 * names a known backend wins; otherwise a Wayland session gets the portal and any other session
 * gets X11. forcedBackend reads the variable and logs and ignores unknown values. open builds the
 * bundle, and the none backend falls through to the unavailable bundle. The chosen bundle's name
 * is logged once it is loaded.
 */
#include "app/platform_loader.h"

#include "capture/capture_mode.h"
#include "platform/portal/portal_platform_services.h"
#include "platform/x11/x11_platform_services.h"
#include "support/log.h"

#include <QCoreApplication>

#include <optional>

namespace velkin {

namespace {

// none is what the value "null" selects.
enum class Backend
{
    x11,
    portal,
    none,
};

// What a desktop shows for each capture shortcut it binds for us.
QHash<quint32, PortalHotkeyBackend::ActionName> portalHotkeyNames()
{
    // Keyed by capture mode number. Each entry carries an identifier and the label the desktop
    // shows next to the shortcut.
    return {
        {captureModeNumber(CaptureMode::area), {QStringLiteral("capture-area"), QStringLiteral("Capture an area")}},
        {captureModeNumber(CaptureMode::window),
            {QStringLiteral("capture-window"), QStringLiteral("Capture a window")}},
        {captureModeNumber(CaptureMode::screen),
            {QStringLiteral("capture-screen"), QStringLiteral("Capture the full screen")}},
    };
}

// The bundle VELKIN_PLATFORM names, if it names one.
std::optional<Backend> forcedBackend()
{
    const QString name = qEnvironmentVariable("VELKIN_PLATFORM");
    // An unset variable and an empty one both leave the choice to the session.
    if (name.isEmpty())
        return std::nullopt;
    if (name == QLatin1String("x11"))
        return Backend::x11;
    if (name == QLatin1String("portal"))
        return Backend::portal;
    if (name == QLatin1String("null"))
        return Backend::none;
    logLine(QStringLiteral("VelkinSnap: VELKIN_PLATFORM=") + name
        + QStringLiteral(" names no platform (x11, portal or null); the session decides"));
    return std::nullopt;
}

PlatformServices open(Backend backend, OwnWindows *ownWindows)
{
    switch (backend) {
    case Backend::x11:
        return openX11PlatformServices(ownWindows);
    case Backend::portal:
        // Sway names each window's process, which is local there.
        return openPortalPlatformServices(ownWindows, QCoreApplication::applicationPid(), portalHotkeyNames());
    case Backend::none:
        break;
    }
    // Only Backend::none gets here; the other two cases return from the switch.
    logLine(QStringLiteral("VelkinSnap: VELKIN_PLATFORM=null: capture, window picking and global hot keys are "
                           "unavailable"));
    return PlatformServices::unavailable(QStringLiteral("no platform (VELKIN_PLATFORM=null)"));
}

} // namespace

PlatformServices loadPlatform(OwnWindows *ownWindows)
{
    // isWaylandSession is called even when a backend is forced, because value_or receives its
    // argument already evaluated.
    const Backend backend = forcedBackend().value_or(isWaylandSession() ? Backend::portal : Backend::x11);
    PlatformServices platform = open(backend, ownWindows);
    logLine(QStringLiteral("VelkinSnap: platform bundle: ") + platform.name);
    return platform;
}

} // namespace velkin
