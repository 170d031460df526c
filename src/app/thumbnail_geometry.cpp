/*
 * Computes the centred part of an image to show when cropping it to fill a frame.
 */
#include "app/thumbnail_geometry.h"

#include <algorithm>

namespace velkin {

QRectF aspectFillSource(const QSizeF &image, const QSizeF &frame)
{
    if (image.isEmpty() || frame.isEmpty())
        return {};
    // Example: a 200×100 image in a 50×50 frame gives scale 0.5, so a 100×100 part at x 50.
    const qreal scale = std::max(frame.width() / image.width(), frame.height() / image.height());
    const QSizeF shown(
        std::min(image.width(), frame.width() / scale), std::min(image.height(), frame.height() / scale));
    return QRectF(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
}

} // namespace velkin
