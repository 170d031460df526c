#pragma once

#include "editor/preview_geometry.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace velkin {

class AnnotationGestureOverlay;
class CompositionLayer;
class EditorModel;

// The middle of the editor: the finished image fitted into the free space
// (a checkerboard behind it for the transparent background), the gesture
// overlay over the image while a tool is selected, and the text field in
// which a new label is typed.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void followModel();
    void followLabel();

    EditorModel &m_model;
    PreviewGeometry m_geometry;
    QSizeF m_laidOutCanvas;
    CompositionLayer *m_composition = nullptr;
    AnnotationGestureOverlay *m_overlay = nullptr;
    QLineEdit *m_labelField = nullptr;
    std::optional<QUuid> m_fieldLabel;
};

} // namespace velkin
