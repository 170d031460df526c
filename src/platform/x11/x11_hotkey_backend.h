#pragma once

#include "platform/hotkey_backend.h"
#include "platform/x11/xcb_connection.h"

#include <QObject>

#include <map>
#include <memory>
#include <vector>

struct _XCBKeySymbols;
class QSocketNotifier;

namespace velkin {

// Global hot keys on an X server: each one is a passive key grab on the root
// window, on a connection of its own, once for every state of the lock
// modifiers (so CapsLock or NumLock being on does not matter). Key presses are
// read on the main thread. Keysyms are resolved to the server's keycodes
// through its current keyboard map, and grabs follow when the map changes.
class X11HotkeyBackend : public QObject, public HotkeyBackend
{
    Q_OBJECT

public:
    // X's BadAccess: another client holds the combination.
    static constexpr int badAccess = 10;
    // X's BadValue, also given when the key is not in the table or not on the
    // keyboard at all.
    static constexpr int badValue = 2;

    // Nullptr when there is no X server.
    static std::unique_ptr<X11HotkeyBackend> create(const char *display = nullptr, QObject *parent = nullptr);
    // Works over `connection`, shared with other services.
    static std::unique_ptr<X11HotkeyBackend> over(SharedXcbConnection connection, QObject *parent = nullptr);
    ~X11HotkeyBackend() override;

    void setPressedCallback(PressedCallback callback) override;
    Registration registerHotkey(quint32 keyCode, quint32 modifierMask, HotkeyId id) override;
    void unregisterHotkey(Ref ref) override;

    // X modifier mask for a mask of the shortcut encoding.
    static quint16 xModifiersFor(quint32 modifierMask);

private:
    struct Grab
    {
        HotkeyId id;
        quint32 keysym = 0;
        quint16 modifiers = 0;
        std::vector<quint8> keycodes; // those grabbed now
    };

    X11HotkeyBackend(SharedXcbConnection connection, QObject *parent);
    std::vector<quint16> lockVariants() const;
    // Grabs every keycode of `keysym` with `modifiers`; on refusal releases
    // what it took and returns the X error code.
    int grab(quint32 keysym, quint16 modifiers, std::vector<quint8> *keycodes);
    void ungrab(const std::vector<quint8> &keycodes, quint16 modifiers);
    bool heldByAnotherGrab(const std::vector<quint8> &keycodes, quint16 modifiers) const;
    void readNumLockMask();
    void regrabAll();
    void processEvents();

    SharedXcbConnection m_sharedConnection;
    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    _XCBKeySymbols *m_keySymbols = nullptr;
    quint16 m_numLockMask = 0;
    QSocketNotifier *m_notifier = nullptr;
    PressedCallback m_pressed;
    std::map<Ref, Grab> m_grabs;
    Ref m_nextRef = 1;
    bool m_drainQueued = false;
};

} // namespace velkin
