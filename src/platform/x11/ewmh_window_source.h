#pragma once

#include "platform/window_source.h"

namespace velkin {

class WindowPropertySource;

// The windows a user may pick, from the window manager's EWMH data: ordinary
// application windows of other processes that are on screen, at least
// `minimumWindowSide` points each way and at least partly on the chosen screen.
// Frames include the window manager's decoration and are not clipped to the
// screen. A window whose properties do not read as expected is left out.
class EwmhWindowSource : public WindowSource
{
public:
    static constexpr double minimumWindowSide = 40.0;

    EwmhWindowSource(const WindowPropertySource *properties, qint64 ownProcessId);

    QList<WindowInfo> listWindows(const ScreenInfo &screen) const override;

private:
    const WindowPropertySource *m_properties = nullptr;
    qint64 m_ownProcessId = 0;
};

} // namespace velkin
