#pragma once

#include "editor/mark_kind.h"

namespace velkin {

// A filled circle with its number among the steps (1, 2, 3 …), placed by a
// click at its centre. It grows with the stroke width.
class NumberedStepMark : public MarkKind
{
public:
    AnnotationTool tool() const override { return AnnotationTool::step; }
    QString rawValue() const override { return QStringLiteral("step"); }
    QString label() const override { return QStringLiteral("Numbered step"); }
    QString symbol() const override { return QStringLiteral("number-circle"); }
    QChar key() const override { return QLatin1Char('N'); }
    bool placedByClick() const override { return true; }

    void paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const override;
    QRectF bounds(const Annotation &mark) const override;
    bool contains(const Annotation &mark, QPointF point, double slop) const override;
    QList<QPointF> anchorPoints(const Annotation &mark) const override { return {mark.start}; }

    // 13 points at the usual 3-point stroke.
    static double radius(const Annotation &mark);
};

} // namespace velkin
