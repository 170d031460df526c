/*
 * Registers global hot keys as passive key grabs on the root window and reports presses through a
 * callback. Each registration turns the key code into a keysym and grabs every keycode carrying it
 * with the wanted modifiers, once per CapsLock and NumLock state. Each registration is stored
 * under a rising Ref. processEvents, driven by the socket notifier, matches presses against the
 * stored grabs. When the keyboard or modifier map changes, it releases every grab, rereads the
 * NumLock bit and grabs again.
 */
#include "platform/x11/x11_hotkey_backend.h"

#include "platform/key_codes.h"
#include "platform/x11/xcb_connection.h"
#include "support/log.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace velkin {

namespace {

constexpr xcb_keysym_t numLockKeysym = 0xff7f;

// Frees what xcb allocates with malloc: replies, errors and events.
template <typename T> struct FreeDeleter
{
    void operator()(T *p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

// Each keycode the current map gives for `keysym`, listed once; xcb's list ends at XCB_NO_SYMBOL.
// The result is empty when no key produces the keysym.
std::vector<quint8> keycodesOf(xcb_key_symbols_t *symbols, xcb_keysym_t keysym)
{
    std::vector<quint8> keycodes;
    std::unique_ptr<xcb_keycode_t, FreeDeleter<xcb_keycode_t>> list(xcb_key_symbols_get_keycode(symbols, keysym));
    for (const xcb_keycode_t *code = list.get(); code && *code != XCB_NO_SYMBOL; ++code) {
        if (std::find(keycodes.begin(), keycodes.end(), *code) == keycodes.end())
            keycodes.push_back(*code);
    }
    return keycodes;
}

} // namespace

std::unique_ptr<X11HotkeyBackend> X11HotkeyBackend::create(const char *display, QObject *parent)
{
    SharedXcbConnection connection = connectSharedToXServer(display);
    if (!connection)
        return nullptr;
    return over(std::move(connection), parent);
}

std::unique_ptr<X11HotkeyBackend> X11HotkeyBackend::over(SharedXcbConnection connection, QObject *parent)
{
    return std::unique_ptr<X11HotkeyBackend>(new X11HotkeyBackend(std::move(connection), parent));
}

// m_connection is read from m_sharedConnection and m_keySymbols from m_connection, so the order in
// which they are declared in the header must stay as it is.
X11HotkeyBackend::X11HotkeyBackend(SharedXcbConnection sharedConnection, QObject *parent)
    : QObject(parent)
    , m_sharedConnection(std::move(sharedConnection))
    , m_connection(m_sharedConnection.get())
    , m_keySymbols(xcb_key_symbols_alloc(m_connection))
{
    xcb_connection_t *connection = m_connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    readNumLockMask();
    // Wakes processEvents when the socket gets data; events xcb has already queued do not wake it.
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11HotkeyBackend::processEvents);
}

X11HotkeyBackend::~X11HotkeyBackend()
{
    // The flush sends the ungrabs now instead of leaving them buffered on the connection.
    for (const auto &[ref, grab] : m_grabs)
        ungrab(grab.keycodes, grab.modifiers);
    xcb_flush(m_connection);
    xcb_key_symbols_free(m_keySymbols);
}

// Super maps to Mod4 and Alt to Mod1; other bits are dropped. E.g. control|shift gives
// ControlMask|ShiftMask.
quint16 X11HotkeyBackend::xModifiersFor(quint32 modifierMask)
{
    quint16 modifiers = 0;
    if (modifierMask & ShortcutModifier::super)
        modifiers |= XCB_MOD_MASK_4; // Super
    if (modifierMask & ShortcutModifier::alt)
        modifiers |= XCB_MOD_MASK_1; // Alt
    if (modifierMask & ShortcutModifier::control)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (modifierMask & ShortcutModifier::shift)
        modifiers |= XCB_MOD_MASK_SHIFT;
    return modifiers;
}

void X11HotkeyBackend::setPressedCallback(PressedCallback callback)
{
    m_pressed = std::move(callback);
}

HotkeyBackend::Registration X11HotkeyBackend::registerHotkey(quint32 keyCode, quint32 modifierMask, HotkeyId id)
{
    // Failures carry ref 0, which is never handed out since m_nextRef starts at 1.
    const std::optional<quint32> keysym = keysymForKeyCode(keyCode);
    if (!keysym)
        return {badValue, 0};
    Grab grab;
    grab.id = id;
    grab.keysym = *keysym;
    grab.modifiers = xModifiersFor(modifierMask);
    const int status = this->grab(grab.keysym, grab.modifiers, &grab.keycodes);
    if (status != 0)
        return {status, 0};
    // Only a granted grab is stored; a refused one leaves m_grabs as it was.
    const Ref ref = m_nextRef++;
    m_grabs.emplace(ref, std::move(grab));
    return {0, ref};
}

void X11HotkeyBackend::unregisterHotkey(Ref ref)
{
    const auto it = m_grabs.find(ref);
    if (it == m_grabs.end())
        return;
    ungrab(it->second.keycodes, it->second.modifiers);
    xcb_flush(m_connection);
    m_grabs.erase(it);
}

// The lock states each grab is repeated for: none and CapsLock, plus NumLock and both when NumLock
// has its own bit. E.g. NumLock on Mod2 gives four variants; no NumLock modifier gives two.
std::vector<quint16> X11HotkeyBackend::lockVariants() const
{
    std::vector<quint16> variants {0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask != 0 && m_numLockMask != XCB_MOD_MASK_LOCK) {
        variants.push_back(m_numLockMask);
        variants.push_back(m_numLockMask | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

// Returns BadValue when no key gives the keysym, BadAccess when one of our grabs holds one of its
// keycodes with these modifiers, and otherwise the first X error.
int X11HotkeyBackend::grab(quint32 keysym, quint16 modifiers, std::vector<quint8> *keycodes)
{
    keycodes->clear();
    std::vector<quint8> wanted = keycodesOf(m_keySymbols, keysym);
    if (wanted.empty())
        return badValue;
    // The server lets a client grab the same combination twice; two of our own
    // hot keys on one combination are refused as another client's would be.
    if (heldByAnotherGrab(wanted, modifiers))
        return badAccess;

    // All requests go out before any is checked; e.g. two keycodes with four variants make eight.
    std::vector<xcb_void_cookie_t> cookies;
    for (quint8 keycode : wanted) {
        for (quint16 variant : lockVariants()) {
            cookies.push_back(xcb_grab_key_checked(
                m_connection, 1, m_root, modifiers | variant, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    int status = 0;
    // Every cookie is checked, even after an error, so no error is left in the queue; the first
    // error code is kept.
    for (xcb_void_cookie_t cookie : cookies) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_connection, cookie));
        if (error && status == 0)
            status = error->error_code;
    }
    if (status != 0) {
        // Some variants may have been granted: give them back.
        ungrab(wanted, modifiers);
        xcb_flush(m_connection);
    } else {
        *keycodes = std::move(wanted);
    }
    // Checking the grabs read the connection; key presses that came with the
    // replies wait in xcb's queue, where the socket notifier cannot see them.
    if (!m_drainQueued) {
        // The flag is cleared at the start of processEvents, so it keeps at most one drain waiting
        // at a time.
        m_drainQueued = true;
        QMetaObject::invokeMethod(this, &X11HotkeyBackend::processEvents, Qt::QueuedConnection);
    }
    return status;
}

void X11HotkeyBackend::ungrab(const std::vector<quint8> &keycodes, quint16 modifiers)
{
    for (quint8 keycode : keycodes) {
        for (quint16 variant : lockVariants())
            xcb_ungrab_key(m_connection, keycode, m_root, modifiers | variant);
    }
}

bool X11HotkeyBackend::heldByAnotherGrab(const std::vector<quint8> &keycodes, quint16 modifiers) const
{
    for (const auto &[ref, grab] : m_grabs) {
        if (grab.modifiers != modifiers)
            continue;
        for (quint8 keycode : keycodes) {
            if (std::find(grab.keycodes.begin(), grab.keycodes.end(), keycode) != grab.keycodes.end())
                return true;
        }
    }
    return false;
}

// Sets the bits of the modifiers whose row in the server's modifier map holds a NumLock keycode;
// each row has keycodes_per_modifier slots, with zero in empty ones. E.g. NumLock in the Mod2 row,
// index 4, gives 1 << 4. Without a reply the mask stays 0.
void X11HotkeyBackend::readNumLockMask()
{
    m_numLockMask = 0;
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping)
        return;
    const std::vector<quint8> numLockKeys = keycodesOf(m_keySymbols, numLockKeysym);
    const xcb_keycode_t *modifierKeys = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t key = modifierKeys[modifier * perModifier + i];
            if (key != 0 && std::find(numLockKeys.begin(), numLockKeys.end(), key) != numLockKeys.end())
                m_numLockMask |= static_cast<quint16>(1u << modifier);
        }
    }
}

// grab clears the entry's keycodes first, so a failure leaves the hot key registered but never
// matching a press.
void X11HotkeyBackend::regrabAll()
{
    for (auto &[ref, grab] : m_grabs) {
        const int status = this->grab(grab.keysym, grab.modifiers, &grab.keycodes);
        if (status != 0)
            logLine(QStringLiteral("VelkinSnap: hotkey registration failed (status %1)").arg(status));
    }
}

void X11HotkeyBackend::processEvents()
{
    m_drainQueued = false;
    bool mappingChanged = false;
    // Drains every queued event, since the notifier fires only on new socket data.
    while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
        XcbReply<xcb_generic_event_t> event(raw);
        // The high bit marks events sent by another client; they are handled the same way.
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event.get());
            const quint16 lockMask = XCB_MOD_MASK_LOCK | m_numLockMask;
            // Keeps the eight modifier bits minus CapsLock and NumLock. E.g. Control|Mod2 with
            // NumLock on Mod2 gives Control, which matches a Control grab.
            const quint16 held = press->state & 0xff & ~lockMask;
            for (const auto &[ref, grab] : m_grabs) {
                const bool ours = grab.modifiers == held
                    && std::find(grab.keycodes.begin(), grab.keycodes.end(), press->detail) != grab.keycodes.end();
                // The first matching grab wins; with no callback set the press is dropped.
                if (ours && m_pressed) {
                    m_pressed(grab.id);
                    break;
                }
            }
            break;
        }
        case XCB_MAPPING_NOTIFY: {
            auto *notify = reinterpret_cast<xcb_mapping_notify_event_t *>(event.get());
            if (notify->request == XCB_MAPPING_KEYBOARD || notify->request == XCB_MAPPING_MODIFIER) {
                xcb_refresh_keyboard_mapping(m_keySymbols, notify);
                // The rebuild waits until the queue is empty, so several notifications lead to one
                // regrab.
                mappingChanged = true;
            }
            break;
        }
        default:
            break;
        }
    }
    if (mappingChanged) {
        // Release with the old lock variants before they are read again.
        for (auto &[ref, grab] : m_grabs) {
            ungrab(grab.keycodes, grab.modifiers);
            grab.keycodes.clear();
        }
        readNumLockMask();
        regrabAll();
    }
    xcb_flush(m_connection);
    // Turning the notifier off logs the failure once and stops the dead socket from waking the
    // loop.
    if (xcb_connection_has_error(m_connection) && m_notifier->isEnabled()) {
        logLine(QStringLiteral("VelkinSnap: hotkey connection to the X server failed"));
        m_notifier->setEnabled(false);
    }
}

} // namespace velkin
