#pragma once

#include "editor/annotation_tool.h"
#include "editor/mark_kind.h"

#include <QList>

namespace velkin {

// Every kind of mark, in toolbar order: the one table a new kind is added to.
const QList<const MarkKind *> &allMarkKinds();
const MarkKind &markKind(AnnotationTool tool);

} // namespace velkin
