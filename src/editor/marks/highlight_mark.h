/*
 * Declares the highlight kind, picked with H, which overrides only painting and takes its
 * geometry, handles and hit testing from BoxMarkKind.
 */
#pragma once

#include "editor/mark_kind.h"

namespace velkin {

// A translucent filled box, yellow unless given a colour.
class HighlightMark : public BoxMarkKind
{
public:
    AnnotationTool tool() const override { return AnnotationTool::highlight; }
    QString rawValue() const override { return QStringLiteral("highlight"); }
    QString label() const override { return QStringLiteral("Highlight"); }
    QString symbol() const override { return QStringLiteral("highlighter"); }
    QChar key() const override { return QLatin1Char('H'); }

    void paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const override;
};

} // namespace velkin
