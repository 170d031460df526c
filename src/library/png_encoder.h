#pragma once

#include <QByteArray>
#include <QImage>

namespace velkin {

struct PngOptions
{
    // zlib level 0-9. Low levels with row filtering keep screenshots small
    // enough while encoding several times faster than the default level.
    int compressionLevel = 1;

    // The row filters libpng may pick from for each row. Trying both
    // compresses a little better; "up" alone is markedly faster and suits
    // screenshots, whose rows mostly repeat the row above.
    enum class RowFilters
    {
        subOrUp,
        up,
    };
    RowFilters rowFilters = RowFilters::subOrUp;
};

// Encodes with libpng, recording 72 x scale pixels per inch (so a viewer shows
// the image at its point size). Premultiplied input is written with straight
// alpha row by row; an image whose pixels are all opaque is written without
// an alpha channel. Either way the file decodes to the same pixels. Returns an
// empty array when encoding fails. Safe to call from any thread.
QByteArray encodePng(const QImage &image, double scale, PngOptions options = {});

// Pixels per metre recorded for a given scale (72 dpi at scale 1).
unsigned pngPixelsPerMetre(double scale);

} // namespace velkin
