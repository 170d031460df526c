#pragma once

#include "platform/platform_services.h"

namespace velkin {

// The bundle of a Wayland session: capture through the desktop portal, the
// window list from sway where sway runs. Logs a line for each service that is
// missing. Main thread only, after the application object.
PlatformServices openPortalPlatformServices(OwnWindows *ownWindows, qint64 ownProcessId);

} // namespace velkin
