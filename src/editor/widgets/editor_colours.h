#pragma once

#include <QColor>
#include <QPalette>

namespace velkin::editorColours {

// Text colours in three levels of emphasis, from the
// widget's palette: primary text, secondary (labels) and tertiary (notes).
inline QColor primary(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

inline QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

inline QColor secondary(const QPalette &palette)
{
    return withAlpha(primary(palette), 0.6);
}

inline QColor tertiary(const QPalette &palette)
{
    return withAlpha(primary(palette), 0.45);
}

// Behind the preview: a shade darker than the window, on light and dark
// palettes alike.
inline QColor underPage(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return window.lightness() < 128 ? window.darker(140) : window.darker(112);
}

} // namespace velkin::editorColours
