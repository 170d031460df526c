// The factory of a build without any platform bundle.
#include "platform/platform_services.h"

#include "support/log.h"

namespace velkin {

PlatformServices openPlatformServices(OwnWindows *)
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
