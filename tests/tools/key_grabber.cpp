// Grabs one key combination on the root window, as another program holding a
// global shortcut would: key_grabber [--probe] COMBO, where COMBO is like
// "alt+shift+4" or "lock+ctrl+super+F5" (modifiers alt, shift, ctrl, super,
// lock, numlock; the key a single character or F1..F12).
// Prints "ready" once it holds the grab (kept until stdin closes or the
// process is killed) or "refused N" with the X error code. With --probe it
// lets go at once: "ready" then means nobody else held the combination.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool parseCombo(const std::string &combo, uint16_t *modifiers, xcb_keysym_t *keysym)
{
    *modifiers = 0;
    *keysym = 0;
    size_t start = 0;
    while (start <= combo.size()) {
        const size_t end = combo.find('+', start);
        const std::string part = combo.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const bool last = end == std::string::npos;
        if (!last) {
            if (part == "alt")
                *modifiers |= XCB_MOD_MASK_1;
            else if (part == "shift")
                *modifiers |= XCB_MOD_MASK_SHIFT;
            else if (part == "ctrl")
                *modifiers |= XCB_MOD_MASK_CONTROL;
            else if (part == "super")
                *modifiers |= XCB_MOD_MASK_4;
            else if (part == "lock")
                *modifiers |= XCB_MOD_MASK_LOCK;
            else if (part == "numlock")
                *modifiers |= XCB_MOD_MASK_2;
            else
                return false;
            start = end + 1;
            continue;
        }
        if (part.size() == 1)
            *keysym = static_cast<unsigned char>(part[0]);
        else if (part.size() >= 2 && part[0] == 'F' && std::atoi(part.c_str() + 1) >= 1
            && std::atoi(part.c_str() + 1) <= 12)
            *keysym = 0xffbe + std::atoi(part.c_str() + 1) - 1;
        return *keysym != 0;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const bool probe = argc == 3 && std::strcmp(argv[1], "--probe") == 0;
    if (argc != 2 && !probe) {
        std::fprintf(stderr, "usage: key_grabber [--probe] COMBO\n");
        return 2;
    }
    uint16_t modifiers = 0;
    xcb_keysym_t keysym = 0;
    if (!parseCombo(argv[argc - 1], &modifiers, &keysym)) {
        std::fprintf(stderr, "key_grabber: cannot read %s\n", argv[argc - 1]);
        return 2;
    }
    // Xvfb now and then refuses a connection that follows a closed one at once.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    for (int attempt = 0; attempt < 20 && xcb_connection_has_error(connection); ++attempt) {
        xcb_disconnect(connection);
        usleep(50000);
        connection = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Only the key codes are needed from the symbol table.
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t *keycodes = xcb_key_symbols_get_keycode(symbols, keysym);
    xcb_key_symbols_free(symbols);
    if (!keycodes || keycodes[0] == XCB_NO_SYMBOL) {
        std::free(keycodes);
        xcb_disconnect(connection);
        std::printf("refused 2\n");
        return 1;
    }
    std::vector<xcb_keycode_t> grabbed;
    int refusal = 0;
    for (const xcb_keycode_t *code = keycodes; *code != XCB_NO_SYMBOL && refusal == 0; ++code) {
        xcb_generic_error_t *error = xcb_request_check(connection,
            xcb_grab_key_checked(connection, 1, root, modifiers, *code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error) {
            refusal = error->error_code;
            std::free(error);
        } else {
            grabbed.push_back(*code);
        }
    }
    std::free(keycodes);
    if (refusal != 0 || probe) {
        for (xcb_keycode_t code : grabbed)
            xcb_ungrab_key(connection, code, root, modifiers);
        xcb_flush(connection);
    }
    if (refusal != 0) {
        std::printf("refused %d\n", refusal);
        std::fflush(stdout);
        xcb_disconnect(connection);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (!probe) {
        char buffer[64];
        while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) { }
    }
    xcb_disconnect(connection);
    return 0;
}
