#include "editor/editor_model.h"

#include "editor/pixellation.h"
#include "support/screen_pixels.h"

#include <algorithm>

namespace velkin {

namespace {

// A drag smaller than this in both directions is a click, not a mark.
constexpr double minimumMarkSize = 3;

Annotation newAnnotation(AnnotationTool tool, QPointF start, QPointF end)
{
    return Annotation {QUuid::createUuid(), tool, start, end, QString()};
}

} // namespace

TextBinding::TextBinding(EditorModel *model, const QUuid &id)
    : m_model(model)
    , m_id(id)
{
}

QString TextBinding::get() const
{
    if (!m_model)
        return {};
    const Annotation *annotation = m_model->findAnnotation(m_id);
    return annotation ? annotation->text : QString();
}

void TextBinding::set(const QString &value) const
{
    if (!m_model || !m_model->findAnnotation(m_id))
        return;
    QList<Annotation> annotations = m_model->annotations();
    for (Annotation &annotation : annotations) {
        if (annotation.id == m_id) {
            annotation.text = value;
            break;
        }
    }
    m_model->setAnnotations(std::move(annotations));
}

EditorModel::EditorModel(const Snap &snap, std::optional<QString> ocrText, Pixellator pixellator, QObject *parent)
    : QObject(parent)
    , m_snap(snap)
    , m_imagePixelSize(snap.image.size())
    , m_ocrText(std::move(ocrText))
    , m_pixellator(std::move(pixellator))
{
    if (!m_pixellator) {
        m_pixellator = [](const QImage &image) { return pixellate(image, pixellationBlockSize(image.width())); };
    }
    // Captures come opaque; this keeps an RGB32 image from elsewhere whose
    // fourth byte is not 0xff from being painted as see-through.
    m_snap.image = withOpaqueRgb32Bytes(std::move(m_snap.image));
}

QSizeF EditorModel::imageSize() const
{
    const double scale = m_snap.scale > 0 ? m_snap.scale : 1;
    return QSizeF(m_imagePixelSize.width() / scale, m_imagePixelSize.height() / scale);
}

QSizeF EditorModel::canvasSize() const
{
    const QSizeF image = imageSize();
    return QSizeF(image.width() + 2 * m_padding, image.height() + 2 * m_padding);
}

void EditorModel::setPadding(double padding)
{
    m_padding = padding;
    Q_EMIT paddingChanged();
    Q_EMIT changed();
}

void EditorModel::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    Q_EMIT cornerRadiusChanged();
    Q_EMIT changed();
}

void EditorModel::setShadowEnabled(bool enabled)
{
    m_shadowEnabled = enabled;
    Q_EMIT shadowEnabledChanged();
    Q_EMIT changed();
}

void EditorModel::setBackground(BackgroundPreset preset)
{
    m_background = preset;
    Q_EMIT backgroundChanged();
    Q_EMIT changed();
}

void EditorModel::setOcrText(const std::optional<QString> &text)
{
    m_ocrText = text;
    Q_EMIT ocrTextChanged();
    Q_EMIT changed();
}

void EditorModel::setAnnotations(QList<Annotation> annotations)
{
    m_annotations = std::move(annotations);
    Q_EMIT annotationsChanged();
    Q_EMIT changed();
}

void EditorModel::setDraft(std::optional<Annotation> draft)
{
    m_draft = std::move(draft);
    Q_EMIT draftChanged();
    Q_EMIT changed();
}

void EditorModel::setEditingTextID(std::optional<QUuid> id)
{
    m_editingTextID = id;
    Q_EMIT editingTextIDChanged();
    Q_EMIT changed();
}

void EditorModel::setActiveTool(std::optional<AnnotationTool> tool)
{
    m_activeTool = tool;
    Q_EMIT activeToolChanged();
    Q_EMIT changed();
}

QPointF EditorModel::clamped(QPointF point) const
{
    const QSizeF size = imageSize();
    return QPointF(std::min(std::max(point.x(), 0.0), size.width()), std::min(std::max(point.y(), 0.0), size.height()));
}

