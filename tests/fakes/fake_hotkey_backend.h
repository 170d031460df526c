#pragma once

#include "platform/hotkey_backend.h"

#include <QList>
#include <QMap>

// Global hot keys without a desktop: keeps the registrations, refuses the
// combinations it is told to, and presses keys on request.
class FakeHotkeyBackend : public velkin::HotkeyBackend
{
public:
    struct Registered
    {
        quint32 keyCode = 0;
        quint32 modifierMask = 0;
        velkin::HotkeyId id;
    };

    void setPressedCallback(PressedCallback callback) override { m_pressed = std::move(callback); }

    Registration registerHotkey(quint32 keyCode, quint32 modifierMask, velkin::HotkeyId id) override
    {
        const auto refused = m_refusals.constFind({keyCode, modifierMask});
        if (refused != m_refusals.cend())
            return {*refused, 0};
        // Like the system: one owner per combination.
        for (const Registered &existing : std::as_const(m_registered)) {
            if (existing.keyCode == keyCode && existing.modifierMask == modifierMask)
                return {-9878, 0};
        }
        const Ref ref = m_nextRef++;
        m_registered.insert(ref, {keyCode, modifierMask, id});
        return {0, ref};
    }

    void unregisterHotkey(Ref ref) override
    {
        if (!m_registered.remove(ref))
            ++m_unknownUnregistrations;
    }

    // Refuse this combination with `status` from now on.
    void refuse(quint32 keyCode, quint32 modifierMask, int status)
    {
        m_refusals.insert({keyCode, modifierMask}, status);
    }

    // Delivers a press of the registered combination, as the system would.
    bool press(quint32 keyCode, quint32 modifierMask)
    {
        for (const Registered &registered : std::as_const(m_registered)) {
            if (registered.keyCode == keyCode && registered.modifierMask == modifierMask) {
                if (m_pressed)
                    m_pressed(registered.id);
                return true;
            }
        }
        return false;
    }

    // Delivers an arbitrary identifier.
    void deliver(velkin::HotkeyId id)
    {
        if (m_pressed)
            m_pressed(id);
    }

    QList<Registered> registered() const { return m_registered.values(); }
    bool hasCallback() const { return static_cast<bool>(m_pressed); }
    int unknownUnregistrations() const { return m_unknownUnregistrations; }

private:
    PressedCallback m_pressed;
    QMap<Ref, Registered> m_registered;
    QMap<std::pair<quint32, quint32>, int> m_refusals;
    Ref m_nextRef = 1;
    int m_unknownUnregistrations = 0;
};
