#pragma once

#include "editor/annotation.h"
#include "editor/background_preset.h"
#include "editor/edit_history.h"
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
// with their undo and redo history, the drag in progress, the selected tool
// and mark, the colour and width of new marks and the label being typed.
// Geometry is in image points. Main thread only.
class EditorModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxUndoSteps = 50;

    // Produces the redaction image; none when it cannot. Replaceable so the
    // failure path can be exercised.
    using Pixellator = std::function<std::optional<QImage>(const QImage &)>;

    explicit EditorModel(const Snap &snap, std::optional<QString> ocrText = std::nullopt, Pixellator pixellator = {},
        QObject *parent = nullptr);

    const Snap &snap() const { return m_snap; }
    // Image size in points, and the finished image's size: the shown part of
    // the image + 2 x padding.
    QSizeF imageSize() const;
    QSizeF canvasSize() const;

    // The crop applied, in image points; none shows the whole image.
    const std::optional<QRectF> &crop() const { return m_document.crop; }
    // The part of the image the finished image shows: the crop, or all of it
    // (also while a crop is being chosen, so that it can grow again).
    QRectF visibleRect() const;
    // The crop being chosen; none when not cropping.
    const std::optional<QRectF> &pendingCrop() const { return m_pendingCrop; }
    void beginCrop();
    // Kept inside the image, at least one point wide and high.
    void setPendingCrop(const QRectF &rect);
    // One undo step when it differs from the crop before.
    void applyCrop();
    void cancelCrop();
    // Shows the whole image again, as one undo step.
    void resetCrop();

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

    // In drawing order; the draft is drawn over all of them. A mark being
    // moved or resized is the draft, with the mark's id.
    const QList<Annotation> &annotations() const { return m_document.marks; }
    const std::optional<Annotation> &draft() const { return m_draft; }
    const std::optional<AnnotationTool> &activeTool() const { return m_activeTool; }
    const std::optional<QUuid> &editingTextID() const { return m_editingTextID; }
    const std::optional<QUuid> &selectedID() const { return m_selectedID; }
    int undoDepth() const { return m_history.undoCount(); }
    int redoDepth() const { return m_history.redoCount(); }
    bool canUndo() const { return m_history.undoCount() > 0; }
    bool canRedo() const { return m_history.redoCount() > 0; }

    // Points are unclamped image points; `first` is where the drag began.
    // With a tool selected, a press on the selected mark's handle resizes it,
    // a press on a mark selects and moves it, anywhere else starts a new mark.
    void dragChanged(QPointF first, QPointF current);
    void dragEnded(QPointF first, QPointF last);
    // How far from a thin mark a press still picks it up, in image points.
    void setHitSlop(double slop) { m_hitSlop = slop; }
    double hitSlop() const { return m_hitSlop; }
    // The topmost mark under `point`, and the selected mark's handle there.
    std::optional<QUuid> markAt(QPointF point) const;
    std::optional<int> handleAt(QPointF point) const;
    // Ends typing in the current label, dropping it when it is blank.
    void commitTextEditing();
    // Starts typing in an existing label again.
    void editLabel(const QUuid &id);
    // Selecting the active tool again deselects it.
    void selectTool(AnnotationTool tool);
    void clearTool();
    void undo();
    void redo();
    std::optional<TextBinding> textBinding(const QUuid &id);

    void selectMark(const std::optional<QUuid> &id);
    // Removes the selected mark as one undo step.
    void deleteSelection();
    // Redactions over `rects` (image points, cut to the image; also where a crop hides them), drawn
    // over every mark, as one undo step. Nothing happens for no rects.
    void addRedactions(const QList<QRectF> &rects);

    // Applied to the next mark and to the selected one (as an undo step).
    const std::optional<QColor> &markColour() const { return m_markColour; }
    void setMarkColour(const std::optional<QColor> &colour);
    double strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(double width);

    // 1 for the first numbered step in drawing order, 2 for the next …; 0
    // for anything that is not a step.
    int stepNumber(const QUuid &id) const;

    // The snap in blocks, for redactions: computed on first use, never again
    // (also when it failed, which leaves it none).
    const std::optional<QImage> &pixelatedImage() const;

    // Inside the visible part of the image.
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
    void cropChanged();
    void selectionChanged();
    void markStyleChanged();
    // Something was done, undone or redone.
    void historyChanged();
    // Any of the above: what a view of the finished image follows.
    void changed();

private:
    friend class TextBinding;

    struct Gesture
    {
        enum class Kind
        {
            draw,
            place,
            move,
            resize,
        };
        Kind kind = Kind::draw;
        Annotation original;
        int handle = -1;
    };

    void pushEdit(std::unique_ptr<EditCommand> done);
    void beginGesture(QPointF first);
    void finishReshaping();
    void placeMark(AnnotationTool tool, QPointF at);
    Annotation styled(Annotation mark) const;
    void restyleSelection(const std::function<void(Annotation &)> &change);
    QPointF clampedMove(const Annotation &mark, QPointF by) const;
    void setAnnotations(QList<Annotation> annotations);
    void applyDocument(EditDocument document);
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
    EditDocument m_document;
    EditHistory m_history {maxUndoSteps};
    std::optional<Annotation> m_draft;
    std::optional<Gesture> m_gesture;
    std::optional<AnnotationTool> m_activeTool;
    std::optional<QUuid> m_editingTextID;
    // The label as it was when its text was opened again, for one undo step.
    std::optional<Annotation> m_editingBefore;
    std::optional<QUuid> m_selectedID;
    std::optional<QRectF> m_pendingCrop;
    std::optional<QColor> m_markColour;
    double m_strokeWidth = 3;
    double m_hitSlop = 4;
    std::optional<QString> m_ocrText;

    Pixellator m_pixellator;
    mutable bool m_pixelatedComputed = false;
    mutable std::optional<QImage> m_pixelatedImage;
};

} // namespace velkin
