#pragma once

#include "editor/edit_command.h"

namespace velkin {

// Several marks added at the end of the drawing order as one edit: they go
// and come back together.
class AddMarksCommand : public EditCommand
{
public:
    explicit AddMarksCommand(QList<Annotation> marks);
    void undo(EditDocument &document) override;
    void redo(EditDocument &document) override;

private:
    QList<Annotation> m_marks;
};

} // namespace velkin
