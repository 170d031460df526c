#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace velkin {

// The program's own symbol images, by symbol name ("rectangle",
// "arrow.uturn.backward", ...): monochrome SVGs in the resources, drawn in
// one colour. The names of the toolbar's symbols are listed here once.
namespace symbols {

inline const QString arrow = QStringLiteral("arrow.up.right");
inline const QString rectangle = QStringLiteral("rectangle");
inline const QString textLabel = QStringLiteral("textformat");
inline const QString highlighter = QStringLiteral("highlighter");
inline const QString pixelate = QStringLiteral("eye.slash");
inline const QString undo = QStringLiteral("arrow.uturn.backward");

// ":/icons/<name>.svg".
QString resourcePath(const QString &name);

// The symbol at `size` logical pixels in `colour`, rendered at
// `devicePixelRatio` so it stays sharp on dense screens. Null when the
// symbol does not exist.
QPixmap tinted(const QString &name, QSize size, const QColor &colour, qreal devicePixelRatio);

} // namespace symbols

} // namespace velkin
