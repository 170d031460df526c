#pragma once

#include "platform/window_source.h"

namespace velkin {

class OwnWindows;
class WindowPropertySource;

// The windows a user may pick, from the window manager's EWMH data: ordinary
// application windows that are on screen, at least `minimumWindowSide` points
// each way and at least partly on the chosen screen. This program's own
// windows are known by their ids (a process id, where a window names one at
// all, says nothing about which machine it runs on). Frames include the window
// manager's decoration and are not clipped to the screen. A window whose
// properties do not read as expected is left out.
class EwmhWindowSource : public WindowSource
{
public:
    static constexpr double minimumWindowSide = 40.0;

    // `own` may be null: nothing is left out as ours.
    EwmhWindowSource(const WindowPropertySource *properties, const OwnWindows *own);

    QList<WindowInfo> listWindows(const ScreenInfo &screen) const override;

private:
    const WindowPropertySource *m_properties = nullptr;
    const OwnWindows *m_own = nullptr;
};

} // namespace velkin
