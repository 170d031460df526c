#pragma once

#include "platform/screen_source.h"
#include "platform/window_info.h"

#include <QList>

namespace velkin {

// The windows on screen that the user may pick, front-most first, with frames
// in the chosen screen's overlay coordinates.
class WindowSource
{
public:
    virtual ~WindowSource() = default;
    virtual QList<WindowInfo> listWindows(const ScreenInfo &screen) const = 0;
    // False when this system never tells which windows are where.
    virtual bool canListWindows() const { return true; }
};

// No window list available: nothing can be picked.
class NoWindowSource : public WindowSource
{
public:
    QList<WindowInfo> listWindows(const ScreenInfo &) const override { return {}; }
    bool canListWindows() const override { return false; }
};

} // namespace velkin
