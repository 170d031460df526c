/*
 * Paints a highlight by filling its rectangle, with slightly rounded corners, in the translucent
 * highlight colour.
 */
#include "editor/marks/highlight_mark.h"

#include "editor/marks/mark_colours.h"

#include <QPainter>
#include <QPainterPath>

namespace velkin {

void HighlightMark::paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &) const
{
    constexpr double cornerRadius = 2;
    QPainterPath path;
    path.addRoundedRect(mark.rect(), cornerRadius, cornerRadius);
    painter.fillPath(path, markColours::highlightColour(mark));
}

} // namespace velkin
