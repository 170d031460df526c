/*
 * Builds the fallback services used without a platform backend, and tells whether Qt runs on its
 * Wayland platform.
 */
#include "platform/platform_services.h"

#include "platform/unavailable_capture.h"

#include <QGuiApplication>

namespace velkin {

PlatformServices PlatformServices::unavailable(const QString &reason)
{
    PlatformServices services;
    services.capture = std::make_unique<UnavailableCapture>(reason);
    services.windows = std::make_unique<NoWindowSource>();
    services.activation = std::make_unique<ToolkitWindowActivation>();
    return services;
}

bool isWaylandSession()
{
    // Qt's Wayland plugins are "wayland", "wayland-egl" and the like.
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace velkin
