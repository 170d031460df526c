#include "app/panel_placement.h"

#include <algorithm>

namespace velkin {

namespace {

// Space between the icon (or the screen corner) and the panel.
constexpr int gap = 4;
// Below the top edge by more than a desktop's top bar is high.
constexpr int nearTopGap = 48;

const ScreenArea *screenContaining(const QPoint &point, const QList<ScreenArea> &screens)
{
    for (const ScreenArea &screen : screens) {
        if (screen.geometry.contains(point))
            return &screen;
    }
    return nullptr;
}

// The screen the icon overlaps most (an icon may straddle two).
const ScreenArea *screenOfIcon(const QRect &icon, const QList<ScreenArea> &screens)
{
    const ScreenArea *best = nullptr;
    qint64 bestArea = 0;
    for (const ScreenArea &screen : screens) {
        const QRect common = screen.geometry.intersected(icon);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return best;
}

int clampInto(int position, int length, int start, int available)
{
    // Too large: keep the start visible.
    if (length >= available)
        return start;
    return std::clamp(position, start, start + available - length);
}

const ScreenArea *pointerScreen(const QPoint &pointer, const QList<ScreenArea> &screens)
{
    if (const ScreenArea *screen = screenContaining(pointer, screens))
        return screen;
    return screens.isEmpty() ? nullptr : &screens.first();
}

QRect usableArea(const ScreenArea &screen)
{
    return screen.available.isValid() ? screen.available : screen.geometry;
}

} // namespace

QPoint panelPositionNearTop(const QSize &size, const QPoint &pointer, const QList<ScreenArea> &screens)
{
    const ScreenArea *screen = pointerScreen(pointer, screens);
    if (!screen)
        return pointer;
    const QRect area = usableArea(*screen);
    const QPoint position(area.left() + (area.width() - size.width()) / 2, area.top() + nearTopGap);
    return QPoint(clampInto(position.x(), size.width(), area.left(), area.width()),
        clampInto(position.y(), size.height(), area.top(), area.height()));
}

QPoint panelPosition(
    const QSize &size, const QRect &iconGeometry, const QPoint &pointer, const QList<ScreenArea> &screens)
{
    const bool haveIcon = iconGeometry.isValid() && !iconGeometry.isEmpty();
    const ScreenArea *screen = haveIcon ? screenOfIcon(iconGeometry, screens) : nullptr;
    if (!screen)
        screen = pointerScreen(pointer, screens);
    if (!screen)
        return haveIcon ? iconGeometry.bottomLeft() : pointer;

    const QRect area = usableArea(*screen);
    const QPoint centre = area.center();
    QPoint position;
    if (haveIcon) {
        const QPoint icon = iconGeometry.center();
        // A bar's icon lies outside the available area across the bar: below
        // or above it for a horizontal bar, beside it for a vertical one.
        const bool outsideAcross = icon.x() < area.left() || icon.x() > area.right();
        const bool outsideAlong = icon.y() < area.top() || icon.y() > area.bottom();
        const bool sideTray = outsideAcross && !outsideAlong;
        if (sideTray) {
            // A vertical tray at the left or right edge: open beside it.
            position.setX(
                icon.x() < centre.x() ? iconGeometry.right() + 1 + gap : iconGeometry.left() - gap - size.width());
            position.setY(icon.y() < centre.y() ? iconGeometry.top() : iconGeometry.bottom() + 1 - size.height());
        } else {
            position.setY(
                icon.y() < centre.y() ? iconGeometry.bottom() + 1 + gap : iconGeometry.top() - gap - size.height());
            position.setX(icon.x() < centre.x() ? iconGeometry.left() : iconGeometry.right() + 1 - size.width());
        }
    } else {
        position.setX(pointer.x() < centre.x() ? area.left() + gap : area.right() + 1 - gap - size.width());
        position.setY(pointer.y() < centre.y() ? area.top() + gap : area.bottom() + 1 - gap - size.height());
    }
    return QPoint(clampInto(position.x(), size.width(), area.left(), area.width()),
        clampInto(position.y(), size.height(), area.top(), area.height()));
}

} // namespace velkin
