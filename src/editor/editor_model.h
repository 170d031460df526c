#pragma once

#include "editor/annotation.h"
#include "editor/background_preset.h"
#include "library/snap.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <optional>

namespace velkin {

class EditorModel;

// Reads and writes the text of one label, looked up by id on every use. Holds
// the model weakly: once the model or the label is gone it reads "" and
// ignores writes.
class TextBinding
{
public:
    TextBinding(EditorModel *model, const QUuid &id);
    QString get() const;
    void set(const QString &value) const;

private:
    QPointer<EditorModel> m_model;
    QUuid m_id;
};

// The whole state of one snap's editor: beautification settings, annotations
// with their undo history, the drag in progress, the selected tool and the
// label being typed. Geometry is in image points. Main thread only.
class EditorModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxUndoSnapshots = 50;

    // Produces the redaction image; none when it cannot. Replaceable so the
    // failure path can be exercised.
    using Pixellator = std::function<std::optional<QImage>(const QImage &)>;

    explicit EditorModel(const Snap &snap, std::optional<QString> ocrText = std::nullopt, Pixellator pixellator = {},
        QObject *parent = nullptr);

    const Snap &snap() const { return m_snap; }
    // Image size in points, and the finished image's size: image + 2 x padding.
    QSizeF imageSize() const;
    QSizeF canvasSize() const;

    double padding() const { return m_padding; }
    void setPadding(double padding);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool shadowEnabled() const { return m_shadowEnabled; }
    void setShadowEnabled(bool enabled);
    BackgroundPreset background() const { return m_background; }
    void setBackground(BackgroundPreset preset);
    const std::optional<QString> &ocrText() const { return m_ocrText; }
    void setOcrText(const std::optional<QString> &text);

    // In drawing order; the draft is drawn over all of them.
    const QList<Annotation> &annotations() const { return m_annotations; }
    const std::optional<Annotation> &draft() const { return m_draft; }
    const std::optional<AnnotationTool> &activeTool() const { return m_activeTool; }
    const std::optional<QUuid> &editingTextID() const { return m_editingTextID; }
    const QList<QList<Annotation>> &undoStack() const { return m_undoStack; }
    bool canUndo() const { return !m_undoStack.isEmpty(); }

    // Points are unclamped image points; `first` is where the drag began.
    void dragChanged(QPointF first, QPointF current);
    void dragEnded(QPointF first, QPointF last);
    // Ends typing in the current label, dropping it when it is blank.
    void commitTextEditing();
    // Selecting the active tool again deselects it.
    void selectTool(AnnotationTool tool);
    void undo();
    std::optional<TextBinding> textBinding(const QUuid &id);

    // The snap in blocks, for redactions: computed on first use, never again
    // (also when it failed, which leaves it none).
    const std::optional<QImage> &pixelatedImage() const;

    QPointF clamped(QPointF point) const;

    // A closed editor's model keeps its edits but not its pixels: the snap's
    // image and the redaction blocks are dropped here and the image handed
    // back on reopen (the blocks are rebuilt on first use). Sizes stay known.
    void releaseImages();
    // False (nothing changes) when the image is not the snap's size.
    bool restoreImage(const QImage &image);
    bool imagesReleased() const { return m_snap.image.isNull() && !m_imagePixelSize.isEmpty(); }

Q_SIGNALS:
    void paddingChanged();
    void cornerRadiusChanged();
    void shadowEnabledChanged();
    void backgroundChanged();
    void ocrTextChanged();
    void annotationsChanged();
    void draftChanged();
    void activeToolChanged();
    void editingTextIDChanged();
    // Any of the above: what a view of the finished image follows.
    void changed();

private:
    friend class TextBinding;

    void pushUndoSnapshot();
    void setAnnotations(QList<Annotation> annotations);
    void setDraft(std::optional<Annotation> draft);
    void setEditingTextID(std::optional<QUuid> id);
    void setActiveTool(std::optional<AnnotationTool> tool);
    Annotation *findAnnotation(const QUuid &id);

    Snap m_snap;
    QSize m_imagePixelSize;
    double m_padding = 48;
    double m_cornerRadius = 12;
    bool m_shadowEnabled = true;
    BackgroundPreset m_background = BackgroundPreset::velkin;
    QList<Annotation> m_annotations;
    std::optional<Annotation> m_draft;
    std::optional<AnnotationTool> m_activeTool;
    std::optional<QUuid> m_editingTextID;
    std::optional<QString> m_ocrText;
    QList<QList<Annotation>> m_undoStack;

    Pixellator m_pixellator;
    mutable bool m_pixelatedComputed = false;
    mutable std::optional<QImage> m_pixelatedImage;
};

} // namespace velkin
