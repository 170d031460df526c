/*
 * Lays out, sizes, hit-tests and paints text label marks. layOut wraps the text in a fixed font
 * within an 800 by 400 limit and reports the size of the lines it keeps. boxForTextSize adds the
 * margins around that size, starting from the label's top-left point. box, contains and paint each
 * rebuild the layout from the mark's text, so the box that is hit-tested is the one that is drawn.
 */
#include "editor/marks/text_label_mark.h"

#include "editor/marks/mark_colours.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace velkin {

namespace {

constexpr double cornerRadius = 6;
constexpr double marginX = 8;
constexpr double marginY = 5;
constexpr QSizeF maximumTextSize(800, 400);

// A label's text laid out within the maximum size. An empty label still
// shows one line, so it lays out a single space.
struct LabelLayout
{
    std::unique_ptr<QTextLayout> layout;
    QSizeF size;
};

LabelLayout layOut(const QString &text)
{
    LabelLayout result;
    result.layout = std::make_unique<QTextLayout>(text.isEmpty() ? QStringLiteral(" ") : text, TextLabelMark::font());
    QTextOption option;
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
        line.setLineWidth(maximumTextSize.width());
        if (height > 0 && height + line.height() > maximumTextSize.height()) {
            // Past the height limit: this and later lines are not shown.
            line.setNumColumns(0);
            break;
        }
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    result.layout->endLayout();
    // Both sides are rounded up to whole points and capped at the maximum. A single first line
    // taller than 400 is cut by this cap, and the clip in paint hides the rest.
    result.size = QSizeF(
        std::min(std::ceil(width), maximumTextSize.width()), std::min(std::ceil(height), maximumTextSize.height()));
    return result;
}

QRectF boxForTextSize(QPointF topLeft, QSizeF textSize)
{
    // For example, text 100 by 20 gives a box 116 by 30 with its corner at the label's start.
    return QRectF(topLeft, QSizeF(textSize.width() + 2 * marginX, textSize.height() + 2 * marginY));
}

} // namespace

QFont TextLabelMark::font()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    return font;
}

QRectF TextLabelMark::box(const Annotation &label)
{
    // The layout is built afresh on every call, so the box always follows the current text.
    return boxForTextSize(label.start, layOut(label.text).size);
}

bool TextLabelMark::contains(const Annotation &mark, QPointF point, double slop) const
{
    return box(mark).adjusted(-slop, -slop, slop, slop).contains(point);
}

void TextLabelMark::paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &) const
{
    const LabelLayout text = layOut(mark.text);
    const QColor fill = markColours::labelBoxColour(mark);
    QPainterPath box;
    box.addRoundedRect(boxForTextSize(mark.start, text.size), cornerRadius, cornerRadius);
    painter.fillPath(box, fill);
    painter.save();
    painter.setPen(markColours::inkOn(fill));
    const QPointF origin(mark.start.x() + marginX, mark.start.y() + marginY);
    // The clip keeps an over-tall first line from drawing past the box. IntersectClip keeps any
    // clip the caller already set.
    painter.setClipRect(QRectF(origin, text.size), Qt::IntersectClip);
    text.layout->draw(&painter, origin);
    painter.restore();
}

} // namespace velkin
