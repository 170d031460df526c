#pragma once

#include "editor/editor_model.h"
#include "library/snap.h"

#include <QColor>
#include <QImage>

// A snap of one colour, `width` x `height` pixels at `scale`.
inline velkin::Snap solidSnap(int width, int height, double scale = 1, QColor colour = QColor(200, 60, 40))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    velkin::Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTime();
    snap.image = image;
    snap.scale = scale;
    return snap;
}

// Drags with `tool` from `from` to `to` through one intermediate move.
inline void drag(velkin::EditorModel &model, velkin::AnnotationTool tool, QPointF from, QPointF to)
{
    if (model.activeTool() != tool)
        model.selectTool(tool);
    model.dragChanged(from, (from + to) / 2);
    model.dragChanged(from, to);
    model.dragEnded(from, to);
}

// Places a text label at `at` and types `text` into it, leaving it in editing.
inline QUuid placeLabel(velkin::EditorModel &model, QPointF at, const QString &text)
{
    if (model.activeTool() != velkin::AnnotationTool::text)
        model.selectTool(velkin::AnnotationTool::text);
    model.dragEnded(at, at);
    const QUuid id = *model.editingTextID();
    model.textBinding(id)->set(text);
    return id;
}
