/*
 * Decides from environment variables, plus one injected probe of the X server, whether a window
 * can be shown. Only the X11 route is checked; any other platform and a Wayland session pass
 * through unchecked.
 */
#include "app/graphical_session.h"

namespace velkin {

std::optional<QString> graphicalSessionProblem(
    const QProcessEnvironment &environment, const std::function<bool(const QString &display)> &xServerAccepts)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // A value such as "xcb" with platform options after it still counts as X and goes on to the
    // DISPLAY checks.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")))
        return std::nullopt;
    // A Wayland session is left to Qt's own platform choice, unless X was asked for.
    if (platform.isEmpty() && !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return std::nullopt;
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        return QStringLiteral("no graphical session (DISPLAY is not set)");
    if (!xServerAccepts(display))
        return QStringLiteral("no graphical session (cannot connect to the X server at %1)").arg(display);
    return std::nullopt;
}

} // namespace velkin
