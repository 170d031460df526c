#pragma once

#include <QImage>

namespace velkin {

// A screen shows no transparency. Whatever the fourth byte of a captured
// 32-bit pixel holds (padding at depth 24: 0 on some X servers, anything on
// others; the alpha of a window with a translucent visual, which a screen
// without a compositing manager does not show), the pixel on the screen was
// opaque. Qt's RGB32 promises 0xff in that byte and its painters rely on it:
// drawn onto a surface with alpha, the byte is copied as the alpha. Every
// capture therefore has it set where its pixels come in.

// Sets the fourth byte of every 32-bit pixel (0xXXRRGGBB words in memory) to
// 0xff, leaving the colour as stored. `bytesPerLine` may hold padding.
void setFourthByteOpaque(uchar *bits, int width, int height, qsizetype bytesPerLine);

// The 32-bit pixels of a screen as an opaque RGB32 image over `bits`, without
// a copy; `cleanup(cleanupInfo)` runs when the last copy of the image lets go.
QImage wrapScreenPixels(
    uchar *bits, int width, int height, qsizetype bytesPerLine, QImageCleanupFunction cleanup, void *cleanupInfo);

// The picture a screen showed, as another program handed it over (a file, a
// portal): an opaque RGB32 image with each colour as stored, whatever alpha
// the image carries.
QImage opaqueScreenImage(QImage image);

// `image` with the promise of its format kept: an RGB32 image gets 0xff in
// every fourth byte (copied only when one is not); other formats, whose alpha
// means what it says, are returned as they are.
QImage withOpaqueRgb32Bytes(QImage image);

} // namespace velkin
