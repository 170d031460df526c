#pragma once

#include "editor/annotation_tool.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;

namespace velkin {

class ChoiceButton;
class CopiedFeedback;
class EditorModel;
class MainThreadScheduler;
class ToolButton;

// The row along the top: the tools (each with its key), crop, the search for
// sensitive text (when the editor can read text), undo and redo, the
// colour and stroke of marks, then "Copy text", "Copy" and "Save…" at the
// right edge, with Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y, Ctrl+Shift+C and Ctrl+S.
// Delete or Backspace removes the selected mark; Return applies a crop; Esc
// stops what Actions::escape stops, or cancels a crop, or lets go of the
// selected mark, or of the tool.
class EditorToolbar : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<bool()> copyImage; // true when the clipboard now holds it
        std::function<void()> copyText;
        std::function<void()> save;
        // None: no "Find sensitive text" button.
        std::function<void()> findSensitiveText;
        // Esc asks this first; true when it stopped something.
        std::function<bool()> escape;
    };

    EditorToolbar(EditorModel &model, MainThreadScheduler &scheduler, Actions actions, QWidget *parent = nullptr);

    ToolButton *toolButton(AnnotationTool tool) const { return m_tools.value(tool); }
    ToolButton *undoButton() const { return m_undo; }
    ToolButton *redoButton() const { return m_redo; }
    ToolButton *cropButton() const { return m_crop; }
    QPushButton *resetCropButton() const { return m_resetCrop; }
    ChoiceButton *colourButton() const { return m_colour; }
    ChoiceButton *strokeButton() const { return m_width; }
    QPushButton *copyTextButton() const { return m_copyText; }
    // None when the editor cannot search.
    ToolButton *findSensitiveButton() const { return m_findSensitive; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *saveButton() const { return m_save; }

private:
    void refresh();
    void copyImage();
    void addCrop(QHBoxLayout *row);
    void addRedo(QHBoxLayout *row);
    void addStyleChoices(QHBoxLayout *row);
    void addToolKeys();

    EditorModel &m_model;
    Actions m_actions;
    CopiedFeedback *m_copied = nullptr;
    QHash<AnnotationTool, ToolButton *> m_tools;
    ToolButton *m_undo = nullptr;
    ToolButton *m_redo = nullptr;
    ToolButton *m_crop = nullptr;
    QPushButton *m_resetCrop = nullptr;
    ChoiceButton *m_colour = nullptr;
    ChoiceButton *m_width = nullptr;
    ToolButton *m_findSensitive = nullptr;
    QPushButton *m_copyText = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace velkin
