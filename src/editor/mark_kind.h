#pragma once

#include "editor/annotation.h"

#include <QImage>
#include <QList>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

namespace velkin {

// What a mark needs to know about the snap and the other marks to draw itself.
struct MarkPaintContext
{
    QSizeF imageSize;
    // The snap in blocks, for redactions (made on first use); none when it
    // could not be made.
    std::function<const std::optional<QImage> &()> blocks;
    // A numbered step's number: its place among the steps.
    int stepNumber = 0;
};

// One kind of mark: how it looks, where it can be picked up, its handles and
// how a drag shapes it. All geometry in image points. Kinds are stateless;
// each has one instance, listed in the table of mark_kinds.h.
class MarkKind
{
public:
    virtual ~MarkKind() = default;

    virtual AnnotationTool tool() const = 0;
    // The identifier: "arrow", "rectangle", "text", ...
    virtual QString rawValue() const = 0;
    // The tool button's name and symbol, and the key that picks the tool.
    virtual QString label() const = 0;
    virtual QString symbol() const = 0;
    virtual QChar key() const = 0;

    // A click places the mark (text, numbered step) instead of a drag drawing it.
    virtual bool placedByClick() const { return false; }
    virtual bool usesColour() const { return true; }

    virtual void paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const = 0;
    // Everything the mark paints, strokes included.
    virtual QRectF bounds(const Annotation &mark) const = 0;
    // Whether a press at `point` picks the mark up; `slop` widens thin marks.
    virtual bool contains(const Annotation &mark, QPointF point, double slop) const = 0;

    // The handles a selected mark shows, in order; none for marks that only move.
    virtual QList<QPointF> handles(const Annotation &mark) const;
    // The mark with handle `handle` dragged to `to`.
    virtual Annotation resized(const Annotation &mark, int handle, QPointF to) const;
    // The points a move keeps inside the image.
    virtual QList<QPointF> anchorPoints(const Annotation &mark) const { return {mark.start, mark.end}; }

    // A new mark drawn from `first` to `current`; click kinds get `first` twice.
    Annotation drawn(const QUuid &id, QPointF first, QPointF current) const;
};

// The four corners of a mark's rectangle, and how dragging one reshapes it:
// what rectangles, highlights and redactions share.
class BoxMarkKind : public MarkKind
{
public:
    QList<QPointF> handles(const Annotation &mark) const override;
    Annotation resized(const Annotation &mark, int handle, QPointF to) const override;
    bool contains(const Annotation &mark, QPointF point, double slop) const override;
    QRectF bounds(const Annotation &mark) const override { return mark.rect(); }
};

} // namespace velkin
