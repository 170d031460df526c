#pragma once

#include "platform/color_scheme.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

namespace velkin {

// The desktop's colour scheme (org.freedesktop.appearance color-scheme),
// read through the desktop portal's Settings interface and followed while
// the program runs. Without a portal, or with an answer it cannot read, the
// scheme stays noPreference. Main thread only; nothing blocks on the bus.
class PortalColorScheme : public QObject
{
    Q_OBJECT

public:
    explicit PortalColorScheme(QDBusConnection bus, QObject *parent = nullptr);

    ColorScheme scheme() const { return m_scheme; }

    // The setting's value: 1 dark, 2 light, anything else no preference.
    static ColorScheme fromSetting(const QVariant &value);

Q_SIGNALS:
    void schemeChanged(ColorScheme scheme);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void set(ColorScheme scheme);

    QDBusConnection m_bus;
    ColorScheme m_scheme = ColorScheme::noPreference;
    // A change seen before the first read's answer makes that answer old news.
    bool m_changeSeen = false;
};

} // namespace velkin
