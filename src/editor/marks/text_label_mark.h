#pragma once

#include "editor/mark_kind.h"

#include <QFont>

namespace velkin {

// Text in a rounded box, placed by a click at its top-left corner; picked up
// anywhere on its box.
class TextLabelMark : public MarkKind
{
public:
    AnnotationTool tool() const override { return AnnotationTool::text; }
    QString rawValue() const override { return QStringLiteral("text"); }
    QString label() const override { return QStringLiteral("Text label"); }
    QString symbol() const override { return QStringLiteral("text"); }
    QChar key() const override { return QLatin1Char('T'); }
    bool placedByClick() const override { return true; }

    void paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const override;
    QRectF bounds(const Annotation &mark) const override { return box(mark); }
    bool contains(const Annotation &mark, QPointF point, double slop) const override;
    QList<QPointF> anchorPoints(const Annotation &mark) const override { return {mark.start}; }

    // Sans-serif, 16 logical pixels, semibold.
    static QFont font();
    // The box around the label's text, in image points.
    static QRectF box(const Annotation &label);
};

} // namespace velkin
