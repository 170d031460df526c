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

} // namespace velkin
