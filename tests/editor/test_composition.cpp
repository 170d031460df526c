/*
 * Renders EditorModel states through BeautifiedSnapPainter and checks sizes and sampled pixels of
 * the result. It also calls fillBackground, the arrow-head geometry, label boxes and the
 * checkerboard directly. Each slot builds its own model from editor_fixtures helpers, changes
 * settings or commits marks, then renders, usually at the snap's own scale so there is one output
 * pixel per snap pixel. The helpers in the anonymous namespace compare colours within a tolerance,
 * format them for failure messages, and map a point coordinate to a pixel through the image's
 * device pixel ratio. Each _data slot fills QTest rows that the slot of the same name reads with
 * QFETCH.
 */
#include "appearance/palette.h"
#include "editor/annotation_painter.h"
#include "editor/beautified_snap_painter.h"
#include "editor/checkerboard.h"
#include "editor/editor_model.h"
#include "editor_fixtures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>

#include <cmath>

using namespace velkin;

namespace {

// Every channel, alpha included, must be within tolerance of the expected one. The default of 2
// absorbs rounding in blends and gradients; a tolerance of 0 asks for an exact match.
bool near(QColor actual, QColor expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

// Formats a colour as "(r, g, b, a)" so failure messages show both sides.
QString describe(QColor colour)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// Colour of the pixel under the point (x, y) of an image whose pixel ratio
// is its scale; straight (not premultiplied) alpha.
QColor at(const QImage &image, double x, double y)
{
    const double scale = image.devicePixelRatio();
    // Points are scaled, then floored. At ratio 2 the point (148, 98) reads pixel (296, 196), and
    // 20.5 reads pixel 41, the pixel that covers it.
    return image.pixelColor(int(std::floor(x * scale)), int(std::floor(y * scale)));
}

// A macro rather than a function, so that a failing QVERIFY2 returns from the calling test slot;
// the message prints the actual and the expected colour.
#define COMPARE_COLOUR(actual, expected)                                                                               \
    QVERIFY2(near(actual, expected), qPrintable(describe(actual) + QStringLiteral(" != ") + describe(expected)))

// A snap with a fine pattern, so that blocks differ from pixels.
Snap patternSnap(int width, int height, double scale)
{
    // Opaque pixels whose channels step by 37, 53 and 11 per pixel, modulo 256, so neighbouring
    // pixels differ and a block of one colour cannot pass for the image.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
    // The rest of the snap comes from solidSnap; only its image is replaced.
    Snap snap = solidSnap(width, height, scale);
    snap.image = image;
    return snap;
}

// Renders at the snap's scale, giving one pixel per snap pixel. hidden is the id of an annotation
// the painter is asked to leave out.
QImage render(EditorModel &model, std::optional<QUuid> hidden = std::nullopt)
{
    BeautifiedSnapPainter view(model, hidden);
    return view.render(model.snap().scale);
}

const QColor transparent(0, 0, 0, 0);

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows for the slot of the same
// name.
class TestComposition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The editor keeps everything under the draft and paints the draft over
    // it while a drag moves: the two parts together must be the whole.
    void partsPaintedInTurnAreTheWhole_data()
    {
        QTest::addColumn<velkin::AnnotationTool>("tool");
        QTest::addColumn<double>("cornerRadius");
        QTest::addColumn<velkin::BackgroundPreset>("background");
        QTest::newRow("rectangle, rounded")
            << velkin::AnnotationTool::rectangle << 12.0 << velkin::BackgroundPreset::velkin;
        QTest::newRow("arrow past the corner")
            << velkin::AnnotationTool::arrow << 30.0 << velkin::BackgroundPreset::white;
        QTest::newRow("highlight, square corners")
            << velkin::AnnotationTool::highlight << 0.0 << velkin::BackgroundPreset::transparent;
        QTest::newRow("redaction") << velkin::AnnotationTool::redact << 12.0 << velkin::BackgroundPreset::dawn;
    }

    // The first drag commits a rectangle, so the part under the draft holds a mark as well as the
    // card and the background.
    void partsPaintedInTurnAreTheWhole()
    {
        QFETCH(velkin::AnnotationTool, tool);
        QFETCH(double, cornerRadius);
        QFETCH(velkin::BackgroundPreset, background);
        velkin::EditorModel model(solidSnap(300, 200, 2));
        model.setCornerRadius(cornerRadius);
        model.setBackground(background);
        drag(model, velkin::AnnotationTool::rectangle, {10, 10}, {60, 40});
        // Selecting the tool that is already active would deselect it (see the editor model
        // tests), so the tool is selected only when it differs.
        if (model.activeTool() != tool)
            model.selectTool(tool);
        // Reaching past the image: the draft is clipped like everything on the card.
        model.dragChanged({20, 20}, {160, 110});
        // The drag reaches (160, 110), past the 150 x 100 point image (300 x 200 pixels at scale
        // 2), and must still leave a draft.
        QVERIFY(model.draft());

        // Canvases use ratio 1.5 rather than the snap's 2 and are cleared to transparent, so all
        // three start out identical.
        const auto canvas = [&model] {
            QImage image((model.canvasSize() * 1.5).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(1.5);
            image.fill(Qt::transparent);
            return image;
        };
        velkin::BeautifiedSnapPainter view(model);
        QImage whole = canvas();
        {
            // Each painter lives in its own block, so it ends before the image is painted again or
            // compared.
            QPainter painter(&whole);
            view.paint(painter);
        }
        QImage parts = canvas();
        {
            // Separate painters paint the two parts onto one image, the draft last, in the order
            // the editor layers them during a drag.
            QPainter painter(&parts);
            view.paint(painter, velkin::BeautifiedSnapPainter::Part::withoutDraft);
        }
        {
            QPainter painter(&parts);
            view.paint(painter, velkin::BeautifiedSnapPainter::Part::draftOnly);
        }
        // Pixel-exact: painting in two passes must give the same image as painting in one.
        QCOMPARE(parts, whole);
        // And the draft is really in it.
        QImage under = canvas();
        {
            QPainter painter(&under);
            view.paint(painter, velkin::BeautifiedSnapPainter::Part::withoutDraft);
        }
        // If draftOnly painted nothing, the comparison above would still pass, so the image
        // without the draft must differ from the whole.
        QVERIFY(under != whole);
    }

    // With no padding, no corners and no shadow, the render is the snap itself: the same pixel
    // size and the same pixels.
    void noPaddingNoCornersNoShadowIsTheSnapItself()
    {
        const Snap snap = patternSnap(64, 40, 2);
        EditorModel model(snap);
        model.setPadding(0);
        model.setCornerRadius(0);
        model.setShadowEnabled(false);
        const QImage image = render(model);
        QCOMPARE(image.size(), snap.image.size());
        // The render is brought to the snap's RGB32 format and to ratio 1 before it is compared
        // with the snap's image.
        QImage pixels = image.convertToFormat(QImage::Format_RGB32);
        pixels.setDevicePixelRatio(1);
        QCOMPARE(pixels, snap.image);
    }

    void transparentBackgroundLeavesPaddingClearAwayFromTheShadow()
    {
        EditorModel model(solidSnap(400, 200, 2)); // 200 x 100 points
        model.setBackground(BackgroundPreset::transparent);
        const QImage image = render(model);
        // The default padding is 48 points, so the canvas is 200 + 96 by 100 + 96 = 296 x 196
        // points, or 592 x 392 pixels at scale 2.
        QCOMPARE(image.size(), QSize(592, 392));
        // These points lie in the padding on every side, away from the shadow under the card, and
        // must be fully clear.
        for (QPointF point : {QPointF(2, 2), QPointF(293, 2), QPointF(2, 100), QPointF(293, 100), QPointF(5, 190)})
            QCOMPARE(at(image, point.x(), point.y()).alpha(), 0);
        // The card itself is opaque, the shadow under it partly so.
        COMPARE_COLOUR(at(image, 148, 98), QColor(200, 60, 40));
        // The card spans 48..248 by 48..148 points. Four points under its bottom edge, the
        // shadow's alpha must lie between 20 and 30 percent of 255.
        const int shadow = at(image, 148, 152).alpha();
        QVERIFY2(shadow > 20 && shadow < 255 * 0.3, qPrintable(QString::number(shadow)));
    }

    // However a capture's fourth byte arrives (0 or anything from an X
    // server at depth 24), and in the opaque formats an image may come in,
    // the card shows the captured colours, opaque, on every background: only
    // the padding and the corners outside the rounded card let the
    // background through.
    void capturedPixelsAreShownOpaqueOnTheCard_data()
    {
        // Rows cross three kinds of fourth byte, two backgrounds and two scales, twelve rows in
        // all. Three more rows give the same picture in an alpha format, a premultiplied format
        // and a 24-bit format, on a transparent background.
        QTest::addColumn<QImage>("source");
        QTest::addColumn<velkin::BackgroundPreset>("background");
        QTest::addColumn<double>("scale");
        const QSize size(320, 180);
        const QImage picture = desktopPicture(size.width(), size.height());
        const struct
        {
            const char *name;
            FourthByte fourthByte;
        } bytes[] = {{"fourth byte 0", FourthByte::zero}, {"fourth byte random", FourthByte::random},
            {"fourth byte 255", FourthByte::opaque}};
        for (const auto &kind : bytes) {
            for (const BackgroundPreset background : {BackgroundPreset::transparent, BackgroundPreset::velkin}) {
                for (const double scale : {1.0, 2.0}) {
                    QTest::addRow("%s, %s, scale %g", kind.name,
                        background == BackgroundPreset::transparent ? "transparent" : "velkin", scale)
                        << withFourthByte(picture, kind.fourthByte) << background << scale;
                }
            }
        }
        QTest::newRow("ARGB32, transparent")
            << picture.convertToFormat(QImage::Format_ARGB32) << BackgroundPreset::transparent << 1.0;
        QTest::newRow("premultiplied ARGB32, transparent")
            << picture.convertToFormat(QImage::Format_ARGB32_Premultiplied) << BackgroundPreset::transparent << 2.0;
        QTest::newRow("RGB888, transparent")
            << picture.convertToFormat(QImage::Format_RGB888) << BackgroundPreset::transparent << 1.0;
    }

    void capturedPixelsAreShownOpaqueOnTheCard()
    {
        QFETCH(QImage, source);
        QFETCH(velkin::BackgroundPreset, background);
        QFETCH(double, scale);
        // The expected colours come from a fresh desktopPicture of the same size, not from source,
        // whose fourth byte may vary.
        const QImage shown = desktopPicture(source.width(), source.height());
        EditorModel model(snapOf(source, scale));
        model.setBackground(background);
        model.setPadding(32);
        model.setCornerRadius(12);
        const QImage image = render(model);
        // The render's ratio is the snap's scale, so snap pixels map one for one onto the card's
        // pixels.
        QCOMPARE(image.devicePixelRatio(), scale);

        // The card's pixels are the snap's pixels, one for one.
        const QRect card(QPoint(qRound(32 * scale), qRound(32 * scale)), source.size());
        // The card starts at the padding in pixels, (64, 64) at scale 2. A grid of 8 by 6 cell
        // centres must match exactly, with tolerance 0.
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 8; ++column) {
                const QPoint point = desktopCellCentre(source.size(), column, row);
                const QColor actual = image.pixelColor(card.topLeft() + point);
                QVERIFY2(near(actual, shown.pixelColor(point), 0),
                    qPrintable(QStringLiteral("cell %1,%2: ").arg(column).arg(row) + describe(actual)
                        + QStringLiteral(" != ") + describe(shown.pixelColor(point))));
            }
        }
        // Opaque everywhere inside the rounded corners.
        const int corner = qCeil(12 * scale);
        // corner is ceil(12 x scale), 24 pixels at scale 2. In the first and last 24 rows, 24
        // pixels at each end are skipped, because the rounded corner may leave them translucent.
        // Every other card pixel must have alpha 255.
        for (int y = card.top(); y <= card.bottom(); ++y) {
            const bool inCornerRows = y < card.top() + corner || y > card.bottom() - corner;
            for (int x = card.left() + (inCornerRows ? corner : 0); x <= card.right() - (inCornerRows ? corner : 0);
                 ++x) {
                if (qAlpha(image.pixel(x, y)) != 255)
                    QFAIL(qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(qAlpha(image.pixel(x, y))).arg(x).arg(y)));
            }
        }
        // Outside the card: the padding, and the very corner of the card.
        const int outside = background == BackgroundPreset::transparent ? 0 : 255;
        // Pixels (2, 2) and (width - 3, 2) lie in the padding: clear on the transparent
        // background, opaque on velkin.
        QCOMPARE(image.pixelColor(2, 2).alpha(), outside);
        QCOMPARE(image.pixelColor(image.width() - 3, 2).alpha(), outside);
        // The card's top-left pixel lies outside the rounded corner, so on a transparent
        // background it is less than half covered.
        if (background == BackgroundPreset::transparent)
            QVERIFY(image.pixelColor(card.topLeft()).alpha() < 128);
    }

    void whiteBackgroundIsOpaqueEverywhere()
    {
        EditorModel model(solidSnap(200, 100));
        model.setBackground(BackgroundPreset::white);
        const QImage image = render(model);
        // Every seventh pixel in both directions must be opaque, whether it falls on the padding,
        // the shadow or the card.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                QCOMPARE(image.pixelColor(x, y).alpha(), 255);
        COMPARE_COLOUR(at(image, 2, 2), QColor(Qt::white));
    }

    void shadowFallsBelowTheCard()
    {
        // 200 x 100 points at (48, 48): its bottom edge is at y 148.
        EditorModel model(solidSnap(200, 100));
        model.setBackground(BackgroundPreset::white);
        const QImage on = render(model);
        // One sample is 5 points above the card's top edge (48) and one 5 points below its bottom
        // edge (148). The shadow falls only below, so the lower red must lie between 150 and 220
        // and be at least 40 darker than the upper one.
        const QColor above = at(on, 148, 43);
        const QColor below = at(on, 148, 153);
        QVERIFY2(below.red() < 220 && below.red() > 150, qPrintable(describe(below)));
        QVERIFY2(above.red() > below.red() + 40, qPrintable(describe(above) + describe(below)));
        // 27 points below the edge the shadow is lighter than it is at 5.
        QVERIFY2(at(on, 148, 175).red() > below.red(), "the shadow fades with distance");

        // With the shadow off, both samples show the plain white background.
        model.setShadowEnabled(false);
        const QImage off = render(model);
        COMPARE_COLOUR(at(off, 148, 153), QColor(Qt::white));
        COMPARE_COLOUR(at(off, 148, 43), QColor(Qt::white));
    }

    // blurCount counts how often the shadow image has been blurred. The painter reuses a blur for
    // as long as nothing that shapes it changes.
    void shadowIsBlurredOnceWhileAnnotationsChange()
    {
        EditorModel model(solidSnap(400, 300, 2));
        BeautifiedSnapPainter view(model);
        QImage preview(300, 200, QImage::Format_ARGB32_Premultiplied);
        auto repaint = [&] {
            QPainter painter(&preview);
            // Scaling by 0.5 keeps one resolution for every repaint.
            painter.scale(0.5, 0.5);
            view.paint(painter);
        };
        repaint();
        model.selectTool(AnnotationTool::arrow);
        // Five moves of an arrow draft change only annotations and must not blur again.
        for (int i = 0; i < 5; ++i) {
            model.dragChanged({10, 10}, {20.0 + 10 * i, 40});
            repaint();
        }
        model.setPadding(20);
        repaint();
        // After the padding changes the count is still 1: padding does not force a new blur. A new
        // corner radius (count 2) and a render at another resolution (count 3) each need a fresh
        // blur.
        QCOMPARE(view.shadow().blurCount(), 1);
        model.setCornerRadius(30);
        repaint();
        QCOMPARE(view.shadow().blurCount(), 2);
        view.render(2); // another resolution
        QCOMPARE(view.shadow().blurCount(), 3);
    }

    // The preview's fit moves continuously with the padding slider; it may
    // reuse a blur of slightly more resolution. Export never does.
    void nearbyResolutionsReuseTheBlurOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("reuse");
        QTest::addColumn<int>("blurs");
        QTest::newRow("preview: reused within an eighth of an octave") << true << 1;
        QTest::newRow("default: a blur for every resolution") << false << 3;
    }

    void nearbyResolutionsReuseTheBlurOnlyWhenAsked()
    {
        QFETCH(bool, reuse);
        QFETCH(int, blurs);
        velkin::EditorModel model(solidSnap(300, 200));
        BeautifiedSnapPainter view(model);
        // With reuse on, all three fits share one blur; with it off, each fit blurs again.
        view.shadow().setReuseNearbyResolutions(reuse);
        QImage surface(400, 300, QImage::Format_ARGB32_Premultiplied);
        // 0.40, 0.41 and 0.42 lie within one step (0.386 to 0.420).
        for (double fit : {0.40, 0.41, 0.42}) {
            // One painter per fit, each scaled by that fit, onto the same surface.
            QPainter painter(&surface);
            painter.scale(fit, fit);
            view.paint(painter);
        }
        QCOMPARE(view.shadow().blurCount(), blurs);
        // A reused blur looks like the exact one: compare under the card's
        // lower edge, where the shadow is darkest.
        BeautifiedSnapPainter exactView(model);
        // A second painter, with its own shadow, blurs exactly at 0.42 to give the reference
        // image.
        QImage exact(400, 300, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&exact);
            painter.scale(0.42, 0.42);
            exactView.paint(painter);
        }
        // Pixel (83, 108): x 198 points, inside the card, and y 258 points, 10 below the bottom of
        // a 200-point card that starts at 48, both times 0.42 and truncated.
        const QPoint underCard(int(0.42 * 198), int(0.42 * (48 + 200 + 10)));
        const QColor seen = surface.pixelColor(underCard), expected = exact.pixelColor(underCard);
        // Within 3 per channel: a blur made for a nearby resolution must look like the exact one.
        QVERIFY2(qAbs(seen.red() - expected.red()) <= 3 && qAbs(seen.green() - expected.green()) <= 3
                && qAbs(seen.blue() - expected.blue()) <= 3,
            qPrintable(seen.name() + " " + expected.name()));
        // With reuse off, a render at ratio 1 must blur once more in either row.
        view.shadow().setReuseNearbyResolutions(false);
        view.render(1);
        QCOMPARE(view.shadow().blurCount(), blurs + 1);
    }

    void cornersAreRoundedAndClipTheAnnotations()
    {
        // A label in the bottom-right corner of the image is cut by the
        // card's rounded corner, not painted over the background.
        EditorModel model(solidSnap(200, 100));
        // Transparent background, no shadow, padding 20 and radius 12: the card covers 20..220 by
        // 20..120 points.
        model.setBackground(BackgroundPreset::transparent);
        model.setShadowEnabled(false);
        model.setPadding(20);
        model.setCornerRadius(12);
        // The label starts 10 points from the image's right edge, and its text runs well past it.
        placeLabel(model, {190, 92}, QStringLiteral("a label that runs past the edge"));
        // Ends the edit so the label is drawn as a kept mark.
        model.commitTextEditing();
        const QImage image = render(model);
        QCOMPARE(at(image, 20.5, 20.5).alpha(), 0); // outside the top-left curve
        // Inside the card, clear of the curve, the snap's own colour shows.
        COMPARE_COLOUR(at(image, 32, 32), QColor(200, 60, 40));
        QCOMPARE(at(image, 219.5, 119.5).alpha(), 0); // outside the bottom-right curve
        COMPARE_COLOUR(at(image, 213, 116), palette::navy()); // the label inside the card
        QCOMPARE(at(image, 225, 116).alpha(), 0); // and nothing of it beyond
    }

    // fillBackground is called directly on a 200 x 100 area, so the gradients are checked with no
    // card over them.
    void backgroundsFillTheirAreaAsDescribed()
    {
        QImage area(200, 100, QImage::Format_ARGB32_Premultiplied);
        auto fill = [&area](BackgroundPreset preset) {
            area.fill(Qt::transparent);
            QPainter painter(&area);
            fillBackground(painter, preset, QRectF(0, 0, 200, 100));
        };
        fill(BackgroundPreset::deep);
        // For deep, the two ends of each sampled row match: the gradient runs straight down.
        for (int y : {0, 30, 50, 99})
            QCOMPARE(area.pixel(0, y), area.pixel(199, y)); // straight down: rows of one colour
        COMPARE_COLOUR(area.pixelColor(100, 0), QColor(28, 61, 99));
        COMPARE_COLOUR(area.pixelColor(100, 50), QColor(15, 41, 71));
        COMPARE_COLOUR(area.pixelColor(100, 99), QColor(8, 23, 41));

        // Corner to corner, stretched with the area: the other diagonal's
        // ends are both halfway.
        fill(BackgroundPreset::velkin);
        // velkin runs from teal at the top left to navy at the bottom right. The other two corners
        // meet halfway, at (23, 105, 113).
        COMPARE_COLOUR(area.pixelColor(0, 0), palette::tealAccent());
        COMPARE_COLOUR(area.pixelColor(199, 99), palette::navy());
        COMPARE_COLOUR(area.pixelColor(199, 0), area.pixelColor(0, 99));
        COMPARE_COLOUR(area.pixelColor(199, 0), QColor(23, 105, 113));

        fill(BackgroundPreset::transparent);
        // transparent paints nothing.
        QCOMPARE(area.pixelColor(100, 50).alpha(), 0);
    }

    void deepGradientRunsDownTheWholeCanvas()
    {
        EditorModel model(solidSnap(200, 100));
        model.setBackground(BackgroundPreset::deep);
        // Row 98 is half of 196, the canvas's middle row. It has the middle colour of the area
        // test above, so the gradient spans the whole canvas, padding included, and not just the
        // card.
        const QImage image = render(model); // 296 x 196 points
        QCOMPARE(image.pixel(0, 3), image.pixel(295, 3));
        QCOMPARE(image.pixel(0, 98), image.pixel(295, 98));
        COMPARE_COLOUR(image.pixelColor(0, 98), QColor(15, 41, 71));
    }

    void redactionShowsBlocksOfTheImage()
    {
        // pixellationBlockSize(200) is 10, the minimum.
        const Snap snap = patternSnap(200, 120, 1); // blocks of 10 pixels
        EditorModel model(snap);
        model.setPadding(0);
        model.setShadowEnabled(false);
        model.setCornerRadius(0);
        // Redacts 20..80 by 20..60. With no padding, image and render coordinates coincide.
        drag(model, AnnotationTool::redact, {20, 20}, {80, 60});
        const QImage image = render(model).convertToFormat(QImage::Format_RGB32);
        const QImage &blocks = *model.pixelatedImage();
        // The samples include both corners of the redaction. Each must equal the pixelated image
        // and the top-left pixel of its block; for example, (55, 41) must equal (50, 40).
        for (QPoint p : {QPoint(20, 20), QPoint(29, 29), QPoint(55, 41), QPoint(79, 59)}) {
            QCOMPARE(image.pixel(p), blocks.pixel(p));
            // one colour over the whole block
            QCOMPARE(image.pixel(p), image.pixel(p.x() / 10 * 10, p.y() / 10 * 10));
        }
        // Neighbouring render pixels match where the snap's differ, so what shows are blocks, not
        // the raw image.
        QVERIFY(image.pixel(21, 20) == image.pixel(20, 20) && snap.image.pixel(21, 20) != snap.image.pixel(20, 20));
        // Points just outside the redaction on each side, and one far from it, keep the snap's
        // pixels.
        for (QPoint p : {QPoint(19, 30), QPoint(81, 30), QPoint(50, 61), QPoint(150, 100)})
            QCOMPARE(image.pixel(p), snap.image.pixel(p));
    }

    void redactionIsBlackWhenPixellationFailed()
    {
        // The third argument is the pixellation function. Returning nullopt makes pixellation fail
        // for the whole image.
        EditorModel model(patternSnap(200, 120, 2), std::nullopt, [](const QImage &) { return std::nullopt; });
        model.setPadding(0);
        model.setShadowEnabled(false);
        drag(model, AnnotationTool::redact, {20, 20}, {80, 50});
        const QImage image = render(model);
        // Both inner corners of the redaction are black; (85, 30), to its right, is not.
        COMPARE_COLOUR(at(image, 21, 21), QColor(Qt::black));
        COMPARE_COLOUR(at(image, 79.5, 49.5), QColor(Qt::black));
        QVERIFY(at(image, 85, 30) != QColor(Qt::black));
    }

    // Head length 14, half-angle pi/7: 14 cos(pi/7) = 12.61, 14 sin(pi/7) = 6.07.
    void arrowHeadCorners_data()
    {
        // Each row gives start, end and the two expected head corners.
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("second");
        QTest::newRow("rightwards") << QPointF(0, 0) << QPointF(100, 0) << QPointF(87.39, 6.07)
                                    << QPointF(87.39, -6.07);
        // Equal start and end: the head is drawn as if pointing right, with its corners 12.61 to
        // the left of (50, 50).
        QTest::newRow("coincident points point right")
            << QPointF(50, 50) << QPointF(50, 50) << QPointF(37.39, 56.07) << QPointF(37.39, 43.93);
        QTest::newRow("downwards") << QPointF(10, 0) << QPointF(10, 100) << QPointF(3.93, 87.39)
                                   << QPointF(16.07, 87.39);
        // Pointing up and left, the base is 12.61 / sqrt 2 = 8.92 back from the tip along each
        // axis. The corners are 6.07 / sqrt 2 = 4.29 to either side, giving (13.21, 4.62) and
        // (4.62, 13.21).
        QTest::newRow("up and left") << QPointF(100, 100) << QPointF(0, 0) << QPointF(13.21, 4.62)
                                     << QPointF(4.62, 13.21);
    }

    void arrowHeadCorners()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QPointF, first);
        QFETCH(QPointF, second);
        const auto corners = AnnotationPainter::arrowHeadCorners(start, end);
        // Corners must lie within 0.01 points of the expected ones.
        auto close = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 0.01; };
        QVERIFY2(close(corners.first, first),
            qPrintable(QStringLiteral("%1, %2").arg(corners.first.x()).arg(corners.first.y())));
        QVERIFY2(close(corners.second, second),
            qPrintable(QStringLiteral("%1, %2").arg(corners.second.x()).arg(corners.second.y())));
    }

    void arrowIsDrawnWithItsHeadAtTheTip()
    {
        EditorModel model(solidSnap(400, 200, 2, Qt::white));
        model.setPadding(0);
        model.setShadowEnabled(false);
        // A horizontal arrow from x 20 to x 120 at y 50, on a white snap.
        drag(model, AnnotationTool::arrow, {20, 50}, {120, 50});
        const QImage image = render(model);
        COMPARE_COLOUR(at(image, 60, 50), palette::tealAccent()); // shaft
        // At x 112, 8 points from the tip, the head reaches 6.07 x 8 / 12.61 = 3.85 points to each
        // side, so y 47 and 53 lie inside it. At x 110 it reaches 4.81, so y 56 lies outside.
        COMPARE_COLOUR(at(image, 112, 53), palette::tealAccent()); // head, below the shaft
        COMPARE_COLOUR(at(image, 112, 47), palette::tealAccent()); // head, above it
        COMPARE_COLOUR(at(image, 110, 56), QColor(Qt::white)); // beside the head
        COMPARE_COLOUR(at(image, 60, 55), QColor(Qt::white)); // beside the 3-point shaft
        COMPARE_COLOUR(at(image, 123, 50), QColor(Qt::white)); // past the tip
    }

    void rectangleHighlightAndFlatOutline()
    {
        EditorModel model(solidSnap(200, 100, 1, Qt::white));
        model.setPadding(0);
        model.setShadowEnabled(false);
        drag(model, AnnotationTool::rectangle, {20, 20}, {80, 60});
        drag(model, AnnotationTool::highlight, {100, 20}, {150, 60});
        // 10 points wide and 0 tall: wide enough to keep, since the editor model tests keep marks
        // that reach 3 points in one direction.
        drag(model, AnnotationTool::rectangle, {160, 80}, {170, 80});
        const QImage image = render(model);
        COMPARE_COLOUR(at(image, 50, 20), palette::tealAccent()); // on the outline
        COMPARE_COLOUR(at(image, 50, 40), QColor(Qt::white)); // an outline, not a fill
        // Yellow at 0.35 over white.
        const QColor highlight = at(image, 125, 40);
        // Yellow at 0.35 over white leaves red near 255 and blue near 255 x 0.65 = 166.
        QVERIFY2(
            highlight.red() > 250 && highlight.blue() < 180 && highlight.blue() > 120, qPrintable(describe(highlight)));
        COMPARE_COLOUR(at(image, 165, 80), palette::tealAccent()); // height 0, still stroked
    }

    void emptyLabelIsOneLineHighAndASpaceWide()
    {
        EditorModel model(solidSnap(400, 200, 1, Qt::white));
        model.setPadding(0);
        model.setShadowEnabled(false);
        // The label is placed with empty text and is still being edited.
        placeLabel(model, {20, 30}, QString());
        const Annotation label = model.annotations().first();
        const QFontMetricsF metrics(AnnotationPainter::labelFont());
        const QRectF box = AnnotationPainter::labelBox(label);
        QCOMPARE(box.topLeft(), QPointF(20, 30));
        // The box is one space wide plus 16 points and one line high plus 10 points, each measure
        // rounded up.
        QCOMPARE(box.width(), std::ceil(metrics.horizontalAdvance(QLatin1Char(' '))) + 16);
        QCOMPARE(box.height(), std::ceil(metrics.height()) + 10);

        // The same label with text is more than 40 points wider but still one line high.
        const QRectF wider = AnnotationPainter::labelBox({label.id, label.tool, label.start, label.end, "Wide label"});
        QVERIFY(wider.width() > box.width() + 40);
        QCOMPARE(wider.height(), box.height());

        // Still being edited: the editor hides it, export does not.
        const QImage shown = render(model);
        // Rendered with no hidden id, the navy box shows just inside its right edge, and white
        // shows just outside it and just below it.
        COMPARE_COLOUR(at(shown, box.right() - 3, box.center().y()), palette::navy());
        COMPARE_COLOUR(at(shown, box.right() + 2, box.center().y()), QColor(Qt::white));
        COMPARE_COLOUR(at(shown, box.center().x(), box.bottom() + 2), QColor(Qt::white));
        // Hiding the label's id leaves only white where the box was.
        const QImage hidden = render(model, label.id);
        COMPARE_COLOUR(at(hidden, box.right() - 3, box.center().y()), QColor(Qt::white));
    }

    void longLabelsWrapAt800Points()
    {
        // 300 repetitions of "word ", 1500 characters, far more than fits on one 800-point line.
        const QString words = QStringLiteral("word ").repeated(300);
        const Annotation label {QUuid::createUuid(), AnnotationTool::text, {0, 0}, {0, 0}, words};
        const QRectF box = AnnotationPainter::labelBox(label);
        // Wrapping at 800 points, plus 16 for the box, gives a width of at most 816. The height
        // must exceed two lines and be at most 410.
        QVERIFY(box.width() <= 816);
        QVERIFY(box.width() > 700);
        QVERIFY(box.height() > 2 * QFontMetricsF(AnnotationPainter::labelFont()).height());
        QVERIFY(box.height() <= 410);
    }

    void hiddenTextIdHidesOnlyTextLabels()
    {
        EditorModel model(solidSnap(200, 100, 1, Qt::white));
        model.setPadding(0);
        model.setShadowEnabled(false);
        drag(model, AnnotationTool::rectangle, {20, 20}, {80, 60});
        const QUuid rectangleId = model.annotations().first().id;
        // Hiding a rectangle's id has no effect: its outline still shows.
        const QImage image = render(model, rectangleId);
        COMPARE_COLOUR(at(image, 50, 20), palette::tealAccent());
    }

    // A crop is the card: padding, corners and shadow lie around the part it
    // keeps, and marks are clipped at its edges.
    void cropIsTheCardAndClipsTheMarks()
    {
        // 400 x 300 pixels at scale 2 is 200 x 150 points.
        EditorModel model(patternSnap(400, 300, 2)); // 200 x 150 points
        model.setPadding(20);
        model.setCornerRadius(0);
        model.setShadowEnabled(false);
        model.setBackground(BackgroundPreset::white);
        // The highlight covers most of the image and reaches past the crop on every side.
        drag(model, AnnotationTool::highlight, {10, 10}, {190, 140});
        // beginCrop, then setPendingCrop, then applyCrop keeps the 100 x 60 points at (50, 40).
        model.beginCrop();
        model.setPendingCrop(QRectF(50, 40, 100, 60));
        model.applyCrop();
        const QImage image = render(model);
        // A 100 x 60 card plus 20 points of padding on each side is 140 x 100 points, or 280 x 200
        // pixels.
        QCOMPARE(image.size(), QSize((100 + 40) * 2, (60 + 40) * 2));
        // The card shows the image's pixel at (50, 40) points, (100, 80) pixels,
        // under the translucent yellow.
        const QColor under = model.snap().image.pixelColor(100 + 1, 80 + 1);
        // The point (20.5, 20.5) reads pixel (41, 41), one pixel into the card from its corner at
        // (40, 40), so it shows image pixel (101, 81).
        const QColor shown = at(image, 20.5, 20.5);
        QColor yellow(255, 204, 0);
        // Each channel is 0.65 x the pixel under the highlight plus 0.35 x yellow, rounded.
        const auto blend = [](int a, int b) { return int(std::lround(a * 0.65 + b * 0.35)); };
        COMPARE_COLOUR(shown,
            QColor(blend(under.red(), yellow.red()), blend(under.green(), yellow.green()),
                blend(under.blue(), yellow.blue())));
        // Padding around it stays white: the highlight does not spill over.
        COMPARE_COLOUR(at(image, 10, 50), QColor(Qt::white));
        // The padding to the right of and below the card, which ends at 120 x 80 points, stays
        // white, as does the padding above it.
        COMPARE_COLOUR(at(image, 130, 90), QColor(Qt::white));
        COMPARE_COLOUR(at(image, 70, 10), QColor(Qt::white));
    }

    void colouredMarksKeepTheirNature()
    {
        EditorModel model(solidSnap(300, 100, 1, Qt::white));
        model.setPadding(0);
        model.setShadowEnabled(false);
        // The blue mark colour applies to all three marks that follow.
        model.setMarkColour(QColor(30, 136, 229));
        drag(model, AnnotationTool::highlight, {10, 10}, {90, 90});
        drag(model, AnnotationTool::redact, {110, 10}, {190, 90});
        model.selectTool(AnnotationTool::step);
        // A step mark is placed by ending a zero-length drag at (250, 50).
        model.dragEnded({250, 50}, {250, 50});
        // Blue at 0.35 over white: 0.65 x 255 + 0.35 x (30, 136, 229) gives (176, 213, 246) after
        // rounding.
        const QImage image = render(model);
        // Blue at 0.35 over white.
        COMPARE_COLOUR(at(image, 50, 50), QColor(176, 213, 246));
        // The redaction is the image in blocks: white here, never blue.
        COMPARE_COLOUR(at(image, 150, 50), QColor(Qt::white));
        // The step is a filled circle in the colour with its number in white.
        COMPARE_COLOUR(at(image, 250, 40), QColor(30, 136, 229));
        COMPARE_COLOUR(at(image, 250, 70), QColor(Qt::white));
    }

    // Checkerboard::paint fills a 20 x 9 rect. The samples show 8-pixel squares, dark at the top
    // left and alternating; the last column of squares is 4 pixels wide and the second row is 1
    // pixel tall.
    void checkerboardSquares()
    {
        QImage image(20, 9, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            Checkerboard::paint(painter, QRectF(0, 0, 20, 9));
        }
        const QColor dark = QColor::fromRgbF(0.86f, 0.86f, 0.86f);
        const QColor light = QColor::fromRgbF(0.96f, 0.96f, 0.96f);
        // Dark: the top-left square, the third square at x 16, and the middle square of the second
        // row at x 8.
        for (QPoint p : {QPoint(0, 0), QPoint(7, 7), QPoint(16, 0), QPoint(19, 7), QPoint(8, 8), QPoint(15, 8)})
            COMPARE_COLOUR(image.pixelColor(p), dark);
        for (QPoint p : {QPoint(8, 0), QPoint(15, 7), QPoint(0, 8), QPoint(7, 8), QPoint(16, 8), QPoint(19, 8)})
            COMPARE_COLOUR(image.pixelColor(p), light);

        QImage empty(4, 4, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        {
            QPainter painter(&empty);
            // A zero-width rect paints nothing.
            Checkerboard::paint(painter, QRectF(0, 0, 0, 4));
        }
        QCOMPARE(empty.pixelColor(0, 0).alpha(), 0);
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs every private slot. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestComposition)
#include "test_composition.moc"
