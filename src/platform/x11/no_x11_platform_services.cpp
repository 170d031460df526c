// Stands in for the X11 bundle in a build without xcb.
#include "platform/x11/x11_platform_services.h"

#include "platform/x11/display_socket.h"
#include "support/log.h"

namespace velkin {

PlatformServices openX11PlatformServices(OwnWindows *)
{
    logLine(QStringLiteral("VelkinSnap: built without X11 support: capture, window picking and global hot keys are "
                           "unavailable"));
    return PlatformServices::unavailable(QStringLiteral("built without X11 support"));
}

// Without xcb only whether a server listens there can be told; that spares
// the toolkit's own attempt, which ends the process, in the common case of no
// server at all.
bool displayServerAccepts(const QString &display)
{
    return displaySocketListens(display);
}

} // namespace velkin
