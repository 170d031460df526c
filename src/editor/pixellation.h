#pragma once

#include <QImage>

#include <optional>

namespace velkin {

// Side of a redaction block in pixels: an eightieth of the
// image's pixel width (fraction dropped), never less than 10.
int pixellationBlockSize(int pixelWidth);

// The image in square blocks of `blockSize` pixels anchored at its top-left
// corner, each block one colour: the average of its pixels. Same pixel size
// as the input, device pixel ratio 1. None for a null image or a block size
// below 1.
std::optional<QImage> pixellate(const QImage &image, int blockSize);

} // namespace velkin
