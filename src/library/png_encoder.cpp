#include "library/png_encoder.h"

#include <QThread>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <thread>
#include <vector>

namespace velkin {

namespace {

void appendToByteArray(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
}

void flushNothing(png_structp) { }

bool everyPixelOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

// What the encoder is given: 32-bit native-endian 0xAARRGGBB rows, either
// opaque, straight alpha, or premultiplied (straightened before writing, with
// Qt's own conversion, so the file holds what QImage itself would make).
enum class Layout
{
    opaque,
    straight,
    premultiplied,
};

// Below this many pixels one thread encodes faster than several start.
constexpr qint64 bandedEncodingThreshold = 1 << 20;
constexpr int minimumRowsPerBand = 64;

// PNG bytes of one row of opaque or straight-alpha pixels, in file order.
void toFileRow(const QRgb *line, int width, bool withAlpha, uchar *out)
{
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = line[x];
        *out++ = uchar(qRed(pixel));
        *out++ = uchar(qGreen(pixel));
        *out++ = uchar(qBlue(pixel));
        if (withAlpha)
            *out++ = uchar(qAlpha(pixel));
    }
}

// One horizontal band of the image, up-filtered and deflated on its own. The
// bands of an image, concatenated in order, form one deflate stream: every
// band but the last ends on a byte boundary (sync flush) without a final block.
struct Band
{
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    QByteArray deflated;
    uLong adler = 1;
    qint64 rawSize = 0;
    bool ok = false;
};

void deflateBand(const QImage &image, Layout layout, int level, Band &band)
{
    const int width = image.width();
    const bool withAlpha = layout != Layout::opaque;
    const size_t rowBytes = size_t(width) * (withAlpha ? 4 : 3);
    std::vector<uchar> previous(rowBytes, 0);
    std::vector<uchar> current(rowBytes);
    std::vector<uchar> filtered(rowBytes + 1);
    filtered[0] = 2; // "up": each byte minus the byte above it

    // The band's rows, and the one above it that "up" refers to.
    const int top = std::max(0, band.firstRow - 1);
    QImage rows(image.constScanLine(top), width, band.endRow - top, image.bytesPerLine(), image.format());
    if (layout == Layout::premultiplied)
        rows = rows.convertToFormat(QImage::Format_ARGB32);
    if (rows.isNull())
        return;
    auto row = [&rows, top](int y) { return reinterpret_cast<const QRgb *>(rows.constScanLine(y - top)); };
    if (band.firstRow > 0)
        toFileRow(row(band.firstRow - 1), width, withAlpha, previous.data());

    z_stream stream {};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    band.deflated.resize(
        qsizetype(deflateBound(&stream, uLong(rowBytes + 1) * uLong(band.endRow - band.firstRow))) + 64);
    stream.next_out = reinterpret_cast<Bytef *>(band.deflated.data());
    stream.avail_out = uInt(band.deflated.size());

    bool ok = true;
    for (int y = band.firstRow; y < band.endRow && ok; ++y) {
        toFileRow(row(y), width, withAlpha, current.data());
        for (size_t i = 0; i < rowBytes; ++i)
            filtered[i + 1] = uchar(current[i] - previous[i]);
        std::swap(previous, current);
        band.adler = adler32(band.adler, filtered.data(), uInt(filtered.size()));
        stream.next_in = filtered.data();
        stream.avail_in = uInt(filtered.size());
        const bool lastRow = y + 1 == band.endRow;
        const int flush = !lastRow ? Z_NO_FLUSH : (band.last ? Z_FINISH : Z_SYNC_FLUSH);
        const int status = deflate(&stream, flush);
        ok = stream.avail_in == 0 && (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR);
        if (lastRow && band.last)
            ok = ok && status == Z_STREAM_END;
    }
    band.rawSize = qint64(rowBytes + 1) * (band.endRow - band.firstRow);
    band.deflated.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    band.ok = ok;
}

// The image data as one zlib stream, its bands deflated on several threads.
QByteArray deflateInBands(const QImage &image, Layout layout, int level)
{
    const int height = image.height();
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 4);
    const int bandCount = std::clamp(height / minimumRowsPerBand, 1, threads);
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    for (int i = 0; i < bandCount; ++i) {
        bands[size_t(i)].firstRow = int(qint64(height) * i / bandCount);
        bands[size_t(i)].endRow = int(qint64(height) * (i + 1) / bandCount);
        bands[size_t(i)].last = i + 1 == bandCount;
    }
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < bands.size(); ++i)
        helpers.emplace_back([&image, layout, level, &band = bands[i]] { deflateBand(image, layout, level, band); });
    deflateBand(image, layout, level, bands[0]);
    for (std::thread &helper : helpers)
        helper.join();

    // zlib header: deflate with a 32 KiB window, "fastest" level hint.
    QByteArray zlib("\x78\x01", 2);
    uLong adler = 1;
    for (const Band &band : bands) {
        if (!band.ok)
            return {};
        zlib.append(band.deflated);
        adler = adler32_combine(adler, band.adler, z_off_t(band.rawSize));
    }
    char trailer[4];
    qToBigEndian(quint32(adler), trailer);
    zlib.append(trailer, 4);
    return zlib;
}

} // namespace

