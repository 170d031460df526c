/*
 * Opens an xcb connection and hands it out only when it is usable, either raw or owned by a
 * shared_ptr that disconnects on release.
 */
#include "platform/x11/xcb_connection.h"

namespace velkin {

xcb_connection_t *connectToXServer(const char *display, int *screenNumber)
{
    xcb_connection_t *connection = xcb_connect(display, screenNumber);
    // On failure xcb_connect returns an error-flagged connection rather than null, and that
    // connection must still be disconnected.
    if (connection && !xcb_connection_has_error(connection))
        return connection;
    if (connection)
        xcb_disconnect(connection);
    return nullptr;
}

SharedXcbConnection connectSharedToXServer(const char *display, int *screenNumber)
{
    xcb_connection_t *connection = connectToXServer(display, screenNumber);
    if (!connection)
        return nullptr;
    return SharedXcbConnection(connection, xcb_disconnect);
}

} // namespace velkin
