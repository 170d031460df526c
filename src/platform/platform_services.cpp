#include "platform/platform_services.h"

#include "platform/unavailable_capture.h"

#include <QGuiApplication>

namespace velkin {

PlatformServices PlatformServices::unavailable(const QString &reason)
{
    PlatformServices services;
    services.capture = std::make_unique<UnavailableCapture>(reason);
    services.windows = std::make_unique<NoWindowSource>();
    return services;
}

bool isWaylandSession()
{
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && QGuiApplication::platformName() == QLatin1String("wayland");
}

} // namespace velkin
