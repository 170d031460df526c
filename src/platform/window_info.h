#pragma once

#include <QRectF>
#include <QString>

namespace velkin {

// A window offered for window capture.
struct WindowInfo
{
    quint32 id = 0; // the X window to capture
    QRectF frame; // overlay coordinates: points from the chosen screen's top-left corner
    QString appName; // application name, or "Window"

    friend bool operator==(const WindowInfo &, const WindowInfo &) = default;
};

} // namespace velkin
