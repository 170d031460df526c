/*
 * Turns mouse gestures over the displayed image into the editor model's drag, crop and label
 * calls, and paints either the selected mark's handles or the pending crop's dimming and grips on
 * top. Positions go from widget pixels to image points through the fit and origin set by
 * setPlacement, which also gives the model its hit slop. While a crop is pending, a press takes
 * hold of a grip or starts a new rectangle, and moves reshape the pending crop; otherwise press,
 * move and release go to dragChanged and dragEnded. Repaints follow the model's changed signal.
 */
#include "editor/widgets/annotation_gesture_overlay.h"

#include "appearance/palette.h"
#include "editor/editor_model.h"
#include "editor/mark_kinds.h"
#include "editor/preview_geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velkin {

namespace {

// A press this far from a thin mark, on screen, still picks it up.
constexpr double screenHitSlop = 4;

// The selected mark as it stands now: the draft when the selection is the mark being reshaped,
// otherwise the stored annotation with that id. None when nothing is selected or the id is not
// found.
std::optional<Annotation> selectedMark(const EditorModel &model)
{
    const auto &id = model.selectedID();
    if (!id)
        return std::nullopt;
    if (model.draft() && model.draft()->id == *id)
        return model.draft();
    const auto &marks = model.annotations();
    const auto found = std::find_if(marks.cbegin(), marks.cend(), [&id](const Annotation &a) { return a.id == *id; });
    return found == marks.cend() ? std::nullopt : std::optional<Annotation>(*found);
}

} // namespace

AnnotationGestureOverlay::AnnotationGestureOverlay(EditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setCursor(Qt::CrossCursor);
    connect(&m_model, &EditorModel::changed, this, &AnnotationGestureOverlay::followModel);
}

void AnnotationGestureOverlay::setPlacement(double fit, QPointF origin)
{
    m_fit = fit;
    m_origin = origin;
    // The slop stays fixed on screen, so the model gets it in image points: at a fit of 0.5, 4
    // pixels become 8 points. A fit of zero or less leaves the model's slop unchanged.
    if (fit > 0)
        m_model.setHitSlop(screenHitSlop / fit);
    followModel();
}

QPointF AnnotationGestureOverlay::imagePoint(QPointF position) const
{
    return imagePointFromOverlay(position - m_origin, m_fit);
}

QRect AnnotationGestureOverlay::selectionArea() const
{
    const auto mark = selectedMark(m_model);
    if (!mark)
        return {};
    const MarkKind &kind = markKind(mark->tool);
    const QRectF bounds = kind.bounds(*mark);
    QRectF area(toWidget(bounds.topLeft()), toWidget(bounds.bottomRight()));
    for (const QPointF &handle : kind.handles(*mark)) {
        const QPointF centre = toWidget(handle);
        area |= QRectF(centre - QPointF(handleSide, handleSide) / 2, QSizeF(handleSide, handleSide));
    }
    // Three more pixels on each side cover the dashed frame drawn 2 pixels outside the bounds,
    // plus its pen.
    return area.toAlignedRect().adjusted(-3, -3, 3, 3);
}

void AnnotationGestureOverlay::followModel()
{
    // The dimming covers the whole widget, so a pending crop or a crop gesture repaints all of it.
    // Clearing the shown selection makes the next call outside a crop repaint the selection
    // afresh.
    if (m_model.pendingCrop() || m_cropAtPress) {
        update();
        m_shownSelection = QRect();
        return;
    }
    // Only where the selection was and is now: the image under it is not
    // painted again.
    const QRect area = selectionArea();
    if (area != m_shownSelection) {
        update(m_shownSelection);
        update(area);
    } else if (!area.isEmpty()) {
        update(area);
    }
    m_shownSelection = area;
}

void AnnotationGestureOverlay::paintCrop(QPainter &painter, const QRectF &crop)
{
    const QRectF shown(toWidget(crop.topLeft()), toWidget(crop.bottomRight()));
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    // With the path's default odd-even fill, the crop is a hole in the widget's rectangle, so only
    // the outside is dimmed.
    outside.addRect(shown);
    painter.fillPath(outside, QColor(0, 0, 0, 115));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel line on whole pixels inside the crop.
    painter.drawRect(shown.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(palette::tealAccent(), 1.5));
    painter.setBrush(Qt::white);
    for (const QPointF &grip : cropGripPoints(crop)) {
        const QPointF centre = toWidget(grip);
        // The 0.75 inset on each side keeps the 1.5-wide pen inside the handleSide square.
        painter.drawRect(QRectF(centre - QPointF(handleSide, handleSide) / 2 + QPointF(0.75, 0.75),
            QSizeF(handleSide - 1.5, handleSide - 1.5)));
    }
}

