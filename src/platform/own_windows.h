#pragma once

#include <QList>

namespace velkin {

// This program's visible windows, which must stay out of display captures.
// Calls nest: windows come back when every hide has been matched by a restore.
class OwnWindows
{
public:
    virtual ~OwnWindows() = default;
    // Hides them; returns how many were visible (0: nothing to wait for).
    virtual int hideVisible() = 0;
    // Shows them again where they were, without taking the keyboard focus.
    virtual void restoreHidden() = 0;
    // The window-system ids of every window this program has made.
    virtual QList<quint32> windowIds() const = 0;
};

} // namespace velkin
