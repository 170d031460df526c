/*
 * Serves monochrome icons from a fixed list of bundled SVG names. A name maps to a resource path
 * only if it is listed. The SVG is rendered straight at the requested pixel size, and its alpha is
 * filled with one colour.
 */
#include "appearance/symbol_icons.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace velkin::symbols {

namespace {

// One line per symbol, each an SVG file of that name listed in CMakeLists.txt.
const QStringList &table()
{
    static const QStringList symbolNames {
        QStringLiteral("arrow-diagonal"),
        QStringLiteral("crop"),
        QStringLiteral("eye-crossed"),
        QStringLiteral("highlighter"),
        QStringLiteral("number-circle"),
        QStringLiteral("rectangle"),
        QStringLiteral("rectangle-dashed"),
        QStringLiteral("redo"),
        QStringLiteral("screen"),
        QStringLiteral("text"),
        QStringLiteral("text-search"),
        QStringLiteral("undo"),
        QStringLiteral("viewfinder"),
        QStringLiteral("warning"),
        QStringLiteral("window"),
    };
    return symbolNames;
}

} // namespace

QStringList names()
{
    return table();
}

QString resourcePath(const QString &name)
{
    // Unknown names give an empty path, which tinted turns into a null pixmap.
    return table().contains(name) ? QStringLiteral(":/symbols/") + name + QStringLiteral(".svg") : QString();
}

QImage tinted(const QImage &shape, const QColor &color)
{
    QImage image = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps each pixel's alpha and replaces its colour with the fill, so transparency and
    // antialiased edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QPixmap tinted(const QString &name, QSize size, const QColor &color, qreal devicePixelRatio)
{
    const QString path = resourcePath(name);
    if (path.isEmpty() || size.isEmpty())
        return {};
    // Ratios below 1 are raised to 1. Example: 16 x 16 at ratio 1.5 reads the SVG at 24 x 24
    // pixels, and the pixmap's ratio makes it 16 x 16 logical again.
    const qreal ratio = std::max<qreal>(devicePixelRatio, 1.0);
    // Rendered at the final pixel size rather than scaled from a small bitmap.
    QImageReader reader(path);
    reader.setScaledSize(
        QSize(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))));
    const QImage shape = reader.read();
    if (shape.isNull())
        return {};
    QPixmap result = QPixmap::fromImage(tinted(shape, color));
    result.setDevicePixelRatio(ratio);
    return result;
}

QPixmap pixmap(const QString &name, int side, qreal devicePixelRatio, const QColor &color)
{
    return tinted(name, QSize(side, side), color, devicePixelRatio);
}

} // namespace velkin::symbols
