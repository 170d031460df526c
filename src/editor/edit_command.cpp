/*
 * Implements the undo commands on EditDocument through helpers that find marks by id. Adding and
 * removing mirror each other: AddMarkCommand's undo and RemoveMarkCommand's redo take the mark
 * out, and the other two put it back at the stored index. ChangeMarkCommand swaps the whole mark
 * for its before or after copy.
 */
#include "editor/edit_command.h"

#include <algorithm>

namespace velkin {

namespace {

qsizetype indexOf(const QList<Annotation> &marks, const QUuid &id)
{
    const auto found
        = std::find_if(marks.cbegin(), marks.cend(), [&id](const Annotation &mark) { return mark.id == id; });
    // -1 when no mark has the id.
    return found == marks.cend() ? -1 : found - marks.cbegin();
}

void insertAt(QList<Annotation> &marks, const Annotation &mark, qsizetype index)
{
    // An id that is already present is left alone, so a repeated redo never duplicates a mark.
    if (indexOf(marks, mark.id) >= 0)
        return;
    // The stored index is clamped, so a list that has since shrunk still takes the mark at its
    // end. Example: index 5 in a 3-mark list inserts at 3.
    marks.insert(std::clamp<qsizetype>(index, 0, marks.size()), mark);
}

// Takes the mark out, keeping its latest state in `kept`.
void takeOut(QList<Annotation> &marks, Annotation &kept)
{
    const qsizetype index = indexOf(marks, kept.id);
    // A mark that is already gone leaves kept unchanged.
    if (index < 0)
        return;
    kept = marks.takeAt(index);
}

void replace(QList<Annotation> &marks, const Annotation &mark)
{
    const qsizetype index = indexOf(marks, mark.id);
    // Replaces only the mark with the same id; when there is none, nothing changes.
    if (index >= 0)
        marks[index] = mark;
}

} // namespace

AddMarkCommand::AddMarkCommand(Annotation mark, qsizetype index)
    : m_mark(std::move(mark))
    , m_index(index)
{
}

void AddMarkCommand::undo(EditDocument &document)
{
    takeOut(document.marks, m_mark);
}

void AddMarkCommand::redo(EditDocument &document)
{
    insertAt(document.marks, m_mark, m_index);
}

RemoveMarkCommand::RemoveMarkCommand(Annotation mark, qsizetype index)
    : m_mark(std::move(mark))
    , m_index(index)
{
}

void RemoveMarkCommand::undo(EditDocument &document)
{
    insertAt(document.marks, m_mark, m_index);
}

void RemoveMarkCommand::redo(EditDocument &document)
{
    takeOut(document.marks, m_mark);
}

ChangeMarkCommand::ChangeMarkCommand(Annotation before, Annotation after)
    : m_before(std::move(before))
    , m_after(std::move(after))
{
}

void ChangeMarkCommand::undo(EditDocument &document)
{
    replace(document.marks, m_before);
}

void ChangeMarkCommand::redo(EditDocument &document)
{
    replace(document.marks, m_after);
}

CropCommand::CropCommand(std::optional<QRectF> before, std::optional<QRectF> after)
    : m_before(before)
    , m_after(after)
{
}

} // namespace velkin
