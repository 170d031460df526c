/*
 * Paints a numbered step as a filled circle centred on the mark's start with its number inside,
 * and derives bounds and hit tests from the same radius.
 */
#include "editor/marks/numbered_step_mark.h"

#include "editor/marks/mark_colours.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velkin {

double NumberedStepMark::radius(const Annotation &mark)
{
    // The radius scales with the stroke: 13 at width 3, 26 at width 6.
    return 13 * mark.strokeWidth / 3;
}

void NumberedStepMark::paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const
{
    const double r = radius(mark);
    const QColor fill = markColours::strokeColour(mark);
    QPainterPath circle;
    circle.addEllipse(mark.start, r, r);
    painter.fillPath(circle, fill);

    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Bold);
    // A zero or negative step number shows as 1; at r = 13 one digit gets 16 pixels (13 × 1.2
    // rounded) and two digits 12.
    const QString number = QString::number(std::max(context.stepNumber, 1));
    // Two digits and more get a smaller face to stay inside the circle.
    font.setPixelSize(std::max(1, int(std::lround(r * (number.size() > 1 ? 0.95 : 1.2)))));
    // save and restore keep the font and pen changes from reaching later marks.
    painter.save();
    painter.setFont(font);
    painter.setPen(markColours::inkOn(fill));
    painter.drawText(QRectF(mark.start.x() - r, mark.start.y() - r, 2 * r, 2 * r), Qt::AlignCenter, number);
    painter.restore();
}

QRectF NumberedStepMark::bounds(const Annotation &mark) const
{
    const double r = radius(mark);
    return QRectF(mark.start.x() - r, mark.start.y() - r, 2 * r, 2 * r);
}

bool NumberedStepMark::contains(const Annotation &mark, QPointF point, double slop) const
{
    const QPointF d = point - mark.start;
    // The hit area is the circle itself, widened by slop.
    return std::hypot(d.x(), d.y()) <= radius(mark) + slop;
}

} // namespace velkin
