#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

namespace velkin {

// Why no window can be shown from this environment, as the one line the
// command prints ("no graphical session (...)"), or nothing when a display
// looks usable. `xServerAccepts` tries the X server named by DISPLAY. A Qt
// platform chosen by hand (QT_QPA_PLATFORM other than xcb) and a Wayland
// session (WAYLAND_DISPLAY) are left to Qt.
std::optional<QString> graphicalSessionProblem(
    const QProcessEnvironment &environment, const std::function<bool(const QString &display)> &xServerAccepts);

} // namespace velkin
