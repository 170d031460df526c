#pragma once

#include "editor/annotation.h"

#include <QFont>
#include <QRectF>
#include <QUuid>

#include <optional>

class QPainter;

namespace velkin {

class EditorModel;

// Draws a model's annotations, then its draft, in image points: the painter's
// origin is the image's top-left corner. Each mark draws itself through its
// kind (mark_kinds.h).
class AnnotationPainter
{
public:
    // `hiddenTextID`: a text label with this id is left out (the one being
    // typed in the editor, which its text field shows instead).
    // `withDraft` false leaves the draft out. A mark being moved or resized
    // is the draft: its old shape is not drawn.
    static void paint(
        QPainter &painter, const EditorModel &model, const std::optional<QUuid> &hiddenTextID, bool withDraft = true);
    static void paintAnnotation(QPainter &painter, const Annotation &annotation, const EditorModel &model);

    // The corners of an arrow's head, for a tip at `end` coming from `start`.
    static std::pair<QPointF, QPointF> arrowHeadCorners(QPointF start, QPointF end);

    // Sans-serif, 16 logical pixels, semibold.
    static QFont labelFont();
    // The navy box of a text label, in image points.
    static QRectF labelBox(const Annotation &label);
};

} // namespace velkin
