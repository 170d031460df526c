#pragma once

#include <QPointF>
#include <QSizeF>

namespace velkin {

// Where the finished image sits in the editor's preview, in the drawing
// area's points (origin top-left, y down).
struct PreviewGeometry
{
    // Display scale: the finished image shrunk to leave 24 points free on
    // every side of the area, never enlarged.
    double fit = 1;
    QSizeF displayedCanvas;
    QSizeF displayedImage;
    // Top-left corner of the displayed image.
    QPointF imageOrigin;
    // Top-left corner of the displayed canvas; the image lies in its middle.
    QPointF canvasOrigin;

    // Where an image point is shown.
    QPointF toView(QPointF imagePoint) const { return imageOrigin + imagePoint * fit; }
};

// The free margin kept on each side of the drawing area.
inline constexpr double previewMargin = 24;

PreviewGeometry previewGeometry(QSizeF area, QSizeF canvasSize, QSizeF imageSize);

// A position measured from the displayed image's top-left corner, in image
// points. Unclamped: the model decides what lies outside.
QPointF imagePointFromOverlay(QPointF overlayPosition, double fit);

// The label text field: fixed width and font whatever the fit, its left edge
// level with the label's point and its centre 20 points above it.
inline constexpr double labelFieldWidth = 180;
QPointF labelFieldCentre(const PreviewGeometry &geometry, QPointF labelStart);

} // namespace velkin
