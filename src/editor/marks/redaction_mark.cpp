#include "editor/marks/redaction_mark.h"

#include <QPainter>
#include <QPainterPath>

namespace velkin {

void RedactionMark::paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const
{
    const QRectF area = mark.rect();
    static const std::optional<QImage> none;
    const std::optional<QImage> &made = context.blocks ? context.blocks() : none;
    if (!made) {
        painter.fillRect(area, Qt::black);
        return;
    }
    // The blocks lie over the whole image, aligned with its pixels; the
    // redaction shows them only inside its rectangle.
    const QImage &blocks = *made;
    const QSizeF image = context.imageSize;
    QBrush brush(blocks);
    brush.setTransform(QTransform::fromScale(image.width() / blocks.width(), image.height() / blocks.height()));
    QPainterPath path;
    path.addRect(area);
    painter.fillPath(path, brush);
}

} // namespace velkin
