#pragma once

#include "support/symbol_icons.h"

#include <QString>

namespace velkin {

// The names of the toolbar's symbols, listed once; the images are the
// program's shared symbol set (support/symbol_icons.h).
namespace symbols {

inline const QString arrow = QStringLiteral("arrow.up.right");
inline const QString rectangle = QStringLiteral("rectangle");
inline const QString textLabel = QStringLiteral("textformat");
inline const QString highlighter = QStringLiteral("highlighter");
inline const QString pixelate = QStringLiteral("eye.slash");
inline const QString undo = QStringLiteral("arrow.uturn.backward");
inline const QString redo = QStringLiteral("arrow.uturn.forward");
inline const QString crop = QStringLiteral("crop");
inline const QString findSensitive = QStringLiteral("text.magnifyingglass");

} // namespace symbols

} // namespace velkin
