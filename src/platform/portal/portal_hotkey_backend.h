#pragma once

#include "platform/hotkey_backend.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace velkin {

// Global hot keys through the desktop portal's GlobalShortcuts: one session
// per run, the registered keys bound to it as a whole (each key its action's
// id, description and preferred trigger) whenever they change, and the
// portal's Activated signals passed on as presses. The desktop has the last
// word on the keys: the user may change them in its settings. Main thread only.
class PortalHotkeyBackend : public QObject, public HotkeyBackend
{
    Q_OBJECT

public:
    // What the desktop shows for the hot key with one number.
    struct ActionName
    {
        QString id; // stable, e.g. "capture-area"
        QString description; // e.g. "Capture an area"
    };

    PortalHotkeyBackend(QDBusConnection bus, QHash<quint32, ActionName> names, QObject *parent = nullptr);

    void setPressedCallback(PressedCallback callback) override;
    // Called when the portal has no GlobalShortcuts or refuses a session.
    void setUnavailableCallback(std::function<void()> callback) override;
    // Status 1: the key has no name in the shortcut format.
    Registration registerHotkey(quint32 keyCode, quint32 modifierMask, HotkeyId id) override;
    void unregisterHotkey(Ref ref) override;

    // The trigger in the portal's shortcut format ("CTRL+SHIFT+a"), or empty
    // for keys outside the key table.
    static QString triggerFor(quint32 keyCode, quint32 modifierMask);

private Q_SLOTS:
    void onActivated(
        const QDBusObjectPath &session, const QString &shortcutId, qulonglong timestamp, const QVariantMap &options);

private:
    struct Binding
    {
        HotkeyId id;
        QString trigger;
    };

    void createSession();
    void becomeUnavailable(const QString &reason);
    void scheduleBinding();
    void bind();
    QString shortcutIdFor(HotkeyId id) const;

    QDBusConnection m_bus;
    QHash<quint32, ActionName> m_names;
    PressedCallback m_pressed;
    std::function<void()> m_unavailable;
    bool m_isUnavailable = false;
    QMap<Ref, Binding> m_bindings;
    Ref m_nextRef = 1;
    QString m_session; // empty until the portal has made it
    bool m_bindingScheduled = false;
};

} // namespace velkin
