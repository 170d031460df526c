#pragma once

#include "editor/annotation_tool.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

namespace velkin {

// One mark on a snap, in image points (origin top-left, y down). Two
// annotations are the same mark when their ids are equal; there is no ==.
struct Annotation
{
    QUuid id;
    AnnotationTool tool = AnnotationTool::arrow;
    // arrow: tail; rectangle, highlight, redact: one corner; text: top-left.
    QPointF start;
    // arrow: tip; rectangle, highlight, redact: the opposite corner; text: = start.
    QPointF end;
    // Only text labels have text.
    QString text;

    // The rectangle the two points span, whichever way the drag went.
    QRectF rect() const;
};

} // namespace velkin
