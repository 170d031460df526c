#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

namespace velkin {

// The tray icon: its shape (see below) as a monochrome 18 x 18 picture in
// `ink` (see trayInk).
QIcon trayIconImage(const QColor &ink);

// The side of the icon's picture, in points.
constexpr int trayIconImageSide = 18;

// What the tray shows around the icon, from `grab`, a picture of the icon's
// place on screen with the icon's picture (`glyphSide` pixels) centred in
// it: the median colour of the pixels outside the picture's square. None for
// a null grab or a place the picture fills (nothing of the tray shows).
std::optional<QColor> trayBackground(const QImage &grab, int glyphSide);

// The ink that reads in the tray: on a known `background`, light on dark and
// dark on light. Unknown (a tray that cannot be looked at, as on Wayland):
// light on desktops whose bar is dark whatever the theme (GNOME, named in
// `currentDesktops`, XDG_CURRENT_DESKTOP), else the palette's ink.
QColor trayInk(const std::optional<QColor> &background, const QString &currentDesktops);

// The shape, worked out once: the bundled "TrayIconImage" picture, else the
// bundled camera viewfinder symbol, else an empty 18 x 18 picture.
QIcon trayIconImageShape();

// The same chain with the resource paths given, for tests.
QIcon loadTrayIconImage(const QString &pngPath, const QString &symbolPath);

// `shape` as a monochrome icon in `ink`, 18 x 18 and twice that, also centred
// in the larger squares trays ask for.
QIcon templateIcon(const QIcon &shape, const QColor &ink);

} // namespace velkin
