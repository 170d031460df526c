#pragma once

#include "editor/edit_command.h"

#include <deque>
#include <memory>

namespace velkin {

// The undo and redo stacks of one editor. Keeps the latest `depth` edits; a
// new edit empties what could be redone.
class EditHistory
{
public:
    explicit EditHistory(int depth)
        : m_depth(depth)
    {
    }

    // `done` was already applied.
    void push(std::unique_ptr<EditCommand> done);
    // False when there was nothing to take back or apply again.
    bool undo(EditDocument &document);
    bool redo(EditDocument &document);

    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }

private:
    int m_depth;
    std::deque<std::unique_ptr<EditCommand>> m_undo;
    std::deque<std::unique_ptr<EditCommand>> m_redo;
};

} // namespace velkin
