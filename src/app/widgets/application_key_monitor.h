#pragma once

#include "shortcuts/shortcut_recorder.h"

#include <QPointer>
#include <QWidget>

namespace velkin {

// Key presses of the whole application, taken before any widget sees them,
// for a shortcut being recorded. So that they reach this program at all while
// its panel is up, the panel's window takes the keyboard for as long as the
// monitor is installed: the window manager may not hand a tray pop-up the
// focus, and a global hot key of another program would otherwise win.
class ApplicationKeyMonitor : public KeyMonitorSource
{
public:
    // `keyboardOwner`: the window that takes the keyboard (may be nullptr).
    explicit ApplicationKeyMonitor(QWidget *keyboardOwner = nullptr);

    std::unique_ptr<Monitor> install(std::function<void(const KeyPress &)> handler) override;

private:
    QPointer<QWidget> m_keyboardOwner;
};

} // namespace velkin
