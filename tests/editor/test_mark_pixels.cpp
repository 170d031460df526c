// Marks drawn with the default colour and stroke must keep the exact pixels
// they have always had. The painter below is a frozen copy of how each kind
// of mark was drawn before marks became classes; the editor's output is
// compared with it pixel for pixel.
#include "appearance/palette.h"
#include "editor/annotation_painter.h"
#include "editor/beautified_snap_painter.h"
#include "editor/editor_model.h"
#include "editor_fixtures.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <numbers>

using namespace velkin;

namespace frozen {

// All widths and lengths are in points, since render sets the device pixel ratio to the scale.
constexpr double strokeWidth = 3;
constexpr double arrowHeadLength = 14;
constexpr double arrowHeadHalfAngle = std::numbers::pi / 7;
constexpr QSizeF labelMaximumTextSize(800, 400);

QFont labelFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The shaft is stroked first. The head is then filled as a triangle whose two back corners lie 14
// points behind the tip, at the shaft angle ± π/7. For a left-to-right arrow, θ = 0 and the first
// corner is about (end.x - 12.6, end.y + 6.1).
void arrow(QPainter &painter, QPointF start, QPointF end)
{
    QPen shaft(palette::tealAccent(), strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    shaft.setMiterLimit(10);
    QPainterPath line(start);
    line.lineTo(end);
    painter.strokePath(line, shaft);
    const double theta = std::atan2(end.y() - start.y(), end.x() - start.x());
    const QPointF first(end.x() - arrowHeadLength * std::cos(theta - arrowHeadHalfAngle),
        end.y() - arrowHeadLength * std::sin(theta - arrowHeadHalfAngle));
    const QPointF second(end.x() - arrowHeadLength * std::cos(theta + arrowHeadHalfAngle),
        end.y() - arrowHeadLength * std::sin(theta + arrowHeadHalfAngle));
    QPainterPath head(end);
    head.lineTo(first);
    head.lineTo(second);
    head.closeSubpath();
    painter.fillPath(head, palette::tealAccent());
}

// The outline is stroked around a rounded rectangle with corner radius 4.
void rectangle(QPainter &painter, QRectF area)
{
    QPen outline(palette::tealAccent(), strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    outline.setMiterLimit(10);
    QPainterPath path;
    path.addRoundedRect(area, 4, 4);
    painter.strokePath(path, outline);
}

// A yellow at 35% alpha fills a rounded rectangle with radius 2, so the snap shows through.
void highlight(QPainter &painter, QRectF area)
{
    QColor yellow(255, 204, 0);
    yellow.setAlphaF(0.35f);
    QPainterPath path;
    path.addRoundedRect(area, 2, 2);
    painter.fillPath(path, yellow);
}

// The block image is scaled so that it spans the full image size. The brush is tied to painter
// coordinates, so the area shows the blocks that lie under it.
void redaction(QPainter &painter, QRectF area, const QImage &blocks, QSizeF image)
{
    QBrush brush(blocks);
    brush.setTransform(QTransform::fromScale(image.width() / blocks.width(), image.height() / blocks.height()));
    QPainterPath path;
    path.addRect(area);
    painter.fillPath(path, brush);
}

void label(QPainter &painter, QPointF start, const QString &text)
{
    // Empty text is laid out as one space, so the box still gets one line's height.
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, labelFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double height = 0;
    double width = 0;
    layout.beginLayout();
    // Lines wrap at 800 points. A line that would take the height past 400 is cut to no columns
    // and stops the layout, but the first line is always kept.
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(labelMaximumTextSize.width());
        if (height > 0 && height + line.height() > labelMaximumTextSize.height()) {
            line.setNumColumns(0);
            break;
        }
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    layout.endLayout();
    // The text size is rounded up to whole points and capped at 800 x 400.
    const QSizeF size(std::min(std::ceil(width), labelMaximumTextSize.width()),
        std::min(std::ceil(height), labelMaximumTextSize.height()));
    QPainterPath box;
    // The box adds 8 points of padding left and right and 5 above and below, which is +16 and +10.
    box.addRoundedRect(QRectF(start, QSizeF(size.width() + 16, size.height() + 10)), 6, 6);
    painter.fillPath(box, palette::navy());
    painter.save();
    painter.setPen(Qt::white);
    const QPointF origin(start.x() + 8, start.y() + 5);
    // The text is clipped to the measured size, inside the padding.
    painter.setClipRect(QRectF(origin, size), Qt::IntersectClip);
    layout.draw(&painter, origin);
    painter.restore();
}

// The marks of `model` over its snap, with no padding, corners or shadow on
// a white background, as they were drawn.
QImage render(EditorModel &model)
{
    const double scale = model.snap().scale;
    const QSizeF size = model.imageSize();
    // The image size in pixels is points times scale, rounded: 360 x 240 at 1.5 gives 540 x 360.
    QImage image(
        QSize(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The white background is drawn first, then the snap is drawn over the card area under a clip.
    fillBackground(painter, BackgroundPreset::white, QRectF(QPointF(0, 0), size));
    const QRectF card(QPointF(0, 0), size);
    painter.setClipRect(card, Qt::IntersectClip);
    painter.drawImage(card, model.snap().image);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Annotation &mark : model.annotations()) {
        switch (mark.tool) {
        case AnnotationTool::arrow:
            arrow(painter, mark.start, mark.end);
            break;
        case AnnotationTool::rectangle:
            rectangle(painter, mark.rect());
            break;
        case AnnotationTool::highlight:
            highlight(painter, mark.rect());
            break;
        case AnnotationTool::redact:
            // A redaction mark exists in this case, so the pixelated image is dereferenced only
            // when needed.
            redaction(painter, mark.rect(), *model.pixelatedImage(), size);
            break;
        case AnnotationTool::text:
            label(painter, mark.start, mark.text);
            break;
        // Kinds without a case here, steps among them, draw nothing; the test places none.
        default:
            break;
        }
    }
    painter.restore();
    return image;
}

} // namespace frozen

namespace {

// A snap with a fine pattern, so that redaction blocks and strokes differ
// from the pixels under them.
Snap patternSnap(int width, int height, double scale)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + y) * 11) % 256));
    // solidSnap supplies the snap's other fields, such as its scale, and only its image is
    // replaced.
    Snap snap = solidSnap(width, height, scale);
    snap.image = image;
    return snap;
}

