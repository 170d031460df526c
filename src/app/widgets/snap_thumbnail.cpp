/*
 * Draws a recent snap as a small rounded button: the snap's image cropped and scaled to the frame,
 * a dark tint while pressed, and a thin border that grows stronger on focus or hover. The scaled
 * crop is cached in m_face. It is rebuilt only when the frame's pixel size at the current device
 * pixel ratio changes.
 */
#include "app/widgets/snap_thumbnail.h"

#include "app/thumbnail_geometry.h"
#include "app/widgets/panel_style.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velkin {

SnapThumbnail::SnapThumbnail(const Snap &snap, QWidget *parent)
    : QAbstractButton(parent)
    , m_snap(snap)
{
    setToolTip(helpText(snap.kind));
    setAccessibleName(helpText(snap.kind));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(frameSize);
    // Hover tracking makes the widget repaint on enter and leave, so the border follows
    // underMouse().
    setAttribute(Qt::WA_Hover);
}

QString SnapThumbnail::helpText(Snap::Kind kind)
{
    return kindTitle(kind) + QStringLiteral(" — open in editor");
}

void SnapThumbnail::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(std::lround(frameSize.width() * ratio), std::lround(frameSize.height() * ratio));
    if (m_face.size() != pixels && !m_snap.image.isNull()) {
        // The whole image is scaled down once, so that the part that shows
        // (the image in points is its pixel size over the snap's scale) comes
        // out at the frame's pixel size; nothing large is copied.
        const QRectF shown = aspectFillSource(m_snap.pointSize(), QSizeF(frameSize));
        // Example: a 2000-pixel-wide image at scale 2 whose shown part is 700 points wide, drawn
        // at ratio 2 (104 pixels across). The factor is 104 / 700 / 2 ≈ 0.074, so the image scales
        // to 149 pixels and the shown part to 104.
        const qreal factor = pixels.width() / shown.width() / m_snap.scale;
        const QSize scaledSize(std::max(1L, std::lround(m_snap.image.width() * factor)),
            std::max(1L, std::lround(m_snap.image.height() * factor)));
        const QImage scaled = m_snap.image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The shown rectangle's corner in points, times scale and factor, is its corner in the
        // scaled image.
        const QPoint origin(
            std::lround(shown.x() * m_snap.scale * factor), std::lround(shown.y() * m_snap.scale * factor));
        m_face = QPixmap::fromImage(scaled.copy(QRect(origin, pixels)));
        m_face.setDevicePixelRatio(ratio);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(QPointF(0, 0), QSizeF(frameSize));
    QPainterPath clip;
    clip.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.drawPixmap(frame, m_face, QRectF(QPointF(0, 0), QSizeF(m_face.size())));
    if (isDown())
        painter.fillRect(frame, QColor(0, 0, 0, 40));
    painter.setClipping(false);

    // A 1-point border inside the rounded frame.
    QPainterPath border;
    // Inset by half a point so the 1-point pen lies wholly inside the frame, with the radius
    // shrunk to match.
    border.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    const bool emphasised = hasFocus() || underMouse();
    painter.setPen(QPen(panelstyle::withOpacity(panelstyle::primary(palette()), emphasised ? 0.45 : 0.15), 1));
    painter.drawPath(border);
}

} // namespace velkin
