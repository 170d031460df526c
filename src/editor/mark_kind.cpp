/*
 * Gives mark kinds their defaults of no handles and no reshaping, builds a new mark from a drag,
 * and supplies the corner handles and padded hit test that box kinds share.
 */
#include "editor/mark_kind.h"

namespace velkin {

QList<QPointF> MarkKind::handles(const Annotation &) const
{
    return {};
}

Annotation MarkKind::resized(const Annotation &mark, int, QPointF) const
{
    return mark;
}

Annotation MarkKind::drawn(const QUuid &id, QPointF first, QPointF current) const
{
    Annotation mark;
    mark.id = id;
    mark.tool = tool();
    mark.start = first;
    // Click-placed kinds get a single point, with start and end equal.
    mark.end = placedByClick() ? first : current;
    return mark;
}

QList<QPointF> BoxMarkKind::handles(const Annotation &mark) const
{
    const QRectF box = mark.rect();
    return {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
}

Annotation BoxMarkKind::resized(const Annotation &mark, int handle, QPointF to) const
{
    const QList<QPointF> corners = handles(mark);
    if (handle < 0 || handle >= corners.size())
        return mark;
    // The opposite corner stays where it is.
    Annotation shaped = mark;
    // Corners run clockwise from top-left, so (handle + 2) % 4 is the opposite one: dragging
    // handle 0 keeps corner 2 as start.
    shaped.start = corners.at((handle + 2) % 4);
    shaped.end = to;
    return shaped;
}

bool BoxMarkKind::contains(const Annotation &mark, QPointF point, double slop) const
{
    // The hit area is the bounds grown by slop on every side.
    return bounds(mark).adjusted(-slop, -slop, slop, slop).contains(point);
}

} // namespace velkin