unsigned pngPixelsPerMetre(double scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    return static_cast<unsigned>(std::lround(72.0 * scale / 0.0254));
}

namespace {

// The file around the pixels: libpng writes the header chunks, then either
// the rows it compresses itself or `zlibData`, compressed already.
QByteArray writePng(const QImage &image, Layout layout, double scale, PngOptions options, const QByteArray *zlibData)
{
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

    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }

    const bool withAlpha = layout != Layout::opaque;
    png_set_write_fn(png, &out, appendToByteArray, flushNothing);
    png_set_compression_level(png, qBound(0, options.compressionLevel, 9));
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
        options.rowFilters == PngOptions::RowFilters::up ? PNG_FILTER_UP : PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
        withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
        PNG_FILTER_TYPE_BASE);
    const unsigned ppm = pngPixelsPerMetre(scale);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);

    if (zlibData) {
        // libpng writes the header chunks; the image data is already
        // compressed, so it goes out as IDAT chunks of its own.
        constexpr qsizetype chunkSize = 1 << 20;
        for (qsizetype offset = 0; offset < zlibData->size(); offset += chunkSize) {
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"),
                reinterpret_cast<png_const_bytep>(zlibData->constData() + offset),
                size_t(std::min(chunkSize, zlibData->size() - offset)));
        }
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
        png_destroy_write_struct(&png, &info);
        return out;
    }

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

    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

QByteArray encodePng(const QImage &input, double scale, PngOptions options)
{
    if (input.isNull())
        return {};

    // Only 32-bit layouts reach libpng; anything else is converted once here.
    QImage image;
    Layout layout;
    if (!input.hasAlphaChannel()) {
        image = input.format() == QImage::Format_RGB32 ? input : input.convertToFormat(QImage::Format_RGB32);
        layout = Layout::opaque;
    } else {
        const QImage::Format format = input.format() == QImage::Format_ARGB32_Premultiplied
            ? QImage::Format_ARGB32_Premultiplied
            : QImage::Format_ARGB32;
        image = input.format() == format ? input : input.convertToFormat(format);
        if (everyPixelOpaque(image))
            layout = Layout::opaque;
        else
            layout = format == QImage::Format_ARGB32_Premultiplied ? Layout::premultiplied : Layout::straight;
    }
    if (image.isNull())
        return {};

    const bool banded = options.rowFilters == PngOptions::RowFilters::up
        && qint64(image.width()) * image.height() >= bandedEncodingThreshold && QThread::idealThreadCount() > 1;
    if (!banded) {
        if (layout == Layout::premultiplied) {
            image = image.convertToFormat(QImage::Format_ARGB32);
            layout = Layout::straight;
        }
        return image.isNull() ? QByteArray() : writePng(image, layout, scale, options, nullptr);
    }
    const QByteArray zlibData = deflateInBands(image, layout, qBound(0, options.compressionLevel, 9));
    if (zlibData.isEmpty())
        return {};
    return writePng(image, layout, scale, options, &zlibData);
}

} // namespace velkin
