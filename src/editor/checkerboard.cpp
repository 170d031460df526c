/*
 * Paints a two-tone checkerboard clipped to a rectangle; it keeps no state.
 */
#include "editor/checkerboard.h"

#include <QPainter>

namespace velkin {

void Checkerboard::paint(QPainter &painter, const QRectF &area)
{
    if (area.width() <= 0 || area.height() <= 0)
        return;
    constexpr double square = 8;
    // save and restore give the caller back its own clip.
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, QColor::fromRgbF(0.96f, 0.96f, 0.96f));
    const QColor dark = QColor::fromRgbF(0.86f, 0.86f, 0.86f);
    for (int row = 0; square * row < area.height(); ++row) {
        // Odd rows start at column 1, so the squares alternate. Squares that overrun the right or
        // bottom edge are cut off by the clip.
        for (int column = row % 2; square * column < area.width(); column += 2)
            painter.fillRect(QRectF(area.x() + square * column, area.y() + square * row, square, square), dark);
    }
    painter.restore();
}

} // namespace velkin
