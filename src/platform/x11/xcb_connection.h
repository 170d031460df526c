#pragma once

#include <xcb/xcb.h>

#include <memory>

namespace velkin {

// A new connection to the X server, or nullptr when there is none to reach.
// `screenNumber` (may be null) receives the default screen's number.
xcb_connection_t *connectToXServer(const char *display, int *screenNumber = nullptr);

// One connection that several services share; it closes when the last of
// them lets go. xcb serialises requests from any thread, and each service
// only reads the replies and events it asked for.
using SharedXcbConnection = std::shared_ptr<xcb_connection_t>;

// As connectToXServer, shared.
SharedXcbConnection connectSharedToXServer(const char *display, int *screenNumber = nullptr);

} // namespace velkin
