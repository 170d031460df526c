#include "support/screen_pixels.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace velkin;

namespace {

// The colour of pixel (x, y) of the test pictures: every channel varies.
QRgb colourAt(int x, int y)
{
    return qRgb((x * 37 + y) % 256, (y * 53 + x * 3) % 256, ((x + y) * 11) % 256);
}

// Bytes as an X server hands them over: 0xXXRRGGBB words, the fourth byte
// as `fourth` gives it, each row followed by `padding` bytes of 0xab.
std::vector<uchar> serverBytes(int width, int height, int padding, const std::function<quint32(int, int)> &fourth)
{
    const qsizetype bytesPerLine = width * 4 + padding;
    std::vector<uchar> bytes(size_t(bytesPerLine * height), 0xab);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(bytes.data() + y * bytesPerLine);
        for (int x = 0; x < width; ++x)
            line[x] = (colourAt(x, y) & 0x00ffffffu) | (fourth(x, y) << 24);
    }
    return bytes;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestScreenPixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whatever the fourth byte of a captured pixel holds, the image made of
    // it is opaque RGB32 with the colours as the server gave them; bytes
    // past a row's pixels stay as they were.
    void capturedPixelsBecomeOpaqueWithTheirColours_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("fourth");
        // -1: a different random byte in every pixel.
        QTest::newRow("depth 24, fourth byte 0") << 64 << 0 << 0;
        QTest::newRow("depth 24, fourth byte random") << 64 << 0 << -1;
        QTest::newRow("depth 24, already 255") << 64 << 0 << 255;
        QTest::newRow("translucent window, alpha 128") << 64 << 0 << 128;
        QTest::newRow("odd width, fourth byte random") << 37 << 0 << -1;
        QTest::newRow("rows with padding, fourth byte 0") << 37 << 12 << 0;
    }

    void capturedPixelsBecomeOpaqueWithTheirColours()
    {
        QFETCH(int, width);
        QFETCH(int, padding);
        QFETCH(int, fourth);
        const int height = 23;
        QRandomGenerator random(5);
        std::vector<uchar> bytes = serverBytes(
            width, height, padding, [&](int, int) { return fourth < 0 ? random.bounded(256u) : quint32(fourth); });
        const qsizetype bytesPerLine = width * 4 + padding;
        const QImage image = wrapScreenPixels(bytes.data(), width, height, bytesPerLine, nullptr, nullptr);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.constBits(), bytes.data()); // no copy
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (line[x] != (colourAt(x, y) | 0xff000000u))
                    QFAIL(
                        qPrintable(QStringLiteral("%1 at %2,%3").arg(line[x], 8, 16, QLatin1Char('0')).arg(x).arg(y)));
            }
            for (int i = 0; i < padding; ++i)
                QCOMPARE(bytes[size_t(y * bytesPerLine + width * 4 + i)], uchar(0xab));
        }
    }

    // A picture of a screen handed over by another program (the desktop
    // portal's file): opaque RGB32, each colour as stored, whatever alpha
    // the file carries.
    void screenPicturesFromFilesAreOpaqueWithTheirColours_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QImage>("expected");
        QImage colours(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < colours.height(); ++y)
            for (int x = 0; x < colours.width(); ++x)
                colours.setPixel(x, y, colourAt(x, y));
        const auto withAlpha = [&colours](int alpha) {
            QImage image = colours.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    line[x] = (line[x] & 0x00ffffffu) | (quint32(alpha) << 24);
            }
            return image;
        };
        const auto png = [](const QImage &image) { return QImage::fromData(encoded(image, "PNG"), "PNG"); };
        QTest::newRow("RGB PNG") << png(colours) << colours;
        QTest::newRow("RGBA PNG, alpha 255") << png(withAlpha(255)) << colours;
        QTest::newRow("RGBA PNG, alpha 0") << png(withAlpha(0)) << colours;
        QTest::newRow("RGBA PNG, alpha 1") << png(withAlpha(1)) << colours;
        QTest::newRow("16-bit RGBA, alpha 0") << withAlpha(0).convertToFormat(QImage::Format_RGBA64) << colours;
        QTest::newRow("RGBA8888, alpha 0") << withAlpha(0).convertToFormat(QImage::Format_RGBA8888) << colours;
        QTest::newRow("RGB888") << colours.convertToFormat(QImage::Format_RGB888) << colours;
        QImage grey = colours.convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("grey PNG") << png(grey) << grey.convertToFormat(QImage::Format_RGB32);
        // Premultiplied colours are what the screen showed: kept, not divided.
        QImage premultiplied(2, 1, QImage::Format_ARGB32_Premultiplied);
        reinterpret_cast<QRgb *>(premultiplied.scanLine(0))[0] = 0x80402010u;
        reinterpret_cast<QRgb *>(premultiplied.scanLine(0))[1] = 0x00000000u;
        QImage shown(2, 1, QImage::Format_RGB32);
        shown.setPixel(0, 0, qRgb(0x40, 0x20, 0x10));
        shown.setPixel(1, 0, qRgb(0, 0, 0));
        QTest::newRow("premultiplied, alpha 128") << premultiplied << shown;
        // An RGB32 image whose fourth bytes are not 255.
        QImage junk = colours.copy();
        reinterpret_cast<quint32 *>(junk.scanLine(3))[5] &= 0x00ffffffu;
        QTest::newRow("RGB32, one fourth byte 0") << junk << colours;
    }

    void screenPicturesFromFilesAreOpaqueWithTheirColours()
    {
        QFETCH(QImage, image);
        QFETCH(QImage, expected);
        const QImage opaque = opaqueScreenImage(image);
        QCOMPARE(opaque.format(), QImage::Format_RGB32);
        QCOMPARE(opaque.size(), expected.size());
        for (int y = 0; y < opaque.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(opaque.constScanLine(y));
            const auto *want = reinterpret_cast<const quint32 *>(expected.constScanLine(y));
            for (int x = 0; x < opaque.width(); ++x) {
                if (line[x] != (want[x] | 0xff000000u))
                    QFAIL(qPrintable(QStringLiteral("%1 for %2 at %3,%4")
                                         .arg(line[x], 8, 16, QLatin1Char('0'))
                                         .arg(want[x], 8, 16, QLatin1Char('0'))
                                         .arg(x)
                                         .arg(y)));
            }
        }
    }

    // The editor's guard: an RGB32 image whose fourth bytes are all 255 is
    // kept as it is (no copy); one with another byte anywhere is mended; an
    // image whose alpha means what it says is left alone.
    void rgb32PromiseIsKept()
    {
        QImage good(50, 20, QImage::Format_RGB32);
        good.fill(qRgb(10, 20, 30));
        const QImage kept = withOpaqueRgb32Bytes(good);
        QCOMPARE(kept.constBits(), good.constBits());

        QImage bad = good.copy();
        reinterpret_cast<quint32 *>(bad.scanLine(19))[49] = 0x000a141eu;
        const QImage mended = withOpaqueRgb32Bytes(bad);
        QCOMPARE(reinterpret_cast<const quint32 *>(mended.constScanLine(19))[49], 0xff0a141eu);

        QImage translucent(4, 4, QImage::Format_ARGB32);
        translucent.fill(QColor(10, 20, 30, 40));
        QCOMPARE(withOpaqueRgb32Bytes(translucent).pixelColor(1, 1), QColor(10, 20, 30, 40));
    }
};

QTEST_GUILESS_MAIN(TestScreenPixels)
#include "test_screen_pixels.moc"
