#pragma once

#include "capture/capture_mode.h"
#include "library/snap.h"

#include <functional>

namespace velkin {

// What the panel's buttons do, given by the one that shows the panel. An
// unset action does nothing.
struct PanelActions
{
    // A capture button: the mode it takes.
    std::function<void(CaptureMode)> capture;
    // The snap's editor: opened, or brought to the front when open.
    std::function<void(const Snap &)> openEditor;
    std::function<void()> openPermissionSettings;
    // The window of every snap, with search.
    std::function<void()> openHistory;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
};

} // namespace velkin
