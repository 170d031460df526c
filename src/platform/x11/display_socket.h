#pragma once

#include <QString>

namespace velkin {

// Whether an X server listens for `display` on this machine: on the socket
// X<n> in `socketFolder`, or Linux's abstract socket of the same name. A
// display on another host cannot be told without talking X and counts as
// listening; a display name that cannot be read does not. A server that is
// there but refuses this client also shows as listening: only a connection
// through xcb tells that.
bool displaySocketListens(const QString &display, const QString &socketFolder = QStringLiteral("/tmp/.X11-unix"));

} // namespace velkin
