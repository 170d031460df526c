/*
 * Works out where the canvas, and the image inside it, are drawn in the preview, either fitted to
 * the area or at a chosen zoom with scrolling. zoomedPreviewGeometry uses scrollRange to decide,
 * axis by axis, whether to centre or to scroll. scrollKeeping takes a geometry and a new zoom and
 * gives back the scroll that zoomedPreviewGeometry needs to keep a point still. zoomedIn and
 * zoomedOut step through a fixed table of zooms.
 */
#include "editor/preview_geometry.h"

#include <algorithm>

namespace velkin {

PreviewGeometry previewGeometry(QSizeF area, QSizeF canvasSize, QSizeF imageSize)
{
    PreviewGeometry geometry;
    // The fit is the smallest of the two axis scales and 1. A canvas side of zero counts as 1
    // point, so there is no division by zero. For an area of 848 by 600 and a canvas of 1600 by
    // 1000: 800/1600 = 0.5 and 552/1000 = 0.552, so fit is 0.5.
    geometry.fit = std::min({(area.width() - 2 * previewMargin) / std::max(canvasSize.width(), 1.0),
        (area.height() - 2 * previewMargin) / std::max(canvasSize.height(), 1.0), 1.0});
    // A window squeezed below the margins would give a negative scale.
    geometry.fit = std::max(geometry.fit, 0.0);
    geometry.displayedCanvas = canvasSize * geometry.fit;
    geometry.displayedImage = imageSize * geometry.fit;
    // Image and canvas are each centred in the whole area, which puts the image in the canvas's
    // middle.
    geometry.imageOrigin = QPointF(
        (area.width() - geometry.displayedImage.width()) / 2, (area.height() - geometry.displayedImage.height()) / 2);
    geometry.canvasOrigin = QPointF(
        (area.width() - geometry.displayedCanvas.width()) / 2, (area.height() - geometry.displayedCanvas.height()) / 2);
    return geometry;
}

PreviewGeometry zoomedPreviewGeometry(QSizeF area, QSizeF canvasSize, QSizeF imageSize, double zoom, QPointF scroll)
{
    PreviewGeometry geometry;
    geometry.fit = std::max(zoom, 0.0);
    geometry.displayedCanvas = canvasSize * geometry.fit;
    geometry.displayedImage = imageSize * geometry.fit;
    // A range of 0 along an axis means the zoomed canvas and its margins fit there.
    const QSizeF range = scrollRange(area, canvasSize, zoom);
    const auto origin = [](double area, double shown, double range, double scroll) {
        if (range <= 0)
            return (area - shown) / 2;
        // When scrolling, the canvas starts one margin in and moves left or up by the clamped
        // scroll; a scroll of 100 puts it at 24 - 100 = -76.
        return previewMargin - std::clamp(scroll, 0.0, range);
    };
    geometry.canvasOrigin = QPointF(origin(area.width(), geometry.displayedCanvas.width(), range.width(), scroll.x()),
        origin(area.height(), geometry.displayedCanvas.height(), range.height(), scroll.y()));
    // The image is offset inside the canvas by half the difference in their sizes.
    geometry.imageOrigin = geometry.canvasOrigin
        + QPointF(geometry.displayedCanvas.width() - geometry.displayedImage.width(),
              geometry.displayedCanvas.height() - geometry.displayedImage.height())
            / 2;
    return geometry;
}

QSizeF scrollRange(QSizeF area, QSizeF canvasSize, double zoom)
{
    return QSizeF(std::max(0.0, canvasSize.width() * zoom + 2 * previewMargin - area.width()),
        std::max(0.0, canvasSize.height() * zoom + 2 * previewMargin - area.height()));
}

namespace {

constexpr double zoomSteps[] = {0.1, 0.125, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 1, 1.5, 2, 3, 4, 6, 8};

} // namespace

double zoomedIn(double zoom)
{
    for (double step : zoomSteps) {
        // The 0.1 % tolerance skips a step the zoom already equals within rounding. A zoom of 1/3
        // computed slightly low therefore still goes on to 0.5.
        if (step > zoom * 1.001)
            return step;
    }
    // From 8 or above, the result is 8.
    return std::end(zoomSteps)[-1];
}

double zoomedOut(double zoom)
{
    for (auto it = std::rbegin(zoomSteps); it != std::rend(zoomSteps); ++it) {
        if (*it < zoom * 0.999)
            return *it;
    }
    // A fit below the smallest step is as far out as it goes.
    return std::min(zoom, zoomSteps[0]);
}

QPointF scrollKeeping(const PreviewGeometry &geometry, QPointF anchor, double zoom)
{
    if (geometry.fit <= 0)
        return {};
    const QPointF canvasPoint = (anchor - geometry.canvasOrigin) / geometry.fit;
    // canvasOrigin = margin - scroll, and the point stays under the anchor.
    const QPointF origin = anchor - canvasPoint * zoom;
    // For example, with fit 0.5, canvas origin (24,24) and anchor (124,124), the canvas point is
    // (200,200). At zoom 1 the origin must be (-76,-76), so the scroll is (100,100).
    return QPointF(previewMargin, previewMargin) - origin;
}

QPointF imagePointFromOverlay(QPointF overlayPosition, double fit)
{
    // A zero or negative fit maps every position to the image origin rather than dividing by zero.
    if (fit <= 0)
        return {};
    return QPointF(overlayPosition.x() / fit, overlayPosition.y() / fit);
}

QPointF labelFieldCentre(const PreviewGeometry &geometry, QPointF labelStart)
{
    const QPointF point = geometry.toView(labelStart);
    // Only the label's point follows the fit; the half width and the 20-point rise are in view
    // points.
    return QPointF(point.x() + labelFieldWidth / 2, point.y() - 20);
}

} // namespace velkin
