#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace velkin {

// The desktop's own settings program, opened where apps are allowed to take
// screenshots, for the desktops named in `currentDesktops` (XDG_CURRENT_DESKTOP:
// names separated by colons) whose program `isInstalled` finds. Empty where
// the desktop has no such program (sway and other wlroots compositors): the
// user has nowhere to be sent then.
QStringList desktopSettingsCommand(
    const QString &currentDesktops, const std::function<bool(const QString &program)> &isInstalled);

} // namespace velkin
