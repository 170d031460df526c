#include "library/png_encoder.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <vector>

namespace velkin {

namespace {

void appendToByteArray(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
}

void flushNothing(png_structp) { }

} // namespace

unsigned pngPixelsPerMetre(double scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    return static_cast<unsigned>(std::lround(72.0 * scale / 0.0254));
}

QByteArray encodePng(const QImage &input, double scale, PngOptions options)
{
    if (input.isNull())
        return {};

    // Only two layouts reach libpng: opaque 32-bit (filler byte stripped) and
    // straight-alpha 32-bit. Anything else is converted once here.
    const bool withAlpha = input.hasAlphaChannel();
    const QImage::Format wanted = withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage image = input.format() == wanted ? input : input.convertToFormat(wanted);
    if (image.isNull())
        return {};

    QByteArray out;
    out.reserve(image.width() * image.height() / 2);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }

    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.constScanLine(y));

    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }

    png_set_write_fn(png, &out, appendToByteArray, flushNothing);
    png_set_compression_level(png, qBound(0, options.compressionLevel, 9));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
        withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
        PNG_FILTER_TYPE_BASE);
    const unsigned ppm = pngPixelsPerMetre(scale);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);

    // QImage keeps 32-bit pixels as native-endian 0xAARRGGBB words.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!withAlpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    if (withAlpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif

    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace velkin
