#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>

#include <optional>

namespace velkin {

// One property of an X window as the server stores it.
struct XWindowProperty
{
    QByteArray type; // name of the property's type atom: "CARDINAL", "ATOM", "STRING", ...
    int format = 0; // 8, 16 or 32
    QList<quint32> values; // format 32: the items
    QByteArray bytes; // format 8: the raw bytes
    QList<QByteArray> atomNames; // type "ATOM": the items as atom names
};

// What the window list needs to know about one client window.
struct XClientWindow
{
    quint32 id = 0;
    std::optional<QRect> geometry; // client area on the root window, device pixels; none when it is gone
    bool viewable = false; // mapped, and all its ancestors too
    QHash<QByteArray, XWindowProperty> properties; // the properties that are set, by name
};

// Reads the window manager's client list and the clients' properties from the
// X server.
class WindowPropertySource
{
public:
    virtual ~WindowPropertySource() = default;
    // A property of the root window; none when it is not set.
    virtual std::optional<XWindowProperty> rootProperty(const QByteArray &name) const = 0;
    // The given windows with the named properties, in the same order.
    virtual QList<XClientWindow> clientWindows(
        const QList<quint32> &ids, const QList<QByteArray> &properties) const = 0;
};

} // namespace velkin
