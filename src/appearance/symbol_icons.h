#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace velkin::symbols {

// The program's own monochrome icons, one bundled SVG per symbol name
// ("rectangle-dashed", "viewfinder", ...), drawn in any colour.

// Every name in the set.
QStringList names();

// The symbol drawn in `color`, `side` logical pixels square, sharp at
// `devicePixelRatio`. Null for an unknown name or an unreadable file.
QPixmap pixmap(const QString &name, int side, qreal devicePixelRatio, const QColor &color);

// The same for any size: the symbol fills `size` logical pixels.
QPixmap tinted(const QString &name, QSize size, const QColor &color, qreal devicePixelRatio);

// The resource path of a name's SVG, empty for an unknown name.
QString resourcePath(const QString &name);

// Any picture's shape (its alpha) filled with `color`: how a monochrome icon
// follows the colours of where it is shown.
QImage tinted(const QImage &shape, const QColor &color);

} // namespace velkin::symbols
