#include "support/screen_pixels.h"

#include <QSysInfo>

namespace velkin {

namespace {

// 0xff in the fourth byte of a pixel as it lies in memory.
constexpr quint32 opaqueByte = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 0xff000000u : 0x000000ffu;

// Fixed-length blocks, which the compiler turns into vector instructions at
// -O2; the rest one at a time.
constexpr size_t block = 16;

void setOpaque(quint32 *pixels, size_t count)
{
    size_t i = 0;
    for (; i + block <= count; i += block) {
        for (size_t j = 0; j < block; ++j)
            pixels[i + j] |= opaqueByte;
    }
    for (; i < count; ++i)
        pixels[i] |= opaqueByte;
}

bool allOpaque(const quint32 *pixels, size_t count)
{
    size_t i = 0;
    for (; i + block <= count; i += block) {
        quint32 all = opaqueByte;
        for (size_t j = 0; j < block; ++j)
            all &= pixels[i + j];
        if (all != opaqueByte)
            return false;
    }
    for (; i < count; ++i) {
        if ((pixels[i] & opaqueByte) != opaqueByte)
            return false;
    }
    return true;
}

} // namespace

void setFourthByteOpaque(uchar *bits, int width, int height, qsizetype bytesPerLine)
{
    if (!bits || width <= 0 || height <= 0)
        return;
    const auto rowPixels = static_cast<size_t>(width);
    if (bytesPerLine == static_cast<qsizetype>(rowPixels * 4)) {
        setOpaque(reinterpret_cast<quint32 *>(bits), rowPixels * static_cast<size_t>(height));
        return;
    }
    for (int y = 0; y < height; ++y)
        setOpaque(reinterpret_cast<quint32 *>(bits + y * bytesPerLine), rowPixels);
}

QImage wrapScreenPixels(
    uchar *bits, int width, int height, qsizetype bytesPerLine, QImageCleanupFunction cleanup, void *cleanupInfo)
{
    setFourthByteOpaque(bits, width, height, bytesPerLine);
    return QImage(bits, width, height, bytesPerLine, QImage::Format_RGB32, cleanup, cleanupInfo);
}

QImage opaqueScreenImage(QImage image)
{
    if (image.isNull())
        return image;
    const QPixelFormat pixels = image.pixelFormat();
    if (image.format() == QImage::Format_RGB32) {
        // Set in place below when this is the only reference.
    } else if (pixels.alphaUsage() == QPixelFormat::UsesAlpha
        && pixels.premultiplied() == QPixelFormat::Premultiplied) {
        // Premultiplied colours are what a screen shows of a translucent
        // window drawn on nothing (an X server without a compositing
        // manager): kept as they are, where a conversion would divide them
        // by the alpha.
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    } else {
        // A straight alpha is dropped, the colours stay.
        return image.convertToFormat(QImage::Format_RGB32);
    }
    uchar *bits = image.bits();
    setFourthByteOpaque(bits, image.width(), image.height(), image.bytesPerLine());
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QImage withOpaqueRgb32Bytes(QImage image)
{
    if (image.format() != QImage::Format_RGB32)
        return image;
    const auto rowPixels = static_cast<size_t>(image.width());
    for (int y = 0; y < image.height(); ++y) {
        if (!allOpaque(reinterpret_cast<const quint32 *>(image.constScanLine(y)), rowPixels))
            return opaqueScreenImage(std::move(image));
    }
    return image;
}

} // namespace velkin
