#include "editor/preview_geometry.h"

#include <algorithm>

namespace velkin {

PreviewGeometry previewGeometry(QSizeF area, QSizeF canvasSize, QSizeF imageSize)
{
    PreviewGeometry geometry;
    geometry.fit = std::min({(area.width() - 2 * previewMargin) / std::max(canvasSize.width(), 1.0),
        (area.height() - 2 * previewMargin) / std::max(canvasSize.height(), 1.0), 1.0});
    // A window squeezed below the margins would give a negative scale.
    geometry.fit = std::max(geometry.fit, 0.0);
    geometry.displayedCanvas = canvasSize * geometry.fit;
    geometry.displayedImage = imageSize * geometry.fit;
    geometry.imageOrigin = QPointF(
        (area.width() - geometry.displayedImage.width()) / 2, (area.height() - geometry.displayedImage.height()) / 2);
    geometry.canvasOrigin = QPointF(
        (area.width() - geometry.displayedCanvas.width()) / 2, (area.height() - geometry.displayedCanvas.height()) / 2);
    return geometry;
}

QPointF imagePointFromOverlay(QPointF overlayPosition, double fit)
{
    if (fit <= 0)
        return {};
    return QPointF(overlayPosition.x() / fit, overlayPosition.y() / fit);
}

QPointF labelFieldCentre(const PreviewGeometry &geometry, QPointF labelStart)
{
    const QPointF point = geometry.toView(labelStart);
    return QPointF(point.x() + labelFieldWidth / 2, point.y() - 20);
}

} // namespace velkin
