// Prints the owner of an X selection (0 when nobody owns it); with --wait
// SECONDS, waits until somebody does. Used to wait for the tray host and the
// compositing manager.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    double waitSeconds = 0;
    if (argc == 4 && std::strcmp(argv[2], "--wait") == 0)
        waitSeconds = std::atof(argv[3]);
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(argv[1])), argv[1]), nullptr);
    if (!atom)
        return 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    xcb_window_t owner = 0;
    for (;;) {
        xcb_get_selection_owner_reply_t *reply
            = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owner = reply ? reply->owner : 0;
        std::free(reply);
        if (owner || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("%u\n", owner);
    std::free(atom);
    xcb_disconnect(connection);
    return owner ? 0 : 1;
}
