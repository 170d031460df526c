/*
 * Declares the rectangle kind of box mark: its tool, stored name, label, symbol and shortcut key
 * R. Its painting, bounds and hit-testing live in rectangle_mark.cpp.
 */
#pragma once

#include "editor/mark_kind.h"

namespace velkin {

// A rounded outline; picked up on its outline, not inside it.
class RectangleMark : public BoxMarkKind
{
public:
    AnnotationTool tool() const override { return AnnotationTool::rectangle; }
    QString rawValue() const override { return QStringLiteral("rectangle"); }
    QString label() const override { return QStringLiteral("Rectangle"); }
    QString symbol() const override { return QStringLiteral("rectangle"); }
    QChar key() const override { return QLatin1Char('R'); }

    void paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const override;
    QRectF bounds(const Annotation &mark) const override;
    // A point well inside the box, away from the outline, does not count as a hit.
    bool contains(const Annotation &mark, QPointF point, double slop) const override;
};

} // namespace velkin
