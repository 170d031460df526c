#pragma once

#include <QtGlobal>

#include <functional>

namespace velkin {

// Modifier bits of a hot key and of a shortcut. The encoding is the one the stored table has
// always used; no other bits are ever set.
namespace ShortcutModifier {
constexpr quint32 super = 0x100;
constexpr quint32 shift = 0x200;
constexpr quint32 alt = 0x800;
constexpr quint32 control = 0x1000;
constexpr quint32 all = super | shift | alt | control;
} // namespace ShortcutModifier

// Identifies one global hot key: a four-character signature and a number.
struct HotkeyId
{
    quint32 signature = 0;
    quint32 number = 0;

    bool operator==(const HotkeyId &other) const = default;
};

// System-wide hot keys of the desktop session. Keys are given as virtual key
// codes with a modifier mask in the shortcut encoding (ShortcutModifier above);
// the backend translates them for its system. Main thread only.
class HotkeyBackend
{
public:
    // Handle of one registration; 0 is never a valid one.
    using Ref = quint64;

    struct Registration
    {
        int status = 0; // 0 on success, else the system's error status
        Ref ref = 0;
    };

    using PressedCallback = std::function<void(HotkeyId)>;

    virtual ~HotkeyBackend() = default;

    // The one callback that receives the identifier of every pressed hot key,
    // on the main thread. An empty callback stops delivery.
    virtual void setPressedCallback(PressedCallback callback) = 0;

    virtual Registration registerHotkey(quint32 keyCode, quint32 modifierMask, HotkeyId id) = 0;
    virtual void unregisterHotkey(Ref ref) = 0;

    // Called at most once, on the main thread, when the desktop turns out to
    // offer no global hot keys at all (a backend that only learns this from a
    // later answer). Backends that know at once never call it.
    virtual void setUnavailableCallback(std::function<void()> callback) { (void)callback; }
};

} // namespace velkin
