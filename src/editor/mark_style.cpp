/*
 * Provides the toolbar's fixed colour and stroke-width lists, each built once as a function-local
 * static.
 */
#include "editor/mark_style.h"

#include "appearance/palette.h"

namespace velkin {

const QList<MarkColourChoice> &markColourChoices()
{
    // The accent entry carries no colour, so marks fall back to their kind's own; its swatch still
    // shows the accent.
    static const QList<MarkColourChoice> choices {
        {QStringLiteral("Accent"), std::nullopt, palette::tealAccent()},
        {QStringLiteral("Red"), QColor(229, 57, 53), QColor(229, 57, 53)},
        {QStringLiteral("Orange"), QColor(245, 124, 0), QColor(245, 124, 0)},
        {QStringLiteral("Yellow"), QColor(255, 204, 0), QColor(255, 204, 0)},
        {QStringLiteral("Green"), QColor(67, 160, 71), QColor(67, 160, 71)},
        {QStringLiteral("Blue"), QColor(30, 136, 229), QColor(30, 136, 229)},
        {QStringLiteral("Black"), QColor(0, 0, 0), QColor(0, 0, 0)},
        {QStringLiteral("White"), QColor(255, 255, 255), QColor(255, 255, 255)},
    };
    return choices;
}

const QList<double> &strokeWidthChoices()
{
    // The default width sits between thin and thick.
    static const QList<double> widths {2, defaultStrokeWidth, 6};
    return widths;
}

} // namespace velkin
