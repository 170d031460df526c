#pragma once

#include <QRectF>
#include <QSizeF>

namespace velkin {

// The part of an image that fills `frame` when the image is scaled to cover it
// with its aspect ratio kept: the whole of one side, the middle of the other.
// Empty for an empty image or frame.
QRectF aspectFillSource(const QSizeF &image, const QSizeF &frame);

} // namespace velkin
