#pragma once

#include "platform/own_windows.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace velkin {

// Hides this program's visible top-level widgets (not the tray icon) for a
// display capture and shows them again without activating them.
class OwnWindowHider : public OwnWindows
{
public:
    int hideVisible() override;
    void restoreHidden() override;

private:
    int m_depth = 0;
    QList<QPointer<QWidget>> m_hidden;
};

} // namespace velkin
