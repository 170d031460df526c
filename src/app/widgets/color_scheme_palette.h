#pragma once

#include "platform/color_scheme.h"

#include <QPalette>

namespace velkin {

// Turns the whole application light or dark as the desktop's colour scheme
// asks, while it runs: every open window and the tray icon follow the
// application palette. With no preference the palette the toolkit started
// with comes back. Main thread only, after the application object.
class ColorSchemePalette
{
public:
    ColorSchemePalette();

    void apply(ColorScheme scheme);

    // The palette for `scheme`, given the one the toolkit started with: that
    // one where it already is light or dark as asked.
    static QPalette paletteFor(ColorScheme scheme, const QPalette &startPalette);
    static bool isDark(const QPalette &palette);

private:
    QPalette m_startPalette;
};

} // namespace velkin
