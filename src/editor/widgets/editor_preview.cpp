#include "editor/widgets/editor_preview.h"

#include "editor/checkerboard.h"
#include "editor/editor_model.h"
#include "editor/widgets/annotation_gesture_overlay.h"
#include "editor/widgets/composition_layer.h"
#include "editor/widgets/editor_colours.h"

#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velkin {

EditorPreview::EditorPreview(EditorModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_composition(new CompositionLayer(model, this))
    , m_overlay(new AnnotationGestureOverlay(model, this))
    , m_labelField(new QLineEdit(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(2 * inset + 2 * int(previewMargin), 2 * inset + 2 * int(previewMargin));

    QFont fieldFont = m_labelField->font();
    fieldFont.setPixelSize(13);
    m_labelField->setFont(fieldFont);
    m_labelField->setPlaceholderText(QStringLiteral("Label"));
    m_labelField->setFixedWidth(int(labelFieldWidth));
    m_labelField->hide();
    connect(m_labelField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_fieldLabel)
            return;
        if (const auto binding = m_model.textBinding(*m_fieldLabel))
            binding->set(text);
    });
    connect(m_labelField, &QLineEdit::returnPressed, this, [this] { m_model.commitTextEditing(); });

    connect(&m_model, &EditorModel::changed, this, &EditorPreview::followModel);
    // The checkerboard behind a transparent canvas is painted here.
    connect(&m_model, &EditorModel::backgroundChanged, this, qOverload<>(&QWidget::update));
    followModel();
}

void EditorPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), editorColours::underPage(palette()));
    if (m_model.background() == BackgroundPreset::transparent) {
        const QRectF canvas(m_geometry.canvasOrigin + QPointF(inset, inset), m_geometry.displayedCanvas);
        Checkerboard::paint(painter, canvas);
    }
}

void EditorPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void EditorPreview::relayout()
{
    const QSizeF area(std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset));
    m_laidOutCanvas = m_model.canvasSize();
    const QRectF visible = m_model.visibleRect();
    m_geometry = previewGeometry(area, m_model.canvasSize(), visible.size());
    const QPointF offset(inset, inset);

    // Children sit on whole logical pixels; the painter's scale uses the
    // exact fit, so image points still map exactly through it.
    const QRectF canvas(m_geometry.canvasOrigin + offset, m_geometry.displayedCanvas);
    const QRect canvasPixels = canvas.toAlignedRect();
    m_composition->setGeometry(canvasPixels);
    m_composition->setPlacement(m_geometry.fit, canvas.topLeft() - QPointF(canvasPixels.topLeft()));
    const QRectF image(m_geometry.imageOrigin + offset, m_geometry.displayedImage);
    const QRect imagePixels = image.toAlignedRect();
    m_overlay->setGeometry(imagePixels);
    // Image points map to the overlay from the image's own corner, which lies
    // outside it when a crop hides the top or left.
    m_overlay->setPlacement(
        m_geometry.fit, image.topLeft() - QPointF(imagePixels.topLeft()) - visible.topLeft() * m_geometry.fit);
    followLabel();
    update();
}

void EditorPreview::followModel()
{
    const bool gestures = m_model.activeTool().has_value() || m_model.pendingCrop().has_value();
    m_composition->setDragSource(!gestures);
    m_overlay->setVisible(gestures);
    // Only the padding changes the fit; the composition layer repaints
    // itself, a moving draft only where it moves.
    if (m_model.canvasSize() != m_laidOutCanvas)
        relayout();
    else
        followLabel();
}

void EditorPreview::followLabel()
{
    std::optional<QUuid> shown;
    QPointF start;
    if (const auto &id = m_model.editingTextID()) {
        const auto &annotations = m_model.annotations();
        const auto label = std::find_if(
            annotations.cbegin(), annotations.cend(), [&id](const Annotation &a) { return a.id == *id; });
        if (label != annotations.cend() && m_model.textBinding(*id)) {
            shown = id;
            start = label->start;
        }
    }
    if (!shown) {
        m_fieldLabel.reset();
        if (m_labelField->isVisible()) {
            m_labelField->hide();
            m_labelField->clear();
        }
        return;
    }

    const bool newField = m_fieldLabel != shown || !m_labelField->isVisible();
    m_fieldLabel = shown;
    const QString text = m_model.textBinding(*shown)->get();
    if (m_labelField->text() != text)
        m_labelField->setText(text);
    const QPointF centre
        = labelFieldCentre(m_geometry, start - m_model.visibleRect().topLeft()) + QPointF(inset, inset);
    const QSize size(int(labelFieldWidth), m_labelField->sizeHint().height());
    m_labelField->setGeometry(int(std::lround(centre.x() - size.width() / 2.0)),
        int(std::lround(centre.y() - size.height() / 2.0)), size.width(), size.height());
    if (newField) {
        m_labelField->show();
        m_labelField->raise();
        m_labelField->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace velkin
