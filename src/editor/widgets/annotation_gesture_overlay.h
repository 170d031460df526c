#pragma once

#include <QPointF>
#include <QRect>
#include <QWidget>

class QPainter;

#include "editor/crop_geometry.h"

#include <optional>

namespace velkin {

class EditorModel;

// Lies exactly over the displayed image while a tool is selected or a crop
// is being chosen, and turns each mouse drag into the model's drag calls, in
// image points (its own positions divided by the fit, unclamped). A click is
// a drag whose first and last points are equal; a double click on a label
// types in it again. Draws the selected mark's handles, and while cropping
// dims what lies outside the crop and shows its grips.
class AnnotationGestureOverlay : public QWidget
{
    Q_OBJECT

public:
    // The side of a handle's square on screen.
    static constexpr int handleSide = 9;

    AnnotationGestureOverlay(EditorModel &model, QWidget *parent = nullptr);

    // `origin`: where the image's top-left lies in this widget, which sits
    // on whole pixels while the image may not.
    void setPlacement(double fit, QPointF origin);
    double fit() const { return m_fit; }
    // Where an image point is shown in this widget.
    QPointF toWidget(QPointF imagePoint) const { return m_origin + imagePoint * m_fit; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPointF imagePoint(QPointF position) const;
    // The handles of the selected mark (as it is being reshaped, if so) and
    // its outline, in this widget's pixels.
    QRect selectionArea() const;
    void followModel();
    void paintCrop(QPainter &painter, const QRectF &crop);
    void cropPressed(QPointF position);
    void cropMoved(QPointF position);

    EditorModel &m_model;
    double m_fit = 1;
    QPointF m_origin;
    std::optional<QPointF> m_first;
    QRect m_shownSelection;
    // The crop gesture: the rectangle and grip taken hold of (none: a new
    // rectangle from the press).
    std::optional<QRectF> m_cropAtPress;
    std::optional<CropGrip> m_cropGrip;
};

} // namespace velkin
