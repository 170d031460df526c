#pragma once

#include <xcb/xcb.h>

namespace velkin {

// A new connection to the X server, or nullptr when there is none to reach.
// `screenNumber` (may be null) receives the default screen's number.
xcb_connection_t *connectToXServer(const char *display, int *screenNumber = nullptr);

} // namespace velkin
