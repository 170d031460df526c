#pragma once

class QWindow;

namespace velkin {

// Brings a shown window in front of every other program's windows and gives
// it the keyboard focus, as a window the user asked for (a capture started by
// a global hot key must leave its editor ready for keys).
class WindowActivation
{
public:
    virtual ~WindowActivation() = default;
    virtual void activate(QWindow *window) = 0;
};

// Asks the toolkit, which may leave the focus where it was.
class ToolkitWindowActivation : public WindowActivation
{
public:
    void activate(QWindow *window) override;
};

} // namespace velkin
