#pragma once

#include "platform/platform_services.h"
#include "platform/portal/portal_hotkey_backend.h"

namespace velkin {

// The bundle of a Wayland session: capture through the desktop portal, the
// window list and the pointer's output from sway where sway runs, global hot keys through the portal
// where it offers them (`hotkeyNames`: what the desktop shows for each hot-key
// number). Logs a line for each service that is missing. Main thread only,
// after the application object.
PlatformServices openPortalPlatformServices(OwnWindows *ownWindows, qint64 ownProcessId,
    const QHash<quint32, PortalHotkeyBackend::ActionName> &hotkeyNames = {});

} // namespace velkin
