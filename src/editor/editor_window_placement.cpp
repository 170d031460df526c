#include "editor/editor_window_placement.h"

#include <algorithm>

namespace velkin {

namespace {

// A window manager may shift a window by a few pixels (its frame, a
// snapping rule): such a window still sits at the place.
constexpr int samePlaceTolerance = 8;

bool occupied(const QPoint &place, const QList<QPoint> &openEditors)
{
    return std::any_of(openEditors.cbegin(), openEditors.cend(), [&place](const QPoint &open) {
        return std::abs(open.x() - place.x()) <= samePlaceTolerance
            && std::abs(open.y() - place.y()) <= samePlaceTolerance;
    });
}

// Whether a window of `size` at `place` still lies within `available`; one
// larger than three quarters of the area only needs that much of it inside,
// so that editors on a small screen still step apart.
bool fits(const QPoint &place, const QSize &size, const QRect &available)
{
    const QSize needed = size.boundedTo(available.size() * 3 / 4);
    return available.contains(QRect(place, needed));
}

} // namespace

QPoint editorWindowPosition(const QSize &size, const QRect &available, const QList<QPoint> &openEditors)
{
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    const QPoint centre(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
    QPoint place = centre;
    // Each step passes one window at most: the chain ends within as many steps.
    for (qsizetype step = 0; step < openEditors.size() && occupied(place, openEditors); ++step) {
        const QPoint next = place + QPoint(editorCascadeStep, editorCascadeStep);
        if (!fits(next, size, available))
            return centre;
        place = next;
    }
    return place;
}

QSize editorWindowSize(const QSize &preferred, const QSize &smallest, const QRect &available)
{
    return preferred.boundedTo(available.size() - editorFrameAllowance).expandedTo(smallest);
}

} // namespace velkin
