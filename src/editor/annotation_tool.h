#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace velkin {

// The kinds of mark, in the order the toolbar lists them. Each is a class of
// its own, listed in the table of mark_kinds.cpp.
enum class AnnotationTool
{
    arrow,
    rectangle,
    text,
    highlight,
    redact,
    step,
};

// "arrow", "rectangle", "text", "highlight", "redact", "step": also the
// tool's identifier.
QString rawValue(AnnotationTool tool);
// Exactly the raw values; anything else (other case, empty) is no tool.
std::optional<AnnotationTool> annotationToolFromRawValue(const QString &raw);
QList<AnnotationTool> allAnnotationTools();

// Hashes like its raw value, so tools and their identifiers agree.
inline size_t qHash(AnnotationTool tool, size_t seed = 0)
{
    return qHash(rawValue(tool), seed);
}

} // namespace velkin
