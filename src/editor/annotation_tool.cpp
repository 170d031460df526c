#include "editor/annotation_tool.h"

namespace velkin {

QString rawValue(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::arrow:
        return QStringLiteral("arrow");
    case AnnotationTool::rectangle:
        return QStringLiteral("rectangle");
    case AnnotationTool::text:
        return QStringLiteral("text");
    case AnnotationTool::highlight:
        return QStringLiteral("highlight");
    case AnnotationTool::redact:
        return QStringLiteral("redact");
    }
    return {};
}

QList<AnnotationTool> allAnnotationTools()
{
    return {AnnotationTool::arrow, AnnotationTool::rectangle, AnnotationTool::text, AnnotationTool::highlight,
        AnnotationTool::redact};
}

std::optional<AnnotationTool> annotationToolFromRawValue(const QString &raw)
{
    for (AnnotationTool tool : allAnnotationTools()) {
        if (rawValue(tool) == raw)
            return tool;
    }
    return std::nullopt;
}

} // namespace velkin
