#pragma once

#include "editor/mark_kind.h"

namespace velkin {

// A straight shaft with a filled head at the tip; its two ends are handles.
class ArrowMark : public MarkKind
{
public:
    AnnotationTool tool() const override { return AnnotationTool::arrow; }
    QString rawValue() const override { return QStringLiteral("arrow"); }
    QString label() const override { return QStringLiteral("Arrow"); }
    QString symbol() const override { return QStringLiteral("arrow-diagonal"); }
    QChar key() const override { return QLatin1Char('A'); }

    void paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const override;
    QRectF bounds(const Annotation &mark) const override;
    bool contains(const Annotation &mark, QPointF point, double slop) const override;
    QList<QPointF> handles(const Annotation &mark) const override { return {mark.start, mark.end}; }
    Annotation resized(const Annotation &mark, int handle, QPointF to) const override;

    // The corners of the head for a tip at `end` coming from `start`, with a
    // shaft `strokeWidth` wide (the head grows with it).
    static std::pair<QPointF, QPointF> headCorners(QPointF start, QPointF end, double strokeWidth = 3);
};

} // namespace velkin
