#pragma once

#include "editor/annotation_tool.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

namespace velkin {

// One mark on a snap, in image points (origin top-left, y down). Two
// annotations are the same mark when their ids are equal; there is no ==.
struct Annotation
{
    QUuid id;
    AnnotationTool tool = AnnotationTool::arrow;
    // arrow: tail; rectangle, highlight, redact: one corner; text: top-left;
    // numbered step: the centre.
    QPointF start;
    // arrow: tip; rectangle, highlight, redact: the opposite corner; text and
    // numbered step: = start.
    QPointF end;
    // Only text labels have text.
    QString text;
    // None: the kind's own colour (the accent, the highlighter's yellow, the
    // label's navy).
    std::optional<QColor> colour;
    // In points; the kinds that draw a line or scale with it use it.
    double strokeWidth = 3;

    // The rectangle the two points span, whichever way the drag went.
    QRectF rect() const;
};

} // namespace velkin
