#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace velkin {

// The parts of a crop rectangle a press can take hold of.
enum class CropGrip
{
    topLeft,
    top,
    topRight,
    right,
    bottomRight,
    bottom,
    bottomLeft,
    left,
    // Inside: the press moves the whole rectangle.
    inside,
};

// Where the grips of `crop` lie, in the order of CropGrip (inside excluded).
QList<QPointF> cropGripPoints(const QRectF &crop);

// The grip within `reach` of `point` (corners before edges), `inside`
// within the rectangle, none outside it.
std::optional<CropGrip> cropGripAt(const QRectF &crop, QPointF point, double reach);

// `crop` with `grip` dragged by `by`, kept inside `bounds`: an edge stops at
// the opposite edge, a move at the bounds' edges.
QRectF reshapedCrop(const QRectF &crop, CropGrip grip, QPointF by, const QRectF &bounds);

} // namespace velkin
