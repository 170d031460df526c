/*
 * Draws marks through their kinds: the static helpers forward to TextLabelMark and ArrowMark.
 * paintAnnotation builds a MarkPaintContext from the model (image size, a getter for the pixelated
 * image, and the mark's step number) and hands the mark to the kind registered for its tool. paint
 * draws the stored marks in order and then the draft, skipping the stored copy of a mark that is
 * the draft.
 */
#include "editor/annotation_painter.h"

#include "editor/editor_model.h"
#include "editor/mark_kinds.h"
#include "editor/marks/arrow_mark.h"
#include "editor/marks/text_label_mark.h"

#include <QPainter>

namespace velkin {

QFont AnnotationPainter::labelFont()
{
    return TextLabelMark::font();
}

QRectF AnnotationPainter::labelBox(const Annotation &label)
{
    return TextLabelMark::box(label);
}

std::pair<QPointF, QPointF> AnnotationPainter::arrowHeadCorners(QPointF start, QPointF end)
{
    return ArrowMark::headCorners(start, end);
}

void AnnotationPainter::paintAnnotation(QPainter &painter, const Annotation &annotation, const EditorModel &model)
{
    // The pixelated image is passed as a getter returning a reference, so it is read only if the
    // kind calls it.
    const MarkPaintContext context {model.imageSize(),
        [&model]() -> const std::optional<QImage> & { return model.pixelatedImage(); },
        model.stepNumber(annotation.id)};
    markKind(annotation.tool).paint(painter, annotation, context);
}

void AnnotationPainter::paint(
    QPainter &painter, const EditorModel &model, const std::optional<QUuid> &hiddenTextID, bool withDraft)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The draft's id, if there is one. The stored mark with the same id is skipped, so a mark
    // being moved appears once, in its new shape.
    const std::optional<QUuid> lifted = model.draft() ? std::optional<QUuid>(model.draft()->id) : std::nullopt;
    auto paintOne = [&](const Annotation &annotation) {
        if (annotation.tool == AnnotationTool::text && hiddenTextID && annotation.id == *hiddenTextID)
            return;
        paintAnnotation(painter, annotation, model);
    };
    for (const Annotation &annotation : model.annotations()) {
        // An empty optional equals no id, so without a draft every stored mark is drawn.
        if (annotation.id != lifted)
            paintOne(annotation);
    }
    if (withDraft && model.draft())
        paintOne(*model.draft());
    painter.restore();
}

} // namespace velkin
