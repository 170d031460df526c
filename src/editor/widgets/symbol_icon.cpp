/*
 * Renders a named SVG from the :/icons/ resources as a one-colour pixmap, sized for a given device
 * pixel ratio.
 */
#include "editor/widgets/symbol_icon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace velkin::symbols {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

QPixmap tinted(const QString &name, QSize size, const QColor &colour, qreal devicePixelRatio)
{
    QSvgRenderer renderer(resourcePath(name));
    // A missing or unparsable icon, or an empty size, gives a null pixmap.
    if (!renderer.isValid() || size.isEmpty())
        return {};
    // A ratio of zero or less falls back to 1; pixel sizes round up, so 17 points at ratio 1.5
    // give a 26 x 26 image.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
        // The drawing's coverage, in the wanted colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
    // With the ratio set, that 26 x 26 pixmap reports 17 x 17 to whoever draws it.
    image.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(std::move(image));
}

} // namespace velkin::symbols
