#pragma once

#include <QByteArray>
#include <QImage>

namespace velkin {

struct PngOptions
{
    // zlib level 0-9. Low levels with row filtering keep screenshots small
    // enough while encoding several times faster than the default level.
    int compressionLevel = 1;
};

// Encodes with libpng, recording 72 x scale pixels per inch (so a viewer shows
// the image at its point size). Returns an empty array when encoding fails.
// Safe to call from any thread.
QByteArray encodePng(const QImage &image, double scale, PngOptions options = {});

// Pixels per metre recorded for a given scale (72 dpi at scale 1).
unsigned pngPixelsPerMetre(double scale);

} // namespace velkin
