#pragma once

#include "platform/platform_services.h"

namespace velkin {

class OwnWindows;

// Opens the platform bundle this session runs on, chosen once at start: the
// desktop portal in a Wayland session, the X server elsewhere (also for an X
// client inside a Wayland session), the unavailable bundle where neither can
// be had. VELKIN_PLATFORM=x11|portal|null forces one (tests, and a session
// read wrong); any other value is logged and left aside. Logs the bundle
// loaded. Display captures hide `ownWindows` (not owned; outlives the
// services). Main thread only, after the application object.
PlatformServices loadPlatform(OwnWindows *ownWindows);

} // namespace velkin
