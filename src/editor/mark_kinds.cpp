/*
 * Holds one static instance of each mark kind in a table built on first call, and looks a kind up
 * by its tool.
 */
#include "editor/mark_kinds.h"

#include "editor/marks/arrow_mark.h"
#include "editor/marks/highlight_mark.h"
#include "editor/marks/numbered_step_mark.h"
#include "editor/marks/rectangle_mark.h"
#include "editor/marks/redaction_mark.h"
#include "editor/marks/text_label_mark.h"

namespace velkin {

const QList<const MarkKind *> &allMarkKinds()
{
    // Function-local statics are built once and live for the whole program, so the pointers in the
    // table stay valid.
    static const ArrowMark arrow;
    static const RectangleMark rectangle;
    static const TextLabelMark textLabel;
    static const HighlightMark highlight;
    static const RedactionMark redaction;
    static const NumberedStepMark numberedStep;
    static const QList<const MarkKind *> kinds {&arrow, &rectangle, &textLabel, &highlight, &redaction, &numberedStep};
    return kinds;
}

const MarkKind &markKind(AnnotationTool tool)
{
    // A linear scan; the table is short.
    for (const MarkKind *kind : allMarkKinds()) {
        if (kind->tool() == tool)
            return *kind;
    }
    // Every enumerator has a kind; a value cast from elsewhere draws as the first.
    return *allMarkKinds().first();
}

} // namespace velkin
