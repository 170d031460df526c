/*
 * Geometry for the crop tool, with no state. cropGripPoints places the eight handles. cropGripAt
 * maps a press to a grip, using a square hit area that extends reach on each side. reshapedCrop
 * applies a drag to that grip and keeps the rectangle inside the bounds.
 */
#include "editor/crop_geometry.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace velkin {

QList<QPointF> cropGripPoints(const QRectF &crop)
{
    const QPointF centre = crop.center();
    // Listed clockwise from the top-left in CropGrip's order, so an index into this list converts
    // directly to the enum.
    return {crop.topLeft(), QPointF(centre.x(), crop.top()), crop.topRight(), QPointF(crop.right(), centre.y()),
        crop.bottomRight(), QPointF(centre.x(), crop.bottom()), crop.bottomLeft(), QPointF(crop.left(), centre.y())};
}

std::optional<CropGrip> cropGripAt(const QRectF &crop, QPointF point, double reach)
{
    const QList<QPointF> grips = cropGripPoints(crop);
    const auto near = [&](int i) {
        return std::abs(grips.at(i).x() - point.x()) <= reach && std::abs(grips.at(i).y() - point.y()) <= reach;
    };
    // Corners come first at the even indexes, then the edge midpoints. When a small crop puts a
    // corner and a midpoint within reach of the same point, the corner wins.
    for (int i : {0, 2, 4, 6, 1, 3, 5, 7}) {
        if (near(i))
            return CropGrip(i);
    }
    // Along an edge, not only at its middle.
    const bool withinX = point.x() >= crop.left() - reach && point.x() <= crop.right() + reach;
    const bool withinY = point.y() >= crop.top() - reach && point.y() <= crop.bottom() + reach;
    // Edges are tested top, bottom, left, right. On a crop thinner than twice reach, a point near
    // both the top and the bottom edge picks top.
    if (withinX && std::abs(point.y() - crop.top()) <= reach)
        return CropGrip::top;
    if (withinX && std::abs(point.y() - crop.bottom()) <= reach)
        return CropGrip::bottom;
    if (withinY && std::abs(point.x() - crop.left()) <= reach)
        return CropGrip::left;
    if (withinY && std::abs(point.x() - crop.right()) <= reach)
        return CropGrip::right;
    if (crop.contains(point))
        return CropGrip::inside;
    return std::nullopt;
}

QRectF reshapedCrop(const QRectF &crop, CropGrip grip, QPointF by, const QRectF &bounds)
{
    if (grip == CropGrip::inside) {
        // Each shift is clamped so the moved rectangle stays inside bounds. Example: with crop
        // left at 10, bounds left at 0 and by.x of -25, the crop moves by -10 only.
        const double dx = std::clamp(by.x(), bounds.left() - crop.left(), bounds.right() - crop.right());
        const double dy = std::clamp(by.y(), bounds.top() - crop.top(), bounds.bottom() - crop.bottom());
        return crop.translated(dx, dy);
    }
    double left = crop.left();
    double top = crop.top();
    double right = crop.right();
    double bottom = crop.bottom();
    const bool movesLeft = grip == CropGrip::topLeft || grip == CropGrip::left || grip == CropGrip::bottomLeft;
    const bool movesRight = grip == CropGrip::topRight || grip == CropGrip::right || grip == CropGrip::bottomRight;
    const bool movesTop = grip == CropGrip::topLeft || grip == CropGrip::top || grip == CropGrip::topRight;
    const bool movesBottom = grip == CropGrip::bottomLeft || grip == CropGrip::bottom || grip == CropGrip::bottomRight;
    if (movesLeft)
        left = std::clamp(left + by.x(), bounds.left(), right);
    if (movesRight)
        right = std::clamp(right + by.x(), left, bounds.right());
    if (movesTop)
        top = std::clamp(top + by.y(), bounds.top(), bottom);
    if (movesBottom)
        bottom = std::clamp(bottom + by.y(), top, bounds.bottom());
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace velkin
