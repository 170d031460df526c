#pragma once

#include <QIcon>

namespace velkin {

// The tray icon, worked out once: the bundled "MenuBarIcon" picture, else the
// bundled camera viewfinder symbol, else an empty 18 x 18 picture.
QIcon menuBarIcon();

// The same chain with the resource paths given, for tests.
QIcon loadMenuBarIcon(const QString &pngPath, const QString &symbolPath);

} // namespace velkin
