/*
 * Checks encodePng by decoding its output with Qt's own PNG reader and comparing the pixels, the
 * presence of alpha and the resolution against the input. The cases cover several pixel formats,
 * compression levels, row filters and sizes large enough for banded encoding. Separate cases pin
 * how pngPixelsPerMetre rounds a few scales, and check that a null image gives an empty byte
 * array.
 */
#include "library/png_encoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

using velkin::PngOptions;

Q_DECLARE_METATYPE(PngOptions::RowFilters)

namespace {

// Smooth areas, a hard-edged block, noise in one corner and, unless opaque,
// a band of partly transparent pixels: enough to catch swapped channels,
// shifted rows and broken band seams.
QImage fixture(QSize size, QImage::Format format, bool translucent)
{
    // Built in straight ARGB32 and converted only at the end, so every case starts from the same
    // pixel values whatever its target format.
    QImage image(size, QImage::Format_ARGB32);
    // A fixed seed, so the noise corner holds the same pixels on every run.
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            int alpha = 255;
            // The translucent band lies strictly between a third and a half of the height: for a
            // height of 23 that is rows 8 to 10. Alpha there can reach 0.
            if (translucent && y > size.height() / 3 && y < size.height() / 2)
                alpha = (x * 7 + y) % 256;
            // Blue is a constant 200 in the top-left 40×40 block, which gives hard edges, and a
            // diagonal ramp elsewhere.
            QRgb pixel = qRgba((x * 3) % 256, (y * 5) % 256, (x < 40 && y < 40) ? 200 : (x + y) % 256, alpha);
            // The noise square covers the last 29 columns and rows, since x must exceed width −
            // 30.
            if (x > size.width() - 30 && y > size.height() - 30)
                pixel = qRgba(random.bounded(256), random.bounded(256), random.bounded(256), alpha);
            image.setPixel(x, y, pixel);
        }
    }
    // Converting to RGB32 or RGB888 drops alpha, which is why those rows use opaque fixtures.
    return image.convertToFormat(format);
}

// Straight alpha: what QImage itself makes of premultiplied pixels.
QImage straight(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestPngEncoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesToTheSamePixels_data()
    {
        // alphaInFile is whether the decoded PNG should carry an alpha channel. It is false
        // wherever the fixture is opaque, even when the input format has alpha.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<int>("level");
        QTest::addColumn<PngOptions::RowFilters>("filters");
        QTest::addColumn<bool>("alphaInFile");

        const auto up = PngOptions::RowFilters::up;
        const auto both = PngOptions::RowFilters::subOrUp;
        QTest::newRow("small opaque RGB32") << QSize(37, 23) << QImage::Format_RGB32 << false << 1 << up << false;
        QTest::newRow("small translucent premultiplied")
            << QSize(37, 23) << QImage::Format_ARGB32_Premultiplied << true << 1 << up << true;
        QTest::newRow("straight alpha, level 6") << QSize(64, 48) << QImage::Format_ARGB32 << true << 6 << both << true;
        QTest::newRow("opaque pixels in an alpha format")
            << QSize(64, 48) << QImage::Format_ARGB32_Premultiplied << false << 1 << up << false;
        QTest::newRow("24-bit input") << QSize(50, 30) << QImage::Format_RGB888 << false << 1 << both << false;
        // Large enough to be deflated in bands on several threads.
        QTest::newRow("large translucent, banded")
            << QSize(1601, 1003) << QImage::Format_ARGB32_Premultiplied << true << 1 << up << true;
        QTest::newRow("large opaque, banded") << QSize(1500, 997) << QImage::Format_RGB32 << false << 1 << up << false;
        // Level 0 still has to produce a PNG that decodes to the same pixels.
        QTest::newRow("large, level 0") << QSize(1400, 800) << QImage::Format_RGB32 << false << 0 << up << false;
    }

    void decodesToTheSamePixels()
    {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(bool, translucent);
        QFETCH(int, level);
        QFETCH(PngOptions::RowFilters, filters);
        QFETCH(bool, alphaInFile);

        const QImage image = fixture(size, format, translucent);
        // The 2 is expected to come back as 144 dots per inch, which is qRound(144 / 0.0254) =
        // 5669 pixels per metre, the same figure the resolution table gives for scale 2.
        QByteArray png = velkin::encodePng(image, 2, PngOptions {level, filters});
        QVERIFY(!png.isEmpty());
        QBuffer buffer(&png);
        QImageReader reader(&buffer, "PNG");
        const QImage decoded = reader.read();
        QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
        // An opaque image in an alpha format must still be written without an alpha channel.
        QCOMPARE(decoded.hasAlphaChannel(), alphaInFile);
        QCOMPARE(decoded.dotsPerMeterX(), qRound(144 / 0.0254));
        // Both sides are turned into straight alpha so that premultiplied input is compared in the
        // same representation the reader returns.
        QCOMPARE(straight(decoded), straight(image));
    }

    void resolutionFollowsTheScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<unsigned>("pixelsPerMetre");
        // Scale 1 means 72 dpi: 72 / 0.0254 ≈ 2834.6, which rounds to 2835. For 1.5, 108 / 0.0254
        // ≈ 4252.0.
        QTest::newRow("1") << 1.0 << 2835u;
        QTest::newRow("2") << 2.0 << 5669u;
        QTest::newRow("1.5") << 1.5 << 4252u;
        // A negative scale falls back to the scale-1 figure.
        QTest::newRow("nonsense") << -3.0 << 2835u;
    }

    void resolutionFollowsTheScale()
    {
        QFETCH(double, scale);
        QFETCH(unsigned, pixelsPerMetre);
        QCOMPARE(velkin::pngPixelsPerMetre(scale), pixelsPerMetre);
    }

    // A null image gives an empty result rather than a PNG of zero size.
    void nullImageGivesNothing() { QVERIFY(velkin::encodePng(QImage(), 1).isEmpty()); }
};

QTEST_MAIN(TestPngEncoder)
#include "test_png_encoder.moc"