// The first pixel where two images differ, as text; empty when none does.
QString firstDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("sizes differ");
    // Both images are converted to one format so that pixel() reads the same layout.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // The mask drops alpha, so only RGB has to match. The message gives both values as
            // 6-digit hex.
            if ((a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff))
                return QStringLiteral("(%1, %2): %3 != %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y) & 0xffffff, 6, 16)
                    .arg(b.pixel(x, y) & 0xffffff, 6, 16);
        }
    }
    return {};
}

} // namespace

class TestMarkPixels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultMarksKeepTheirPixels_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }

    void defaultMarksKeepTheirPixels()
    {
        QFETCH(double, scale);
        // The snap is 360 x 240 points at every scale, so the same mark coordinates fit each row.
        EditorModel model(patternSnap(int(360 * scale), int(240 * scale), scale));
        // Padding, corners and shadow are turned off so that the view's output lines up with the
        // reference render, which draws none of them.
        model.setPadding(0);
        model.setCornerRadius(0);
        model.setShadowEnabled(false);
        model.setBackground(BackgroundPreset::white);
        // Every kind, in both directions and at odd, fractional places.
        drag(model, AnnotationTool::arrow, {20.5, 30.25}, {140, 90});
        drag(model, AnnotationTool::arrow, {300, 200}, {180.75, 20});
        drag(model, AnnotationTool::arrow, {10, 220}, {10, 150});
        drag(model, AnnotationTool::rectangle, {30, 110}, {120.5, 170.5});
        drag(model, AnnotationTool::rectangle, {350, 230}, {250, 180});
        drag(model, AnnotationTool::rectangle, {200, 100}, {240, 100});
        drag(model, AnnotationTool::highlight, {150, 40}, {260, 70.5});
        drag(model, AnnotationTool::redact, {45.5, 55}, {110, 80});
        drag(model, AnnotationTool::redact, {330, 20}, {270, 90});
        placeLabel(model, {160, 120}, QStringLiteral("Label with gy and W"));
        placeLabel(model, {20, 180}, QStringLiteral("two\nlines"));
        placeLabel(model, {300, 10}, QStringLiteral(" padded "));
        // The third label is still being edited until this commit. The twelve marks are 3 arrows,
        // 3 rectangles, 1 highlight, 2 redactions and 3 labels.
        model.commitTextEditing();
        QCOMPARE(model.annotations().size(), 12);

        BeautifiedSnapPainter view(model);
        // Both images are rendered at the row's scale, so their sizes in pixels must match.
        const QImage actual = view.render(scale);
        const QImage expected = frozen::render(model);
        const QString difference = firstDifference(actual, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

QTEST_MAIN(TestMarkPixels)
#include "test_mark_pixels.moc"
