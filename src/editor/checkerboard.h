#pragma once

#include <QRectF>

class QPainter;

namespace velkin {

// Stands for transparency: light grey with darker 8-point squares, the
// top-left one dark, cut off at the area's edges.
class Checkerboard
{
public:
    static void paint(QPainter &painter, const QRectF &area);
};

} // namespace velkin
