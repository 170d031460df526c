#pragma once

class QWindow;

namespace velkin {

// Keeps a window that is no task of its own (the tray's panel) out of the
// desktop's task bar and pager.
class TaskbarHint
{
public:
    virtual ~TaskbarHint() = default;
    // Call before each time `window` is shown: a window manager forgets the
    // hint when the window is hidden.
    virtual void skipTaskbar(QWindow *window) = 0;
};

} // namespace velkin
