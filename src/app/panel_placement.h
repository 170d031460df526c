#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace velkin {

// Where the tray panel opens. Screens are given by their whole and their
// available (panels and docks left out) geometry, in global coordinates.
struct ScreenArea
{
    QRect geometry;
    QRect available;
};

// The top-left corner of a panel of `size`: next to the tray icon, on the
// icon's screen, opening away from the screen edge the icon sits on; with no
// icon geometry, in the corner of the pointer's screen nearest the pointer.
// Always inside the screen's available area (its top-left part when the panel
// is larger).
QPoint panelPosition(
    const QSize &size, const QRect &iconGeometry, const QPoint &pointer, const QList<ScreenArea> &screens);

// Where the compositor, not the program, places windows and the tray does not
// say where its icon is (a Wayland desktop): centred across the pointer's
// screen (the first one when the pointer is on none), a bar's height below the
// top of its available area, since such a desktop does not report its bars.
// Its top-left part stays visible when the panel is larger than the screen.
QPoint panelPositionNearTop(const QSize &size, const QPoint &pointer, const QList<ScreenArea> &screens);

} // namespace velkin
