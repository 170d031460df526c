/*
 * Checks prepareForRecognition and the helpers it is tested through: letterShapes,
 * typicalLetterHeight, holdsLetterPair and recognitionScale. prepareForRecognition turns a
 * captured screen image into an 8-bit grey page of dark ink on white. Most tests paint a small
 * image with QPainter and prepare it at capture size, so the probe points still address the same
 * pixels. They then read a few fixed points as ink (grey below 80) or page (above 200, or exactly
 * 255). Each _data table feeds the slot of the same name one row at a time.
 */
#include "recognition/ocr_image_preparation.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using namespace velkin;

// Lets a QTest data column hold a list of rectangles, as letterPairs_data needs.
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

// Spans x 40..199 and y 30..89; every probe below is placed relative to this rectangle and to the
// glyph drawn at x 70.
const QRect button(40, 30, 160, 60);
// The vertical bar covers x 70..71 and y 48..71, and the middle arm covers y 59..60, so this point
// is ink in every row.
const QPoint strokePixel(71, 60); // on the vertical bar of the glyph
const QPoint fillPixel(170, 40); // on the button, away from the glyph
const QPoint pagePixel(10, 10); // outside the button

// A page with a button and a letter-like glyph of 2-pixel strokes on it.
QImage buttonWithGlyph(QColor page, QColor fill, QColor ink)
{
    // 240 by 120 is the size the prepared page must keep when enlargement is capped at 1.
    QImage image(240, 120, QImage::Format_RGB32);
    image.fill(page);
    QPainter painter(&image);
    painter.fillRect(button, fill);
    // These four fills make an E-like glyph: a 2-by-24 bar at x 70 with arms at y 48, 59 and 70,
    // 12, 10 and 12 pixels long.
    painter.fillRect(70, 48, 2, 24, ink);
    painter.fillRect(70, 48, 12, 2, ink);
    painter.fillRect(70, 59, 10, 2, ink);
    painter.fillRect(70, 70, 12, 2, ink);
    return image;
}

// A maximumUpscale of 1 keeps the prepared page at the input size, so probe coordinates need no
// scaling.
OcrPreparation atCaptureSize()
{
    OcrPreparation options;
    options.maximumUpscale = 1;
    return options;
}

// Letters enlarged to 14 pixels, whatever the default is tuned to.
OcrPreparation aimingAt14()
{
    OcrPreparation options;
    // Only the target height is pinned; the 4-times cap and 40-megapixel limit seen in
    // enlargement_data come from the remaining defaults.
    options.letterHeight = 14;
    return options;
}

// Going through qGray lets the same probe read both the RGB32 inputs and the Grayscale8 outputs.
int grey(const QImage &image, QPoint point)
{
    return qGray(image.pixel(point));
}

} // namespace

