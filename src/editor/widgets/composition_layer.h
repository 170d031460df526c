#pragma once

#include "editor/beautified_snap_painter.h"

#include <QPoint>
#include <QWidget>

#include <optional>

namespace velkin {

class EditorModel;

// The finished image as the preview shows it: the composition laid out at its
// size in points and drawn scaled by the fit, straight onto the screen's
// pixels (sharp at any device pixel ratio). With no tool selected it is the
// drag source of the finished image.
class CompositionLayer : public QWidget
{
    Q_OBJECT

public:
    CompositionLayer(EditorModel &model, QWidget *parent = nullptr);

    // `origin`: where the canvas's top-left lies in this widget, which sits
    // on whole pixels while the canvas may not.
    void setPlacement(double fit, QPointF origin);
    double fit() const { return m_fit; }
    // Drag-out and its help text; off while a tool is selected.
    void setDragSource(bool enabled);
    bool isDragSource() const { return m_dragSource; }

    const BeautifiedSnapPainter &view() const { return m_view; }
    // How often everything under the draft was painted again (benchmarks).
    int basePaintCount() const { return m_basePaints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void startDrag();
    QPointF canvasOrigin() const;
    void paintCanvas(QPainter &painter, BeautifiedSnapPainter::Part part);
    // Where the draft is drawn in this widget, with room for strokes and an
    // arrow's head; empty without a draft.
    QRect draftArea() const;
    void followModel();

    EditorModel &m_model;
    BeautifiedSnapPainter m_view;
    double m_fit = 1;
    QPointF m_origin;
    bool m_dragSource = true;
    std::optional<QPoint> m_pressedAt;
    // Everything but the draft, at this layer's device pixels: a moving
    // draft repaints only itself over it.
    QImage m_base;
    bool m_baseValid = false;
    bool m_draftOnlyChange = false;
    QRect m_draftShown;
    int m_basePaints = 0;
};

} // namespace velkin
