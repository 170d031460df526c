/*
 * Reports Qt's screens, primary screen and cursor position, copying each QScreen's name, geometry
 * and device pixel ratio into a ScreenInfo through infoFor.
 */
#include "platform/screen_source.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace velkin {

namespace {

ScreenInfo infoFor(const QScreen *screen)
{
    return ScreenInfo {screen->name(), screen->geometry(), screen->devicePixelRatio()};
}

} // namespace

QList<ScreenInfo> QtScreenSource::screens() const
{
    QList<ScreenInfo> result;
    for (const QScreen *screen : QGuiApplication::screens())
        result.append(infoFor(screen));
    return result;
}

std::optional<ScreenInfo> QtScreenSource::primaryScreen() const
{
    // A null primary screen from Qt becomes nullopt.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return infoFor(screen);
    return std::nullopt;
}

QPoint QtScreenSource::pointerPosition() const
{
    return QCursor::pos();
}

} // namespace velkin
