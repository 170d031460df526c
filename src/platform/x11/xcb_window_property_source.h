#pragma once

#include "platform/window_property_source.h"
#include "platform/x11/xcb_connection.h"

#include <QHash>

#include <memory>

namespace velkin {

// Window properties read over an X connection. Requests for all
// windows go out together and the replies are collected afterwards, so a list
// costs about one round trip.
class XcbWindowPropertySource : public WindowPropertySource
{
public:
    // Connects to `display` (nullptr: $DISPLAY). Returns nullptr without a server.
    static std::unique_ptr<XcbWindowPropertySource> open(const char *display = nullptr);
    // Works over `connection`, shared with other services, on screen `screenNumber`.
    static std::unique_ptr<XcbWindowPropertySource> over(SharedXcbConnection connection, int screenNumber);
    ~XcbWindowPropertySource() override;

    XcbWindowPropertySource(const XcbWindowPropertySource &) = delete;
    XcbWindowPropertySource &operator=(const XcbWindowPropertySource &) = delete;

    std::optional<XWindowProperty> rootProperty(const QByteArray &name) const override;
    QList<XClientWindow> clientWindows(const QList<quint32> &ids, const QList<QByteArray> &properties) const override;

private:
    XcbWindowPropertySource(SharedXcbConnection connection, int screenNumber);
    quint32 atom(const QByteArray &name) const;
    QByteArray atomName(quint32 atom) const;

    SharedXcbConnection m_sharedConnection;
    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    int m_screenNumber = 0;
    mutable QHash<QByteArray, quint32> m_atoms;
    mutable QHash<quint32, QByteArray> m_atomNames;
};

} // namespace velkin
