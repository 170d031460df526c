#pragma once

#include <QPoint>

class QWindow;

namespace velkin {

// Where a Wayland compositor, not the program, places windows: the toolkit's
// own move is ignored there and the tray does not tell where its icon is. Some
// compositors let a program ask through their own interface. (On X11 there is
// none of this: windows go where the toolkit moves them.)
class WindowPlacement
{
public:
    virtual ~WindowPlacement() = default;
    // Asks the compositor to put the shown `window` at `topLeft` (global).
    virtual void place(QWindow *window, const QPoint &topLeft) = 0;
};

// A compositor that offers no way to ask: it places the window itself.
class CompositorWindowPlacement : public WindowPlacement
{
public:
    void place(QWindow *, const QPoint &) override { }
};

} // namespace velkin
