#include "editor/widgets/composition_layer.h"

#include "editor/drag_export.h"
#include "editor/editor_model.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace velkin {

CompositionLayer::CompositionLayer(EditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(model)
{
    setDragSource(true);
}

void CompositionLayer::setPlacement(double fit, QPointF origin)
{
    if (m_fit == fit && m_origin == origin)
        return;
    m_fit = fit;
    m_origin = origin;
    update();
}

void CompositionLayer::setDragSource(bool enabled)
{
    m_dragSource = enabled;
    setToolTip(enabled ? QStringLiteral("Drag to share the finished image") : QString());
    if (!enabled)
        m_pressedAt.reset();
}

void CompositionLayer::paintEvent(QPaintEvent *)
{
    if (m_fit <= 0)
        return;
    QPainter painter(this);
    // The canvas starts on a whole device pixel, or at a fractional ratio
    // (1.5) every pixel of an unscaled snap would be blended with the next.
    const qreal ratio = devicePixelRatioF();
    const QPointF inWindow = QPointF(mapTo(window(), QPoint(0, 0))) + m_origin;
    const QPointF snapped(std::round(inWindow.x() * ratio) / ratio, std::round(inWindow.y() * ratio) / ratio);
    painter.translate(m_origin + (snapped - inWindow));
    painter.scale(m_fit, m_fit);
    m_view.setHiddenTextID(m_model.editingTextID());
    m_view.paint(painter);
}

void CompositionLayer::mousePressEvent(QMouseEvent *event)
{
    if (m_dragSource && event->button() == Qt::LeftButton)
        m_pressedAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void CompositionLayer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragSource && m_pressedAt && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedAt.reset();
        startDrag();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CompositionLayer::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedAt.reset();
    QWidget::mouseReleaseEvent(event);
}

void CompositionLayer::startDrag()
{
    // Rendered and written now, as the drag begins; a drag whose file could
    // not be made still happens, carrying nothing.
    std::unique_ptr<QMimeData> data = dragItemProvider(m_model);
    if (!data)
        data = std::make_unique<QMimeData>();
    auto *drag = new QDrag(this); // owned by this layer, deleted with it or by Qt after exec
    drag->setMimeData(data.release()); // the drag owns its data
    const QPixmap shown = grab();
    if (!shown.isNull()) {
        const QPixmap thumbnail
            = shown.scaled(QSize(160, 160) * shown.devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        drag->setPixmap(thumbnail);
        drag->setHotSpot(QPoint(thumbnail.width(), thumbnail.height()) / (2 * thumbnail.devicePixelRatio()));
    }
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace velkin
