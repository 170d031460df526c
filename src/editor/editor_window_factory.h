#pragma once

#include <functional>
#include <memory>

namespace velkin {

class EditorModel;

// One editor window as its manager sees it. Destroying the handle destroys
// the window.
class EditorWindowHandle
{
public:
    virtual ~EditorWindowHandle() = default;
    // Shows the window, brings it in front as the active window and gives it
    // the keyboard focus, also over other programs.
    virtual void bringToFront() = 0;
    // False once the user has closed it.
    virtual bool isShown() const = 0;
};

// Makes editor windows: "Velkin Snap", 880 x 620, centred, around the
// editor of `model`. `closing` is called when the user closes the window.
class EditorWindowFactory
{
public:
    virtual ~EditorWindowFactory() = default;
    virtual std::unique_ptr<EditorWindowHandle> create(EditorModel &model, std::function<void()> closing) = 0;
};

} // namespace velkin
