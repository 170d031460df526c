#pragma once

#include "platform/window_activation.h"

namespace velkin {

// _NET_ACTIVE_WINDOW sent to the window manager on the toolkit's own X
// connection, right behind the request that mapped the window, marked as the
// user's request so that focus-stealing prevention lets it through. Falls back
// to the toolkit when the application does not run on X11.
class X11WindowActivation : public WindowActivation
{
public:
    void activate(QWindow *window) override;
};

} // namespace velkin
