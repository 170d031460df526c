#include "platform/platform_services.h"

#include "platform/unavailable_capture.h"

namespace velkin {

PlatformServices PlatformServices::unavailable(const QString &reason)
{
    PlatformServices services;
    services.capture = std::make_unique<UnavailableCapture>(reason);
    services.windows = std::make_unique<NoWindowSource>();
    return services;
}

} // namespace velkin
