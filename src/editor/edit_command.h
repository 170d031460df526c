#pragma once

#include "editor/annotation.h"

#include <QList>
#include <QRectF>

#include <memory>
#include <optional>

namespace velkin {

// What undo and redo change: the marks in drawing order and the crop (in
// image points; none shows the whole snap).
struct EditDocument
{
    QList<Annotation> marks;
    std::optional<QRectF> crop;
};

// One undoable edit. A command is made after its change was applied to the
// document; undo() takes it back and redo() applies it again. Marks are found
// by id, so a command never touches a mark other than its own.
class EditCommand
{
public:
    virtual ~EditCommand() = default;
    virtual void undo(EditDocument &document) = 0;
    virtual void redo(EditDocument &document) = 0;
};

// A mark added at `index`. Undo keeps the mark as it then is (a label's text
// typed after it was placed), so redo brings that back.
class AddMarkCommand : public EditCommand
{
public:
    AddMarkCommand(Annotation mark, qsizetype index);
    void undo(EditDocument &document) override;
    void redo(EditDocument &document) override;

private:
    Annotation m_mark;
    qsizetype m_index;
};

// A mark removed from `index`.
class RemoveMarkCommand : public EditCommand
{
public:
    RemoveMarkCommand(Annotation mark, qsizetype index);
    void undo(EditDocument &document) override;
    void redo(EditDocument &document) override;

private:
    Annotation m_mark;
    qsizetype m_index;
};

// A mark moved, resized, restyled or retyped: from `before` to `after`.
class ChangeMarkCommand : public EditCommand
{
public:
    ChangeMarkCommand(Annotation before, Annotation after);
    void undo(EditDocument &document) override;
    void redo(EditDocument &document) override;

private:
    Annotation m_before;
    Annotation m_after;
};

// The crop set, changed or reset.
class CropCommand : public EditCommand
{
public:
    CropCommand(std::optional<QRectF> before, std::optional<QRectF> after);
    void undo(EditDocument &document) override { document.crop = m_before; }
    void redo(EditDocument &document) override { document.crop = m_after; }

private:
    std::optional<QRectF> m_before;
    std::optional<QRectF> m_after;
};

} // namespace velkin
