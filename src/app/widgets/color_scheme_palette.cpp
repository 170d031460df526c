/*
 * Picks and installs an application-wide palette for a light, dark or no-preference scheme. The
 * constructor records the palette the application had when it was built. paletteFor compares the
 * lightness of that palette's window colour with the request, and either keeps it or substitutes
 * one of two fixed palettes built through paletteOf. apply installs the result unless it already
 * matches the current application palette, so the application object must exist before
 * construction.
 */
#include "app/widgets/color_scheme_palette.h"

#include <QApplication>

namespace velkin {

namespace {

// darkPalette and lightPalette fill this struct by position. Inserting or reordering a field would
// shift every following colour into the wrong role.
struct Colours
{
    QColor window, windowText, base, alternateBase, text, button, buttonText, mid, dark, light, shadow, highlight,
        highlightedText, link, linkVisited, placeholder, disabledText;
};

QPalette paletteOf(const Colours &c)
{
    // The QPalette convenience constructor sets the basic roles for all colour groups in the order
    // windowText, button, light, dark, mid, text, bright text, base, window. So light also serves
    // as BrightText here.
    QPalette palette(c.windowText, c.button, c.light, c.dark, c.mid, c.text, c.light, c.base, c.window);
    palette.setColor(QPalette::ButtonText, c.buttonText);
    palette.setColor(QPalette::AlternateBase, c.alternateBase);
    palette.setColor(QPalette::Shadow, c.shadow);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, c.highlightedText);
    palette.setColor(QPalette::Link, c.link);
    palette.setColor(QPalette::LinkVisited, c.linkVisited);
    palette.setColor(QPalette::PlaceholderText, c.placeholder);
    palette.setColor(QPalette::ToolTipBase, c.base);
    palette.setColor(QPalette::ToolTipText, c.text);
    // Only the Disabled group is changed, so disabled text gets the dimmer colour while Active and
    // Inactive keep the normal ones.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    return palette;
}

QPalette darkPalette()
{
    return paletteOf({QColor(36, 36, 38), QColor(238, 238, 240), QColor(28, 28, 30), QColor(44, 44, 47),
        QColor(238, 238, 240), QColor(52, 52, 56), QColor(238, 238, 240), QColor(70, 70, 74), QColor(20, 20, 22),
        QColor(84, 84, 90), QColor(0, 0, 0), QColor(31, 168, 154), QColor(255, 255, 255), QColor(82, 200, 188),
        QColor(150, 130, 220), QColor(140, 140, 146), QColor(120, 120, 126)});
}

QPalette lightPalette()
{
    return paletteOf({QColor(246, 245, 244), QColor(28, 28, 30), QColor(255, 255, 255), QColor(240, 240, 242),
        QColor(28, 28, 30), QColor(236, 235, 234), QColor(28, 28, 30), QColor(190, 190, 194), QColor(150, 150, 154),
        QColor(255, 255, 255), QColor(80, 80, 84), QColor(31, 168, 154), QColor(255, 255, 255), QColor(20, 120, 110),
        QColor(100, 60, 170), QColor(120, 120, 126), QColor(160, 160, 166)});
}

} // namespace

ColorSchemePalette::ColorSchemePalette()
    : m_startPalette(QApplication::palette())
{
}

bool ColorSchemePalette::isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, and anything below 128 counts as dark. For example, the dark
    // palette's window (36,36,38) has lightness 37, while the light one's (246,245,244) has 245.
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette ColorSchemePalette::paletteFor(ColorScheme scheme, const QPalette &startPalette)
{
    switch (scheme) {
    case ColorScheme::dark:
        // The starting palette wins when it already matches the request, so a dark start keeps its
        // own colours and only a light start is swapped for the built-in dark set.
        return isDark(startPalette) ? startPalette : darkPalette();
    case ColorScheme::light:
        return isDark(startPalette) ? lightPalette() : startPalette;
    case ColorScheme::noPreference:
        break;
    }
    // noPreference falls out of the switch and returns the starting palette, which restores
    // whatever the toolkit chose at startup.
    return startPalette;
}

void ColorSchemePalette::apply(ColorScheme scheme)
{
    const QPalette wanted = paletteFor(scheme, m_startPalette);
    // Setting the same palette again would still send every widget a change.
    if (wanted == QApplication::palette() && wanted.resolveMask() == QApplication::palette().resolveMask())
        return;
    // This is reached when the colours or the set of explicitly resolved roles differ from the
    // installed palette.
    QApplication::setPalette(wanted);
}

} // namespace velkin
