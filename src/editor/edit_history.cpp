/*
 * Keeps undoable edits in two deques. push records an edit that is already applied and empties the
 * redo side. undo and redo each take the newest command from one side, run it on the document,
 * then move it to the other side.
 */
#include "editor/edit_history.h"

namespace velkin {

void EditHistory::push(std::unique_ptr<EditCommand> done)
{
    m_redo.clear();
    m_undo.push_back(std::move(done));
    // Trims the oldest entries from the front. With depth 3, a fourth push drops the first edit;
    // with depth 0, every push leaves nothing.
    while (int(m_undo.size()) > m_depth)
        m_undo.pop_front();
}

bool EditHistory::undo(EditDocument &document)
{
    if (m_undo.empty())
        return false;
    std::unique_ptr<EditCommand> command = std::move(m_undo.back());
    m_undo.pop_back();
    command->undo(document);
    m_redo.push_back(std::move(command));
    return true;
}

bool EditHistory::redo(EditDocument &document)
{
    if (m_redo.empty())
        return false;
    std::unique_ptr<EditCommand> command = std::move(m_redo.back());
    m_redo.pop_back();
    command->redo(document);
    m_undo.push_back(std::move(command));
    return true;
}

} // namespace velkin
