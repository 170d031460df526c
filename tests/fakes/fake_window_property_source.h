#pragma once

#include "platform/window_property_source.h"

// An X server's window data made up by the test: a client list on the root
// and the windows it names.
class FakeWindowPropertySource : public velkin::WindowPropertySource
{
public:
    QHash<QByteArray, velkin::XWindowProperty> root;
    QHash<quint32, velkin::XClientWindow> windows;

    static velkin::XWindowProperty cardinals(QList<quint32> values)
    {
        return {QByteArrayLiteral("CARDINAL"), 32, std::move(values), {}, {}};
    }
    static velkin::XWindowProperty atoms(QList<QByteArray> names)
    {
        QList<quint32> values;
        for (qsizetype i = 0; i < names.size(); ++i)
            values.append(static_cast<quint32>(500 + i));
        return {QByteArrayLiteral("ATOM"), 32, values, {}, std::move(names)};
    }
    static velkin::XWindowProperty string(QByteArray bytes)
    {
        return {QByteArrayLiteral("STRING"), 8, {}, std::move(bytes), {}};
    }
    // _NET_CLIENT_LIST_STACKING, bottom to top.
    void setStacking(QList<quint32> bottomToTop)
    {
        root.insert(QByteArrayLiteral("_NET_CLIENT_LIST_STACKING"),
            velkin::XWindowProperty {QByteArrayLiteral("WINDOW"), 32, std::move(bottomToTop), {}, {}});
    }

    std::optional<velkin::XWindowProperty> rootProperty(const QByteArray &name) const override
    {
        const auto it = root.constFind(name);
        return it == root.constEnd() ? std::nullopt : std::optional(it.value());
    }

    QList<velkin::XClientWindow> clientWindows(
        const QList<quint32> &ids, const QList<QByteArray> &properties) const override
    {
        QList<velkin::XClientWindow> result;
        for (quint32 id : ids) {
            // An id the server does not know: a window that went away.
            velkin::XClientWindow window = windows.value(id, velkin::XClientWindow {id, std::nullopt, false, {}});
            // The server answers only what was asked for.
            for (auto it = window.properties.begin(); it != window.properties.end();) {
                if (properties.contains(it.key()))
                    ++it;
                else
                    it = window.properties.erase(it);
            }
            result.append(window);
        }
        return result;
    }
};
