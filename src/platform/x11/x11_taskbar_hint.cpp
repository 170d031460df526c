/*
 * Adds the EWMH skip-taskbar and skip-pager states to a window over the toolkit's own xcb
 * connection. It takes one of two paths depending on whether the window is mapped. Atom lookups
 * and property reads are blocking round trips, and their replies are freed through FreeDeleter.
 */
#include "platform/x11/x11_taskbar_hint.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velkin {

namespace {

// xcb replies are malloc'd, so the unique_ptrs below release them with free.
struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    // A missing reply yields XCB_ATOM_NONE, which skipTaskbar treats as unusable.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// _NET_WM_STATE as the window has it now; empty when unset.
QList<xcb_atom_t> currentStates(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t wmState)
{
    const std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, wmState, XCB_ATOM_ATOM, 0, 1024), nullptr));
    QList<xcb_atom_t> states;
    // At most 1024 32-bit units are read. A property of any other type or format counts as empty,
    // so it is replaced rather than merged.
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return states;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, e.g. 12 bytes gives three atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        states.append(atoms[i]);
    return states;
}

bool isMapped(xcb_connection_t *connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeDeleter> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // Viewable and unviewable both count as mapped; a failed query counts as unmapped.
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

} // namespace

void X11TaskbarHint::skipTaskbar(QWindow *window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!window || !connection)
        return;
    // Interned once per process, on the first call, through whatever connection the toolkit had
    // then.
    static const xcb_atom_t wmState = internAtom(connection, "_NET_WM_STATE");
    static const xcb_atom_t skipTaskbarState = internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    static const xcb_atom_t skipPagerState = internAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    if (wmState == XCB_ATOM_NONE || skipTaskbarState == XCB_ATOM_NONE || skipPagerState == XCB_ATOM_NONE)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());

    // Unmapped: the property is written directly. Existing states are kept, and each of the two
    // states is added only if it is not already there.
    if (!isMapped(connection, id)) {
        QList<xcb_atom_t> states = currentStates(connection, id, wmState);
        for (const xcb_atom_t state : {skipTaskbarState, skipPagerState}) {
            if (!states.contains(state))
                states.append(state);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, wmState, XCB_ATOM_ATOM, 32,
            static_cast<uint32_t>(states.size()), states.constData());
        // Flushed so the request leaves now rather than with the toolkit's next flush.
        xcb_flush(connection);
        return;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    // Mapped: a client message goes to the root window with the substructure masks the window
    // manager listens on. memset zeroes every field left unset.
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = wmState;
    // Data fields follow the EWMH _NET_WM_STATE message: action, two properties, then the source
    // indication.
    message.data.data32[0] = 1; // add
    message.data.data32[1] = skipTaskbarState;
    message.data.data32[2] = skipPagerState;
    message.data.data32[3] = 1; // source: an application
    xcb_send_event(connection, 0, screen->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

} // namespace velkin
