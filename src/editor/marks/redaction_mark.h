#pragma once

#include "editor/mark_kind.h"

namespace velkin {

// The snap in large blocks inside a box (black when the blocks could not be
// made). Colour does not apply.
class RedactionMark : public BoxMarkKind
{
public:
    AnnotationTool tool() const override { return AnnotationTool::redact; }
    QString rawValue() const override { return QStringLiteral("redact"); }
    QString label() const override { return QStringLiteral("Pixelate"); }
    QString symbol() const override { return QStringLiteral("eye-crossed"); }
    QChar key() const override { return QLatin1Char('P'); }
    bool usesColour() const override { return false; }

    void paint(QPainter &painter, const Annotation &mark, const MarkPaintContext &context) const override;
};

} // namespace velkin