class TestOcrImagePreparation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strokesBecomeDarkInkOnWhitePage_data()
    {
        // Rows cover ink both darker and lighter than its background, on plain pages and on
        // coloured fills; every row must come out as dark ink on white.
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("black on white") << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("light on a dark theme") << QColor(30, 30, 30) << QColor(30, 30, 30) << QColor(212, 212, 212);
        // From here on page and fill differ, so the button must turn white as well, not only the
        // page.
        QTest::newRow("white on a blue button") << QColor(250, 250, 250) << QColor(26, 115, 232) << QColor(Qt::white);
        QTest::newRow("dark on a yellow button") << QColor(250, 250, 250) << QColor(251, 188, 4) << QColor(32, 33, 36);
        QTest::newRow("white on a purple button") << QColor(250, 250, 250) << QColor(123, 31, 162) << QColor(Qt::white);
        QTest::newRow("grey on a highlighted dark row")
            << QColor(43, 43, 43) << QColor(0, 120, 212) << QColor(170, 170, 170);
        QTest::newRow("dark grey on light grey")
            << QColor(246, 246, 246) << QColor(222, 222, 222) << QColor(30, 30, 30);
    }

    void strokesBecomeDarkInkOnWhitePage()
    {
        QFETCH(QColor, page);
        QFETCH(QColor, fill);
        QFETCH(QColor, ink);
        const QImage prepared = prepareForRecognition(buttonWithGlyph(page, fill, ink), atCaptureSize()).image;
        // The output is grey even though every input is RGB32.
        QCOMPARE(prepared.format(), QImage::Format_Grayscale8);
        QCOMPARE(prepared.size(), QSize(240, 120));
        // The grey actually found is printed on failure, since the bound is a threshold rather
        // than an exact value.
        QVERIFY2(grey(prepared, strokePixel) < 80, qPrintable(QString::number(grey(prepared, strokePixel))));
        // Fill and page both become pure white even when their input colours differ.
        QCOMPARE(grey(prepared, fillPixel), 255);
        QCOMPARE(grey(prepared, pagePixel), 255);
        // The inside of the button along its edges is page too, not a frame.
        QCOMPARE(grey(prepared, QPoint(button.left() + 3, button.center().y())), 255);
        // These probes sit 3 pixels inside the left and top edges, where fill meets page, to catch
        // a fill boundary turned into an outline.
        QCOMPARE(grey(prepared, QPoint(button.center().x(), button.top() + 3)), 255);
    }

    // Grids and field borders go; the glyph inside them stays.
    void rulesAndFramesAreErased_data()
    {
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light") << QColor(Qt::white) << QColor(40, 40, 40);
        QTest::newRow("dark") << QColor(30, 30, 30) << QColor(200, 200, 200);
    }

    void rulesAndFramesAreErased()
    {
        QFETCH(QColor, page);
        QFETCH(QColor, ink);
        // Page and fill are the same colour, so only the 1-pixel frame drawn below marks the
        // button.
        QImage image = buttonWithGlyph(page, page, ink);
        QPainter painter(&image);
        painter.setPen(QPen(ink, 1));
        painter.drawRect(button); // a field's frame, well clear of the glyph
        // The horizontal rule at y 105 and the vertical one at x 220 each cross the whole image,
        // meeting at (220,105).
        painter.drawLine(0, 105, 239, 105); // a table rule
        painter.drawLine(220, 0, 220, 119);
        painter.end();

        const QImage prepared = prepareForRecognition(image, atCaptureSize()).image;
        QVERIFY2(grey(prepared, strokePixel) < 80, qPrintable(QString::number(grey(prepared, strokePixel))));
        // The probes lie on the frame's left and top sides, on each rule, and on the crossing of
        // the two rules.
        for (const QPoint &onRule : {QPoint(button.left(), 60), QPoint(120, button.top()), QPoint(120, 105),
                 QPoint(220, 20), QPoint(220, 105)}) {
            QVERIFY2(grey(prepared, onRule) > 200,
                qPrintable(QStringLiteral("%1,%2: %3").arg(onRule.x()).arg(onRule.y()).arg(grey(prepared, onRule))));
        }

        // Without erasing, the frame is ink like any stroke.
        OcrPreparation keepRules = atCaptureSize();
        // A ruleLength of 0 turns erasing off, so the table rule at (120,105) must then survive as
        // ink.
        keepRules.ruleLength = 0;
        QVERIFY(grey(prepareForRecognition(image, keepRules).image, QPoint(120, 105)) < 80);
    }

    void imagesWithoutStrokesBecomeBlank_data()
    {
        // The three images have no strokes at all: one flat colour, a smooth diagonal ramp and
        // random grey noise.
        QTest::addColumn<QImage>("image");
        QImage solid(200, 100, QImage::Format_RGB32);
        solid.fill(QColor(31, 168, 154));
        QTest::newRow("one colour") << solid;

        QImage gradient(300, 200, QImage::Format_RGB32);
        QPainter painter(&gradient);
        QLinearGradient ramp(0, 0, 300, 200);
        ramp.setColorAt(0, QColor(255, 94, 98));
        ramp.setColorAt(1, QColor(70, 130, 220));
        painter.fillRect(gradient.rect(), ramp);
        painter.end();
        QTest::newRow("gradient") << gradient;

        // Nothing flat to stand out from: grain, like a photograph's.
        QImage grain(120, 80, QImage::Format_RGB32);
        // The fixed seed 3 makes the grain identical on every run, so a failure can be reproduced.
        QRandomGenerator random(3);
        for (int y = 0; y < grain.height(); ++y) {
            for (int x = 0; x < grain.width(); ++x) {
                const int g = random.bounded(256);
                grain.setPixel(x, y, qRgb(g, g, g));
            }
        }
        QTest::newRow("grain") << grain;
    }

    void imagesWithoutStrokesBecomeBlank()
    {
        QFETCH(QImage, image);
        const RecognitionPage page = prepareForRecognition(image, atCaptureSize());
        // Besides coming out blank, such a page must be flagged as unlikely to hold text.
        QVERIFY(!page.mayHoldText);
        const QImage &prepared = page.image;
        QCOMPARE(prepared.size(), image.size());
        for (int y = 0; y < prepared.height(); ++y) {
            for (int x = 0; x < prepared.width(); ++x) {
                // Anything darker than 200 counts as ink here, so faint leftovers fail the test
                // too.
                if (grey(prepared, {x, y}) < 200)
                    QFAIL(qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
            }
        }
    }

    // Light grey grid lines, fainter still where they border a shaded header,
    // are rules like dark ones.
    void faintGridLinesAreErased()
    {
        QImage image(300, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // A light header fills rows 0..23, so the line at y 24 borders it and shows fainter
        // against it than the lines below.
        painter.fillRect(0, 0, 300, 24, QColor(241, 243, 244));
        painter.setPen(QPen(QColor(218, 220, 224), 1));
        for (int y : {24, 48, 72, 96})
            painter.drawLine(0, y, 299, y);
        painter.drawLine(150, 0, 150, 119);
        // The stroke covers x 40..41 and y 55..66, inside the cell between the rules at 48 and 72.
        painter.fillRect(40, 55, 2, 12, QColor(32, 33, 36)); // a stroke inside a cell
        painter.end();
        const QImage prepared = prepareForRecognition(image, atCaptureSize()).image;
        QVERIFY(grey(prepared, QPoint(40, 60)) < 80);
        // (100,24) is on the header's border, (150,10) is where the vertical line crosses the
        // header, and the other two probes lie on plain white.
        for (const QPoint &onRule : {QPoint(100, 24), QPoint(100, 48), QPoint(150, 10), QPoint(150, 60)})
            QVERIFY2(grey(prepared, onRule) > 200, qPrintable(QString::number(grey(prepared, onRule))));
    }

    // The smoothed edge where two fills meet is no stroke; a stroke on one
    // fill right by the edge still is.
    void edgesBetweenFillsAreNoInk()
    {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(QColor(236, 238, 242));
        QPainter painter(&image);
        // Antialiasing with half-pixel offsets and fractional radii leaves blended pixels along
        // both shapes' edges, the case under test.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(26, 115, 232));
        painter.drawRoundedRect(QRectF(20.5, 20.5, 120, 40), 12, 12);
        painter.setBrush(QColor(40, 110, 50));
        painter.drawEllipse(QPointF(180, 110), 40.3, 30.7);
        // The stroke covers x 30..31 and y 80..93 on the page, below the rounded rectangle.
        painter.fillRect(30, 80, 2, 14, QColor(20, 20, 20)); // a stroke on the page
        painter.end();
        const RecognitionPage page = prepareForRecognition(image, atCaptureSize());
        QVERIFY(grey(page.image, QPoint(31, 86)) < 80);
        for (int y = 0; y < page.image.height(); ++y) {
            // Scanning starts at x 40, right of the stroke; every pixel from there, including both
            // shapes' blended edges, must be page.
            for (int x = 40; x < page.image.width(); ++x) {
                if (grey(page.image, {x, y}) < 200)
                    QFAIL(qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
            }
        }
    }

    // A page holds text only where letter-sized shapes stand side by side
    // as letters of a word do.
    void letterPairs_data()
    {
        QTest::addColumn<QList<QRect>>("shapes");
        QTest::addColumn<bool>("pair");
        // Two 6-by-9 shapes on the same row with a 1-pixel gap.
        QTest::newRow("two letters of a word") << QList<QRect> {{10, 10, 6, 9}, {17, 10, 6, 9}} << true;
        QTest::newRow("x-height letter beside a capital") << QList<QRect> {{10, 10, 7, 9}, {18, 13, 5, 6}} << true;
        // The gap is 19 - 12 = 7 pixels against a height of 20, which is 0.35 of the letter
        // height.
        QTest::newRow("narrow monospaced letters, 0.35 apart")
            << QList<QRect> {{10, 10, 2, 20}, {19, 10, 2, 20}} << true;
        // The matching pair at y 100 is listed right shape first and mixed with two icon-sized
        // squares.
        QTest::newRow("found among others, in any order")
            << QList<QRect> {{300, 10, 24, 24}, {17, 100, 6, 9}, {0, 0, 24, 24}, {10, 100, 6, 9}} << true;
        // The gaps are 12 pixels beside 24-pixel icons, half their size, which is too far apart
        // for letters.
        QTest::newRow("a toolbar of icons, half their size apart")
            << QList<QRect> {{10, 10, 24, 24}, {46, 10, 24, 24}, {82, 12, 22, 22}} << false;
        // The first shape spans y 10..18 and the second starts at y 30, so they share no row.
        QTest::newRow("close but on different rows") << QList<QRect> {{10, 10, 6, 9}, {17, 30, 6, 9}} << false;
        // Heights of 40 and 9 are too far apart, even though the shapes are only 1 pixel apart.
        QTest::newRow("close but of very different heights")
            << QList<QRect> {{10, 10, 20, 40}, {31, 40, 6, 9}} << false;
        QTest::newRow("one shape") << QList<QRect> {{10, 10, 6, 9}} << false;
        QTest::newRow("none") << QList<QRect> {} << false;
    }

    void letterPairs()
    {
        QFETCH(QList<QRect>, shapes);
        QFETCH(bool, pair);
        QCOMPARE(holdsLetterPair(shapes), pair);
    }

    void letterShapesAndTheirHeight()
    {
        // Black shapes on white stand for an already prepared page.
        QImage ink(200, 60, QImage::Format_Grayscale8);
        ink.fill(255);
        QPainter painter(&ink);
        for (int x : {10, 20, 30})
            painter.fillRect(x, 20, 6, 10, Qt::black); // letters 10 high
        painter.fillRect(40, 14, 6, 16, Qt::black); // a capital 16 high
        painter.fillRect(50, 28, 2, 2, Qt::black); // a full stop: a speck
        painter.fillRect(60, 40, 120, 2, Qt::black); // an underline: too long
        painter.end();
        const QList<QRect> shapes = letterShapes(ink);
        // Four shapes are kept: the three 10-high letters and the 16-high capital, but not the
        // 2-by-2 speck or the 120-wide underline.
        QCOMPARE(shapes.size(), 4);
        // Three of the four kept shapes are 10 high, so 10 is typical rather than an average
        // pulled up by the capital.
        QCOMPARE(typicalLetterHeight(shapes), 10);
        QCOMPARE(typicalLetterHeight({}), 0);
    }

    // Pages are enlarged until their typical letter reaches the height the
    // recogniser reads best, within the limits.
    void enlargement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("letterHeight");
        QTest::addColumn<double>("factor");
        // 7-pixel letters reach the target of 14 at a factor of 2.
        QTest::newRow("small scale-1 text") << QSize(420, 170) << 7 << 2.0;
        QTest::newRow("scale-2 text: as it is") << QSize(840, 340) << 14 << 1.0;
        QTest::newRow("large text is not shrunk") << QSize(840, 340) << 40 << 1.0;
        // Letters of height 2 would need a factor of 7, so the factor is capped at 4.
        QTest::newRow("tiny text: at most 4 times") << QSize(400, 100) << 2 << 4.0;
        QTest::newRow("unknown height: at most 4 times") << QSize(400, 100) << 0 << 4.0;
        QTest::newRow("a 4K screen of scale-1 text: twice") << QSize(3840, 2160) << 7 << 2.0;
        // 3840 by 2160 is about 8.29 megapixels, and 5-pixel letters would need 2.8 times. The
        // limit gives sqrt(40 / 8.29), about 2.20.
        QTest::newRow("a 4K screen of tiny text stays within 40 megapixels")
            << QSize(3840, 2160) << 5 << std::sqrt(40 / (3840 * 2160 / 1e6));
        // About 33.2 megapixels leaves room only for sqrt(40 / 33.2), about 1.10.
        QTest::newRow("an 8K screen: barely") << QSize(7680, 4320) << 5 << std::sqrt(40 / (7680 * 4320 / 1e6));
        // At about 74.6 megapixels the image is already over the limit and is left as it is, not
        // shrunk.
        QTest::newRow("a 12K screen: as it is") << QSize(11520, 6480) << 5 << 1.0;
    }

    void enlargement()
    {
        QFETCH(QSize, size);
        QFETCH(int, letterHeight);
        QFETCH(double, factor);
        // QCOMPARE on doubles compares fuzzily, so the square-root factors need not match to the
        // last bit.
        QCOMPARE(recognitionScale(size, letterHeight, aimingAt14()), factor);
    }

    void pageIsEnlargedByItsLetters()
    {
        QImage image(200, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Three 5-by-7 letters with 2-pixel gaps give a typical height of 7, so a target of 14
        // doubles the page to 400 by 120.
        for (int x : {10, 17, 24})
            painter.fillRect(x, 20, 5, 7, Qt::black);
        painter.end();
        const RecognitionPage page = prepareForRecognition(image, aimingAt14());
        QCOMPARE(page.scale, 2.0);
        QCOMPARE(page.image.size(), QSize(400, 120));
        QVERIFY(page.mayHoldText);
    }

    // A null image with the default options yields a null page image.
    void nullImageGivesNullPage() { QVERIFY(prepareForRecognition(QImage()).image.isNull()); }
};

QTEST_MAIN(TestOcrImagePreparation)
#include "test_ocr_image_preparation.moc"
