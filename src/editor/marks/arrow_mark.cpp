/*
 * Draws arrows as a stroked shaft plus a filled triangular head that grows with the stroke width,
 * and bases bounds and hit tests on the same head geometry.
 */
#include "editor/marks/arrow_mark.h"

#include "editor/marks/mark_colours.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace velkin {

namespace {

// At the usual 3-point stroke; the head scales with the stroke.
constexpr double headLength = 14;
// The head's sides open pi/7, about 25.7 degrees, on either side of the shaft.
constexpr double headHalfAngle = std::numbers::pi / 7;

// Projects the point onto the segment and clamps the parameter to 0..1, so points past an end
// measure to that end; a zero-length segment measures to a.
double distanceToSegment(QPointF point, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    const double t = lengthSquared > 0 ? std::clamp(QPointF::dotProduct(point - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

} // namespace

std::pair<QPointF, QPointF> ArrowMark::headCorners(QPointF start, QPointF end, double strokeWidth)
{
    // Length scales linearly with the stroke: 14 at width 3, 28 at width 6.
    const double length = headLength * strokeWidth / 3;
    // Each corner lies length back from the tip along the shaft direction, turned by plus or minus
    // the half angle.
    const double theta = std::atan2(end.y() - start.y(), end.x() - start.x());
    const QPointF first(
        end.x() - length * std::cos(theta - headHalfAngle), end.y() - length * std::sin(theta - headHalfAngle));
    const QPointF second(
        end.x() - length * std::cos(theta + headHalfAngle), end.y() - length * std::sin(theta + headHalfAngle));
    return {first, second};
}

void ArrowMark::paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &) const
{
    const QColor colour = markColours::strokeColour(mark);
    QPen shaft(colour, mark.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    shaft.setMiterLimit(10);
    QPainterPath line(mark.start);
    line.lineTo(mark.end);
    painter.strokePath(line, shaft);
    const auto [first, second] = headCorners(mark.start, mark.end, mark.strokeWidth);
    QPainterPath head(mark.end);
    head.lineTo(first);
    head.lineTo(second);
    head.closeSubpath();
    painter.fillPath(head, colour);
}

QRectF ArrowMark::bounds(const Annotation &mark) const
{
    const auto [first, second] = headCorners(mark.start, mark.end, mark.strokeWidth);
    // Grown by half the stroke so the shaft's width is covered.
    const double half = mark.strokeWidth / 2;
    return QPolygonF({mark.start, mark.end, first, second}).boundingRect().adjusted(-half, -half, half, half);
}

bool ArrowMark::contains(const Annotation &mark, QPointF point, double slop) const
{
    // The shaft is hit within half the stroke plus slop; the head is then tested as a triangle,
    // without slop.
    if (distanceToSegment(point, mark.start, mark.end) <= mark.strokeWidth / 2 + slop)
        return true;
    const auto [first, second] = headCorners(mark.start, mark.end, mark.strokeWidth);
    return QPolygonF({mark.end, first, second}).containsPoint(point, Qt::OddEvenFill);
}

Annotation ArrowMark::resized(const Annotation &mark, int handle, QPointF to) const
{
    // Handle 0 is the start and 1 the tip; any other index leaves the mark as it was.
    Annotation shaped = mark;
    if (handle == 0)
        shaped.start = to;
    else if (handle == 1)
        shaped.end = to;
    return shaped;
}

} // namespace velkin
