#pragma once

#include "platform/taskbar_hint.h"

namespace velkin {

// Marks the window's _NET_WM_STATE with skip-taskbar and skip-pager (EWMH),
// over the toolkit's own X connection: on the property while the window is
// unmapped (the toolkit keeps what it finds there when it maps the window),
// and by a request to the window manager once it is mapped.
class X11TaskbarHint : public TaskbarHint
{
public:
    void skipTaskbar(QWindow *window) override;
};

} // namespace velkin
