/*
 * An edit command that adds several annotations together: undo removes each one by id from the
 * document, first saving its current state in place of the stored one, and redo appends each
 * stored mark whose id is not already present.
 */
#include "editor/add_marks_command.h"

#include <algorithm>

namespace velkin {

AddMarksCommand::AddMarksCommand(QList<Annotation> marks)
    : m_marks(std::move(marks))
{
}

void AddMarksCommand::undo(EditDocument &document)
{
    for (Annotation &mark : m_marks) {
        const auto found = std::find_if(document.marks.begin(), document.marks.end(),
            [&mark](const Annotation &shown) { return shown.id == mark.id; });
        // Kept as it is now, so that redo brings back a mark moved since.
        if (found != document.marks.end()) {
            mark = *found;
            document.marks.erase(found);
        }
    }
}

void AddMarksCommand::redo(EditDocument &document)
{
    for (const Annotation &mark : m_marks) {
        const bool shown = std::any_of(document.marks.cbegin(), document.marks.cend(),
            [&mark](const Annotation &other) { return other.id == mark.id; });
        // Skipping ids that are already present means a repeated redo adds no duplicates.
        if (!shown)
            document.marks.append(mark);
    }
}

} // namespace velkin
