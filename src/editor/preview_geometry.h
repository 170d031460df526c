#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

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

// The same at a chosen zoom (1: a point of the snap on a point of the
// screen). Along an axis where the canvas and its margins fit the area it is
// centred; along the others the area shows the part `scroll` points in from
// the start (clamped to scrollRange).
PreviewGeometry zoomedPreviewGeometry(QSizeF area, QSizeF canvasSize, QSizeF imageSize, double zoom, QPointF scroll);
// How far the view can scroll at `zoom`: 0 along an axis that fits.
QSizeF scrollRange(QSizeF area, QSizeF canvasSize, double zoom);

// The zoom steps: the next step above and below `zoom`, within 10 % and 800 %
// (zooming out from a smaller fit keeps it).
double zoomedIn(double zoom);
double zoomedOut(double zoom);
// The scroll that keeps the canvas point under `anchor` (a position in the
// area) under it when the zoom changes from `geometry`'s to `zoom`.
QPointF scrollKeeping(const PreviewGeometry &geometry, QPointF anchor, double zoom);

// A position measured from the displayed image's top-left corner, in image
// points. Unclamped: the model decides what lies outside.
QPointF imagePointFromOverlay(QPointF overlayPosition, double fit);

// The label text field: fixed width and font whatever the fit, its left edge
// level with the label's point and its centre 20 points above it.
inline constexpr double labelFieldWidth = 180;
QPointF labelFieldCentre(const PreviewGeometry &geometry, QPointF labelStart);

} // namespace velkin
