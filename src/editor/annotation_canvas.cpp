/*
 * Paints arrows, rectangles, highlights, redactions and text labels with a QPainter, one function
 * each, chosen by tool in paintAnnotation. paint draws the model's annotations in list order and
 * then the draft, skipping the text label whose id matches hiddenTextID. layOutLabel gives the
 * text size used both to draw a label and by labelBox, so the reported box matches the drawn one.
 * A redaction shows the model's pixelated image, stretched over the whole image and clipped to the
 * mark, or plain black when there is none.
 */
#include "editor/annotation_canvas.h"

#include "editor/editor_model.h"
#include "support/palette.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <numbers>

namespace velkin {

namespace {

constexpr double strokeWidth = 3;
constexpr double arrowHeadLength = 14;
// About 25.7 degrees on each side of the shaft.
constexpr double arrowHeadHalfAngle = std::numbers::pi / 7;
constexpr double rectangleCornerRadius = 4;
constexpr double highlightCornerRadius = 2;
constexpr double labelCornerRadius = 6;
constexpr double labelMarginX = 8;
constexpr double labelMarginY = 5;
// Text beyond this area is not shown; the box grows no further.
constexpr QSizeF labelMaximumTextSize(800, 400);

QColor highlightYellow()
{
    QColor yellow(255, 204, 0);
    // At 35% alpha, the content under the highlight shows through.
    yellow.setAlphaF(0.35f);
    return yellow;
}

// A label's text laid out within the maximum size. An empty label still
// shows one line, so it lays out a single space.
struct LabelLayout
{
    std::unique_ptr<QTextLayout> layout;
    QSizeF size;
};

LabelLayout layOutLabel(const QString &text)
{
    LabelLayout result;
    result.layout
        = std::make_unique<QTextLayout>(text.isEmpty() ? QStringLiteral(" ") : text, AnnotationCanvas::labelFont());
    QTextOption option;
    // Wraps at word boundaries, and inside a word only when the word is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A label of spaces is as wide as its spaces.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    result.layout->setTextOption(option);
    result.layout->setCacheEnabled(true);

    double height = 0;
    double width = 0;
    result.layout->beginLayout();
    for (;;) {
        QTextLine line = result.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(labelMaximumTextSize.width());
        // The height > 0 check always keeps the first line, even if it alone is too tall. With
        // 20-point lines and a 400 limit, 20 lines fit; the 21st would reach 420, so layout stops
        // there.
        if (height > 0 && height + line.height() > labelMaximumTextSize.height()) {
            // Past the height limit: this and later lines are not shown.
            line.setNumColumns(0);
            break;
        }
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    result.layout->endLayout();
    // Rounded up to whole points, then capped at the maximum.
    result.size = QSizeF(std::min(std::ceil(width), labelMaximumTextSize.width()),
        std::min(std::ceil(height), labelMaximumTextSize.height()));
    return result;
}

QRectF boxForTextSize(QPointF topLeft, QSizeF textSize)
{
    // The margins go on every side: text 100×20 gives a box of 116×30.
    return QRectF(topLeft, QSizeF(textSize.width() + 2 * labelMarginX, textSize.height() + 2 * labelMarginY));
}

void paintArrow(QPainter &painter, const Annotation &arrow)
{
    // The round cap rounds the tail; the filled head covers the shaft's end at the tip.
    QPen shaft(palette::tealAccent(), strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    shaft.setMiterLimit(10);
    painter.strokePath(
        [&arrow] {
            QPainterPath path(arrow.start);
            path.lineTo(arrow.end);
            return path;
        }(),
        shaft);
    const auto [first, second] = AnnotationCanvas::arrowHeadCorners(arrow.start, arrow.end);
    QPainterPath head(arrow.end);
    head.lineTo(first);
    head.lineTo(second);
    head.closeSubpath();
    painter.fillPath(head, palette::tealAccent());
}

void paintRectangle(QPainter &painter, const Annotation &rectangle)
{
    QPen outline(palette::tealAccent(), strokeWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    outline.setMiterLimit(10);
    QPainterPath path;
    path.addRoundedRect(rectangle.rect(), rectangleCornerRadius, rectangleCornerRadius);
    painter.strokePath(path, outline);
}

void paintHighlight(QPainter &painter, const Annotation &highlight)
{
    QPainterPath path;
    path.addRoundedRect(highlight.rect(), highlightCornerRadius, highlightCornerRadius);
    painter.fillPath(path, highlightYellow());
}

void paintRedaction(QPainter &painter, const Annotation &redaction, const EditorModel &model)
{
    const QRectF area = redaction.rect();
    const std::optional<QImage> &blocks = model.pixelatedImage();
    if (!blocks) {
        painter.fillRect(area, Qt::black);
        return;
    }
    // The blocks lie over the whole image, aligned with its pixels; the
    // redaction shows them only inside its rectangle.
    const QSizeF image = model.imageSize();
    QBrush brush(*blocks);
    // The block image is scaled to the image's size in points: for an image of 1000×500 points
    // with 100×50 blocks, each block pixel covers 10×10 points.
    brush.setTransform(QTransform::fromScale(image.width() / blocks->width(), image.height() / blocks->height()));
    QPainterPath path;
    path.addRect(area);
    painter.fillPath(path, brush);
}

void paintLabel(QPainter &painter, const Annotation &label)
{
    const LabelLayout text = layOutLabel(label.text);
    QPainterPath box;
    box.addRoundedRect(boxForTextSize(label.start, text.size), labelCornerRadius, labelCornerRadius);
    painter.fillPath(box, palette::navy());
    painter.save();
    painter.setPen(Qt::white);
    const QPointF origin(label.start.x() + labelMarginX, label.start.y() + labelMarginY);
    // Clipping to the text size hides anything laid out beyond it; IntersectClip keeps any clip
    // the caller set, and restore() drops both the clip and the pen.
    painter.setClipRect(QRectF(origin, text.size), Qt::IntersectClip);
    text.layout->draw(&painter, origin);
    painter.restore();
}

} // namespace

QFont AnnotationCanvas::labelFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

QRectF AnnotationCanvas::labelBox(const Annotation &label)
{
    return boxForTextSize(label.start, layOutLabel(label.text).size);
}

std::pair<QPointF, QPointF> AnnotationCanvas::arrowHeadCorners(QPointF start, QPointF end)
{
    // theta is the shaft's direction from tail to tip. Each corner lies arrowHeadLength back from
    // the tip, turned by ±half the angle: from (0, 0) to (100, 0) they are about (87.4, 6.1) and
    // (87.4, −6.1).
    const double theta = std::atan2(end.y() - start.y(), end.x() - start.x());
    const QPointF first(end.x() - arrowHeadLength * std::cos(theta - arrowHeadHalfAngle),
        end.y() - arrowHeadLength * std::sin(theta - arrowHeadHalfAngle));
    const QPointF second(end.x() - arrowHeadLength * std::cos(theta + arrowHeadHalfAngle),
        end.y() - arrowHeadLength * std::sin(theta + arrowHeadHalfAngle));
    return {first, second};
}

void AnnotationCanvas::paintAnnotation(QPainter &painter, const Annotation &annotation, const EditorModel &model)
{
    switch (annotation.tool) {
    case AnnotationTool::arrow:
        paintArrow(painter, annotation);
        return;
    case AnnotationTool::rectangle:
        paintRectangle(painter, annotation);
        return;
    case AnnotationTool::highlight:
        paintHighlight(painter, annotation);
        return;
    case AnnotationTool::redact:
        paintRedaction(painter, annotation, model);
        return;
    case AnnotationTool::text:
        paintLabel(painter, annotation);
        return;
    }
}

void AnnotationCanvas::paint(
    QPainter &painter, const EditorModel &model, const std::optional<QUuid> &hiddenTextID, bool withDraft)
{
    // save and restore keep the antialiasing hint from leaking to the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    auto paintOne = [&](const Annotation &annotation) {
        // Only a text label is hidden by that id; a mark of another kind with the same id is still
        // drawn.
        if (annotation.tool == AnnotationTool::text && hiddenTextID && annotation.id == *hiddenTextID)
            return;
        paintAnnotation(painter, annotation, model);
    };
    for (const Annotation &annotation : model.annotations())
        paintOne(annotation);
    // The draft is drawn last, so it lies over every stored mark.
    if (withDraft && model.draft())
        paintOne(*model.draft());
    painter.restore();
}

} // namespace velkin
