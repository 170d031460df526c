/*
 * Draws, measures and hit-tests the rounded outline mark. paint strokes a rounded path over the
 * mark's rectangle. bounds grows that rectangle by half the stroke so the drawn ink fits inside
 * it. contains accepts a point only within a band around the outline.
 */
#include "editor/marks/rectangle_mark.h"

#include "editor/marks/mark_colours.h"

#include <QPainter>
#include <QPainterPath>

namespace velkin {

namespace {

constexpr double cornerRadius = 4;

} // namespace

void RectangleMark::paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &) const
{
    QPen outline(markColours::strokeColour(mark), mark.strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    outline.setMiterLimit(10);
    QPainterPath path;
    path.addRoundedRect(mark.rect(), cornerRadius, cornerRadius);
    painter.strokePath(path, outline);
}

QRectF RectangleMark::bounds(const Annotation &mark) const
{
    const double half = mark.strokeWidth / 2;
    return mark.rect().adjusted(-half, -half, half, half);
}

bool RectangleMark::contains(const Annotation &mark, QPointF point, double slop) const
{
    const double reach = mark.strokeWidth / 2 + slop;
    const QRectF box = mark.rect();
    const bool nearOutside = box.adjusted(-reach, -reach, reach, reach).contains(point);
    const QRectF inner = box.adjusted(reach, reach, -reach, -reach);
    // When reach is more than half the box's width or height, inner is invalid and every point in
    // the grown box counts as a hit. For example, a 6-point-wide box with reach 4 gives an inner
    // width of -2.
    return nearOutside && !(inner.isValid() && inner.contains(point));
}

} // namespace velkin
