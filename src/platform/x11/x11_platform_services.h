#pragma once

#include "platform/platform_services.h"

namespace velkin {

// The X11 bundle: every service over one connection to $DISPLAY. Display
// captures hide `ownWindows` (not owned; outlives the services), and those
// windows are never offered for capture. Logs a line for each service that is
// missing; a build without xcb logs that and returns the unavailable bundle.
// Main thread only, after the application object.
PlatformServices openX11PlatformServices(OwnWindows *ownWindows);

} // namespace velkin
