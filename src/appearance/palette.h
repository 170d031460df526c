#pragma once

#include <QColor>

namespace velkin {

// The three colours every part of the program shares.
namespace palette {

// The accent: selected tools and swatches, annotation strokes, tints.
QColor tealAccent();
// Text-label boxes and overlay badges.
QColor navy();
// Ink that reads on the current appearance: light on dark palettes, dark on
// light ones. Re-evaluated on every call, so it follows palette changes.
QColor adaptiveInk();
// The same two inks for what lies under them: light on a dark `background`,
// dark on a light one.
QColor inkOn(const QColor &background);

} // namespace palette

} // namespace velkin
