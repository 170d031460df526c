#include "editor/beautified_snap_painter.h"

#include "editor/annotation_painter.h"
#include "editor/editor_model.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velkin {

namespace {

DropShadow::Style cardShadow()
{
    QColor colour(Qt::black);
    colour.setAlphaF(0.3f);
    return DropShadow::Style {colour, 22, QPointF(0, 10)};
}

} // namespace

BeautifiedSnapPainter::BeautifiedSnapPainter(const EditorModel &model, std::optional<QUuid> hiddenTextID)
    : m_model(model)
    , m_hiddenTextID(hiddenTextID)
    , m_shadow(cardShadow())
{
}

QSizeF BeautifiedSnapPainter::size() const
{
    return m_model.canvasSize();
}

void BeautifiedSnapPainter::paint(QPainter &painter, Part part)
{
    const QSizeF canvas = m_model.canvasSize();
    const double padding = m_model.padding();
    const double radius = m_model.cornerRadius();
    // A crop shows part of the image: the card is that part, and the marks
    // are drawn where they lie over it and clipped at its edges.
    const QRectF visible = m_model.visibleRect();
    const QRectF card(QPointF(padding, padding), visible.size());
    if (part == Part::draftOnly && !m_model.draft())
        return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (part != Part::draftOnly) {
        fillBackground(painter, m_model.background(), QRectF(QPointF(0, 0), canvas));
        if (m_model.shadowEnabled())
            m_shadow.paint(painter, card, radius);
    }

    if (radius > 0) {
        QPainterPath shape;
        shape.addRoundedRect(card, radius, radius);
        painter.setClipPath(shape, Qt::IntersectClip);
    } else {
        painter.setClipRect(card, Qt::IntersectClip);
    }
    if (part != Part::draftOnly) {
        const QImage &image = m_model.snap().image;
        if (visible.size() == m_model.imageSize()) {
            painter.drawImage(card, image);
        } else {
            const double scale = m_model.imageSize().width() > 0 ? image.width() / m_model.imageSize().width() : 1;
            painter.drawImage(card, image, QRectF(visible.topLeft() * scale, visible.size() * scale));
        }
    }
    painter.translate(card.topLeft() - visible.topLeft());
    if (part == Part::draftOnly)
        AnnotationPainter::paintAnnotation(painter, *m_model.draft(), m_model);
    else
        AnnotationPainter::paint(painter, m_model, m_hiddenTextID, part == Part::everything);
    painter.restore();
}

QImage BeautifiedSnapPainter::render(double scale)
{
    const QSizeF canvas = m_model.canvasSize();
    const QSize pixels(
        static_cast<int>(std::lround(canvas.width() * scale)), static_cast<int>(std::lround(canvas.height() * scale)));
    if (pixels.isEmpty())
        return {};
    // Every preset but transparent covers the whole canvas with opaque paint,
    // so the result has no transparency to keep: an opaque bitmap is then the
    // same picture, cheaper to paint and to encode.
    const bool opaque = m_model.background() != BackgroundPreset::transparent;
    QImage image(pixels, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(scale);
    if (!opaque)
        image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

} // namespace velkin
