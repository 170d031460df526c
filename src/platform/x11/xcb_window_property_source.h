#pragma once

#include "platform/window_property_source.h"

#include <QHash>

#include <memory>

struct xcb_connection_t;

namespace velkin {

// Window properties read over an X connection of its own. Requests for all
// windows go out together and the replies are collected afterwards, so a list
// costs about one round trip.
class XcbWindowPropertySource : public WindowPropertySource
{
public:
    // Connects to `display` (nullptr: $DISPLAY). Returns nullptr without a server.
    static std::unique_ptr<XcbWindowPropertySource> open(const char *display = nullptr);
    ~XcbWindowPropertySource() override;

    XcbWindowPropertySource(const XcbWindowPropertySource &) = delete;
    XcbWindowPropertySource &operator=(const XcbWindowPropertySource &) = delete;

    std::optional<XWindowProperty> rootProperty(const QByteArray &name) const override;
    QList<XClientWindow> clientWindows(const QList<quint32> &ids, const QList<QByteArray> &properties) const override;

private:
    XcbWindowPropertySource(xcb_connection_t *connection, int screenNumber);
    quint32 atom(const QByteArray &name) const;
    QByteArray atomName(quint32 atom) const;

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    int m_screenNumber = 0;
    mutable QHash<QByteArray, quint32> m_atoms;
    mutable QHash<quint32, QByteArray> m_atomNames;
};

} // namespace velkin