Annotation *EditorModel::findAnnotation(const QUuid &id)
{
    auto found = std::find_if(m_annotations.begin(), m_annotations.end(),
        [&id](const Annotation &annotation) { return annotation.id == id; });
    return found == m_annotations.end() ? nullptr : &*found;
}

void EditorModel::dragChanged(QPointF first, QPointF current)
{
    if (!m_activeTool || *m_activeTool == AnnotationTool::text)
        return;
    if (!m_draft) {
        setDraft(newAnnotation(*m_activeTool, clamped(first), clamped(current)));
        return;
    }
    Annotation moved = *m_draft;
    moved.end = clamped(current);
    setDraft(std::move(moved));
}

void EditorModel::dragEnded(QPointF first, QPointF last)
{
    if (!m_activeTool) {
        setDraft(std::nullopt);
        return;
    }
    if (*m_activeTool == AnnotationTool::text) {
        commitTextEditing();
        pushUndoSnapshot();
        const QPointF corner = clamped(first);
        Annotation label = newAnnotation(AnnotationTool::text, corner, corner);
        const QUuid id = label.id;
        QList<Annotation> annotations = m_annotations;
        annotations.append(std::move(label));
        setAnnotations(std::move(annotations));
        setEditingTextID(id);
        setDraft(std::nullopt);
        return;
    }
    // The size test uses the gesture's own points: a drag that starts outside
    // the image is measured as the hand moved, then stored clamped.
    const QRectF gesture = Annotation {{}, *m_activeTool, first, last, {}}.rect();
    if (gesture.width() >= minimumMarkSize || gesture.height() >= minimumMarkSize) {
        pushUndoSnapshot();
        QList<Annotation> annotations = m_annotations;
        annotations.append(newAnnotation(*m_activeTool, clamped(first), clamped(last)));
        setAnnotations(std::move(annotations));
    }
    setDraft(std::nullopt);
}

void EditorModel::commitTextEditing()
{
    if (!m_editingTextID)
        return;
    const QUuid id = *m_editingTextID;
    setEditingTextID(std::nullopt);
    const Annotation *label = findAnnotation(id);
    if (!label || !label->text.trimmed().isEmpty())
        return;
    QList<Annotation> annotations = m_annotations;
    annotations.removeIf([&id](const Annotation &annotation) { return annotation.id == id; });
    setAnnotations(std::move(annotations));
}

void EditorModel::selectTool(AnnotationTool tool)
{
    commitTextEditing();
    setActiveTool(m_activeTool == tool ? std::nullopt : std::optional<AnnotationTool>(tool));
}

void EditorModel::pushUndoSnapshot()
{
    m_undoStack.append(m_annotations);
    while (m_undoStack.size() > maxUndoSnapshots)
        m_undoStack.removeFirst();
}

void EditorModel::undo()
{
    commitTextEditing();
    if (m_undoStack.isEmpty())
        return;
    setAnnotations(m_undoStack.takeLast());
}

std::optional<TextBinding> EditorModel::textBinding(const QUuid &id)
{
    if (!findAnnotation(id))
        return std::nullopt;
    return TextBinding(this, id);
}

const std::optional<QImage> &EditorModel::pixelatedImage() const
{
    // Released pixels: nothing to block out until the image is back.
    if (!m_pixelatedComputed && !m_snap.image.isNull()) {
        m_pixelatedComputed = true;
        m_pixelatedImage = m_pixellator(m_snap.image);
    }
    return m_pixelatedImage;
}

void EditorModel::releaseImages()
{
    m_snap.image = QImage();
    m_pixelatedImage.reset();
    m_pixelatedComputed = false;
}

bool EditorModel::restoreImage(const QImage &image)
{
    if (image.size() != m_imagePixelSize)
        return false;
    m_snap.image = withOpaqueRgb32Bytes(image);
    Q_EMIT changed();
    return true;
}

} // namespace velkin
