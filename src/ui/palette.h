#pragma once

#include <QColor>

namespace velkin {

// The program's shared colours.
namespace palette {

// The accent: outlines, selected tools, annotation strokes.
inline const QColor tealAccent {31, 168, 154};
// Text-label boxes and badges.
inline const QColor navy {15, 41, 71};

} // namespace palette

} // namespace velkin
