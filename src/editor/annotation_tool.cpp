/*
 * Maps tools to and from their raw strings through the kind table: rawValue asks the tool's kind.
 * The tool list and parsing both walk allMarkKinds in order, so their order and the accepted
 * strings follow that table.
 */
#include "editor/annotation_tool.h"

#include "editor/mark_kinds.h"

namespace velkin {

QString rawValue(AnnotationTool tool)
{
    return markKind(tool).rawValue();
}

QList<AnnotationTool> allAnnotationTools()
{
    QList<AnnotationTool> tools;
    for (const MarkKind *kind : allMarkKinds())
        tools.append(kind->tool());
    return tools;
}

std::optional<AnnotationTool> annotationToolFromRawValue(const QString &raw)
{
    for (const MarkKind *kind : allMarkKinds()) {
        // An exact, case-sensitive match; the first kind that matches wins, and no match gives
        // nullopt.
        if (kind->rawValue() == raw)
            return kind->tool();
    }
    return std::nullopt;
}

} // namespace velkin
