#pragma once

#include "editor/preview_geometry.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QLineEdit;
class QScrollBar;

namespace velkin {

class AnnotationGestureOverlay;
class CompositionLayer;
class EditorModel;

// The middle of the editor: the finished image fitted into the free space
// (a checkerboard behind it for the transparent background), the gesture
// overlay over the image while a tool is selected, and the text field in
// which a new label is typed. Zooms (Ctrl+wheel, Ctrl+=, Ctrl+-, Ctrl+0 fits,
// Ctrl+1 shows 100 %) and pans (scroll bars, the wheel, space+drag).
class EditorPreview : public QWidget
{
    Q_OBJECT

public:
    // The drawing area lies this far inside the preview on every side.
    static constexpr int inset = 4;

    explicit EditorPreview(EditorModel &model, QWidget *parent = nullptr);

    // Of the drawing area, which starts at (inset, inset).
    const PreviewGeometry &geometry() const { return m_geometry; }
    CompositionLayer *compositionLayer() const { return m_composition; }
    AnnotationGestureOverlay *gestureOverlay() const { return m_overlay; }
    QLineEdit *labelField() const { return m_labelField; }
    QScrollBar *horizontalScrollBar() const { return m_horizontal; }
    QScrollBar *verticalScrollBar() const { return m_vertical; }

    // None: fitted, as a new editor shows the snap.
    const std::optional<double> &zoom() const { return m_zoom; }
    // `anchor`: the position in this widget that keeps showing the same
    // point; the middle when none.
    void setZoom(std::optional<double> zoom, std::optional<QPointF> anchor = std::nullopt);
    void zoomIn(std::optional<QPointF> anchor = std::nullopt);
    void zoomOut(std::optional<QPointF> anchor = std::nullopt);
    // "150 %"; empty while fitted.
    QString zoomText() const;

Q_SIGNALS:
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void followModel();
    void followLabel();
    void scrollBy(QPointF by);
    QSizeF drawingArea() const;
    bool panEvent(QEvent *event);

    EditorModel &m_model;
    PreviewGeometry m_geometry;
    QSizeF m_laidOutCanvas;
    CompositionLayer *m_composition = nullptr;
    AnnotationGestureOverlay *m_overlay = nullptr;
    QLineEdit *m_labelField = nullptr;
    std::optional<QUuid> m_fieldLabel;
    QScrollBar *m_horizontal = nullptr;
    QScrollBar *m_vertical = nullptr;
    std::optional<double> m_zoom;
    QPointF m_scroll;
    // Space held: a drag pans instead of drawing.
    bool m_spaceHeld = false;
    std::optional<QPointF> m_panFrom;
    double m_announcedFit = -1;
};

} // namespace velkin
