/*
 * Works out the colour each mark draws in, falling back to palette defaults when the mark has
 * none, and chooses black or white text for a fill.
 */
#include "editor/marks/mark_colours.h"

#include "appearance/palette.h"

namespace velkin::markColours {

QColor strokeColour(const Annotation &mark)
{
    return mark.colour.value_or(palette::tealAccent());
}

QColor highlightColour(const Annotation &mark)
{
    QColor colour = mark.colour.value_or(QColor(255, 204, 0));
    // Applied after the fallback, so a mark's own colour loses its alpha as well.
    colour.setAlphaF(0.35f);
    return colour;
}

QColor labelBoxColour(const Annotation &mark)
{
    return mark.colour.value_or(palette::navy());
}

QColor inkOn(const QColor &fill)
{
    // Light boxes (yellow, white) take dark text; every other colour white.
    const double luma = 0.299 * fill.redF() + 0.587 * fill.greenF() + 0.114 * fill.blueF();
    // Yellow (255, 204, 0) gives 0.299 + 0.587 × 0.8 ≈ 0.77, above the threshold, so black.
    return luma > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace velkin::markColours
