#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace velkin {

// One entry of the toolbar's colour choice. No colour: each kind's own (the
// accent for lines and steps, yellow for highlights, navy for labels).
struct MarkColourChoice
{
    QString name;
    std::optional<QColor> colour;
    // What the toolbar shows for it.
    QColor swatch;
};

// The present colour first, then red, orange, yellow, green, blue, black, white.
const QList<MarkColourChoice> &markColourChoices();

// Thin, the present width, thick, in points.
inline constexpr double defaultStrokeWidth = 3;
const QList<double> &strokeWidthChoices();

} // namespace velkin
