/*
 * Maps symbol names to SVG resource paths and renders them as single-colour pixmaps: the SVG is
 * rasterised at the device pixel size, then every pixel takes the colour while keeping its alpha.
 */
#include "support/symbol_icons.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace velkin::symbols {

namespace {

// One line per symbol; the SVG files are listed in CMakeLists.txt.
const QHash<QString, QString> &table()
{
    // An unknown name gives an empty path from value(), which the pixmap functions treat as no
    // symbol.
    static const QHash<QString, QString> files {
        {QStringLiteral("camera.viewfinder"), QStringLiteral(":/symbols/camera.viewfinder.svg")},
        {QStringLiteral("display"), QStringLiteral(":/symbols/display.svg")},
        {QStringLiteral("exclamationmark.triangle.fill"),
            QStringLiteral(":/symbols/exclamationmark.triangle.fill.svg")},
        {QStringLiteral("macwindow"), QStringLiteral(":/symbols/macwindow.svg")},
        {QStringLiteral("rectangle.dashed"), QStringLiteral(":/symbols/rectangle.dashed.svg")},
    };
    return files;
}

} // namespace

QStringList names()
{
    QStringList all = table().keys();
    // keys() has no set order, so sorting keeps the list the same from run to run.
    all.sort();
    return all;
}

QString resourcePath(const QString &name)
{
    return table().value(name);
}

QImage tinted(const QImage &shape, const QColor &color)
{
    QImage image = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn scales the fill colour by the destination's alpha, so the shape's outline and edges
    // stay and only its colour changes.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QPixmap tinted(const QString &name, QSize size, const QColor &color, qreal devicePixelRatio)
{
    const QString path = resourcePath(name);
    if (path.isEmpty() || size.isEmpty())
        return {};
    // Ratios below 1 are raised to 1. A 16×16 size at ratio 1.5 is read at 24×24, and the pixmap
    // then reports 16×16 logical pixels.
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