void AnnotationGestureOverlay::paintEvent(QPaintEvent *)
{
    if (const auto &crop = m_model.pendingCrop()) {
        QPainter painter(this);
        paintCrop(painter, *crop);
        return;
    }
    const auto mark = selectedMark(m_model);
    if (!mark)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const MarkKind &kind = markKind(mark->tool);
    const QList<QPointF> handles = kind.handles(*mark);
    if (handles.isEmpty()) {
        // Marks that only move show a dashed frame instead.
        const QRectF bounds = kind.bounds(*mark);
        QPen frame(palette::tealAccent(), 1, Qt::DashLine);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(toWidget(bounds.topLeft()), toWidget(bounds.bottomRight())).adjusted(-2, -2, 2, 2));
        return;
    }
    painter.setPen(QPen(palette::tealAccent(), 1.5));
    painter.setBrush(Qt::white);
    for (const QPointF &handle : handles) {
        const QPointF centre = toWidget(handle);
        painter.drawRect(QRectF(centre - QPointF(handleSide, handleSide) / 2 + QPointF(0.75, 0.75),
            QSizeF(handleSide - 1.5, handleSide - 1.5)));
    }
}

void AnnotationGestureOverlay::cropPressed(QPointF position)
{
    const QRectF crop = *m_model.pendingCrop();
    // A grip counts as within reach when it is within handleSide screen pixels, converted to image
    // points: at a fit of 0.5, that is 18 points.
    const double reach = m_fit > 0 ? handleSide / m_fit : handleSide;
    m_cropAtPress = crop;
    // When no grip is under the press, the drag draws a new rectangle.
    m_cropGrip = cropGripAt(crop, imagePoint(position), reach);
}

void AnnotationGestureOverlay::cropMoved(QPointF position)
{
    const QPointF first = imagePoint(*m_first);
    const QPointF current = imagePoint(position);
    const QRectF whole(QPointF(0, 0), m_model.imageSize());
    // Reshaped from the rectangle held at the press by the whole offset since the press, so each
    // move starts from the same rectangle.
    if (m_cropGrip)
        m_model.setPendingCrop(reshapedCrop(*m_cropAtPress, *m_cropGrip, current - first, whole));
    else
        m_model.setPendingCrop(QRectF(first, current).normalized() & whole);
}

void AnnotationGestureOverlay::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_first = event->position();
    if (m_model.pendingCrop())
        return cropPressed(*m_first);
    // A press is a drag whose two ends are equal, so the model sees a click the same way as any
    // other drag.
    m_model.dragChanged(imagePoint(*m_first), imagePoint(*m_first));
}

void AnnotationGestureOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_first)
        return QWidget::mouseMoveEvent(event);
    // Moves during a press that began a crop gesture go to the crop, not to the model's drag.
    if (m_cropAtPress)
        return cropMoved(event->position());
    m_model.dragChanged(imagePoint(*m_first), imagePoint(event->position()));
}

void AnnotationGestureOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_first || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const QPointF first = *m_first;
    m_first.reset();
    // Ending a crop gesture just lets go; the pending crop keeps the shape the last move gave it.
    if (m_cropAtPress) {
        m_cropAtPress.reset();
        m_cropGrip.reset();
        return;
    }
    m_model.dragEnded(imagePoint(first), imagePoint(event->position()));
}

void AnnotationGestureOverlay::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_model.pendingCrop())
        return QWidget::mouseDoubleClickEvent(event);
    // Only a stored text annotation under the point counts as a label; the draft is not looked at
    // here.
    const auto id = m_model.markAt(imagePoint(event->position()));
    const bool onLabel = id
        && std::any_of(m_model.annotations().cbegin(), m_model.annotations().cend(),
            [&id](const Annotation &a) { return a.id == *id && a.tool == AnnotationTool::text; });
    if (onLabel) {
        m_model.editLabel(*id);
        return;
    }
    // Otherwise the second click of a double click is a click of its own.
    mousePressEvent(event);
}

} // namespace velkin
