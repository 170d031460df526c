/*
 * Normalises the two points into a rectangle of non-negative size: start (10, 40) and end (4, 20)
 * give (4, 20) with size 6×20.
 */
#include "editor/annotation.h"

#include <algorithm>
#include <cmath>

namespace velkin {

QRectF Annotation::rect() const
{
    return QRectF(std::min(start.x(), end.x()), std::min(start.y(), end.y()), std::abs(start.x() - end.x()),
        std::abs(start.y() - end.y()));
}

} // namespace velkin
