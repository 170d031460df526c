#pragma once

#include "appearance/symbol_icons.h"

#include <QString>

namespace velkin {

// The names of the toolbar's symbols, listed once; the images are the
// program's shared symbol set (appearance/symbol_icons.h).
namespace symbols {

inline const QString arrow = QStringLiteral("arrow-diagonal");
inline const QString rectangle = QStringLiteral("rectangle");
inline const QString textLabel = QStringLiteral("text");
inline const QString highlighter = QStringLiteral("highlighter");
inline const QString pixelate = QStringLiteral("eye-crossed");
inline const QString undo = QStringLiteral("undo");
inline const QString redo = QStringLiteral("redo");
inline const QString crop = QStringLiteral("crop");
inline const QString findSensitive = QStringLiteral("text-search");

} // namespace symbols

} // namespace velkin
