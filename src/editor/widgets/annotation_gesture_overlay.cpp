#include "editor/widgets/annotation_gesture_overlay.h"

#include "editor/editor_model.h"
#include "editor/preview_geometry.h"

#include <QMouseEvent>

namespace velkin {

AnnotationGestureOverlay::AnnotationGestureOverlay(EditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setCursor(Qt::CrossCursor);
}

QPointF AnnotationGestureOverlay::imagePoint(QPointF position) const
{
    return imagePointFromOverlay(position - m_origin, m_fit);
}

void AnnotationGestureOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_first = event->position();
    m_model.dragChanged(imagePoint(*m_first), imagePoint(*m_first));
}

void AnnotationGestureOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_first)
        return QWidget::mouseMoveEvent(event);
    m_model.dragChanged(imagePoint(*m_first), imagePoint(event->position()));
}

void AnnotationGestureOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_first || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPointF first = *m_first;
    m_first.reset();
    m_model.dragEnded(imagePoint(first), imagePoint(event->position()));
}

} // namespace velkin
