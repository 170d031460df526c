#pragma once

#include <QColor>
#include <QIcon>

namespace velkin {

// The tray icon for the current appearance: its shape (see below) as a
// monochrome 18 x 18 picture in the palette's ink, light on dark palettes and
// dark on light ones. Call again when the palette changes.
QIcon menuBarIcon();

// The shape, worked out once: the bundled "MenuBarIcon" picture, else the
// bundled camera viewfinder symbol, else an empty 18 x 18 picture.
QIcon menuBarIconShape();

// The same chain with the resource paths given, for tests.
QIcon loadMenuBarIcon(const QString &pngPath, const QString &symbolPath);

// `shape` as a monochrome icon in `ink`, 18 x 18 and twice that, also centred
// in the larger squares trays ask for.
QIcon templateIcon(const QIcon &shape, const QColor &ink);

} // namespace velkin
