#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>

namespace velkin {

class EditorModel;

// Lies exactly over the displayed image while a tool is selected and turns
// each mouse drag into the model's drag calls, in image points (its own
// positions divided by the fit, unclamped). A click is a drag whose first
// and last points are equal.
class AnnotationGestureOverlay : public QWidget
{
    Q_OBJECT

public:
    AnnotationGestureOverlay(EditorModel &model, QWidget *parent = nullptr);

    // `origin`: where the image's top-left lies in this widget, which sits
    // on whole pixels while the image may not.
    void setPlacement(double fit, QPointF origin)
    {
        m_fit = fit;
        m_origin = origin;
    }
    double fit() const { return m_fit; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    EditorModel &m_model;
    QPointF imagePoint(QPointF position) const;

    double m_fit = 1;
    QPointF m_origin;
    std::optional<QPointF> m_first;
};

} // namespace velkin
