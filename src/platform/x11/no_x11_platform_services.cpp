// Stands in for the X11 bundle in a build without xcb.
#include "platform/x11/x11_platform_services.h"

#include "support/log.h"

namespace velkin {

PlatformServices openX11PlatformServices(OwnWindows *)
{
    logLine(QStringLiteral("VelkinSnap: built without X11 support: capture, window picking and global hot keys are "
                           "unavailable"));
    return PlatformServices::unavailable(QStringLiteral("built without X11 support"));
}

bool displayServerAccepts(const QString &)
{
    return true;
}

} // namespace velkin
