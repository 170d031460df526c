#pragma once

#include "platform/own_windows.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velkin {

// Hides this program's visible top-level widgets (not the tray icon) for a
// display capture and shows them again without activating them. A window that
// was hidden a moment ago (an overlay just closed) counts as visible: the
// screen may not have repainted what it covered yet.
class OwnWindowHider : public QObject, public OwnWindows
{
public:
    // Shorter than the selection's settle delay, so that a capture that has
    // already waited that long does not wait again.
    static constexpr qint64 recentlyHiddenMs = 100;

    OwnWindowHider();
    int hideVisible() override;
    void restoreHidden() override;
    QList<quint32> windowIds() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QElapsedTimer m_sinceLastHide;
    int m_depth = 0;
    QList<QPointer<QWidget>> m_hidden;
};

} // namespace velkin
