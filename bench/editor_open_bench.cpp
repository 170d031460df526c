// Capture to editor visible: `velkin-snap capture screen` until the editor's
// window is mapped and made the active window by the window manager
// (_NET_ACTIVE_WINDOW on the root), against `scrot` writing a full-screen PNG,
// in interleaved rounds on the current display (bench/run_editor_open_bench.sh
// runs it on a private display with a window manager and a tray).
//
//   editor_open_bench VELKIN_SNAP ROUNDS

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Handed to posix_spawnp so each child inherits this process's environment, DISPLAY included.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The argv pointers point into the caller's strings, which outlive the call; argv[0] is also the
// file searched for on PATH. Returns -1 when the spawn fails.
pid_t spawn(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // only_if_exists is 0, so the name is interned even if no client has used it yet; no reply
    // gives XCB_ATOM_NONE.
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return result;
}

std::string windowName(xcb_connection_t *c, xcb_window_t window)
{
    auto *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::string name;
    if (reply)
        name.assign(
            static_cast<const char *>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

// Takes a copy, so sorting leaves the caller's order alone; for an even count it returns the upper
// of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Needs the program and the round count, else exit 2; a count atoi cannot read becomes 0.
    if (argc < 3)
        return 2;
    const std::string app = argv[1];
    const int rounds = std::atoi(argv[2]);
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // PropertyChange on the root delivers every change of a root property, _NET_ACTIVE_WINDOW
    // among them; the flush makes the subscription take effect before the first spawn.
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    // Reads one 32-bit window ID from the root; an unset property or one shorter than 4 bytes
    // gives XCB_NONE.
    const auto active = [c, screen, activeWindow] {
        auto *reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t window = XCB_NONE;
        if (reply && xcb_get_property_value_length(reply) >= 4)
            window = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return window;
    };

    std::vector<double> editor, scrot;
    for (int round = 0; round < rounds; ++round) {
        // The editor.
        const auto begin = Clock::now();
        const pid_t command = spawn({app, "capture", "screen"});
        xcb_window_t shown = XCB_NONE;
        while (shown == XCB_NONE) {
            xcb_generic_event_t *event = xcb_wait_for_event(c);
            if (!event)
                return 1;
            // 0x7f clears the bit X sets on events sent with SendEvent, so sent property
            // notifications match as well.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<xcb_property_notify_event_t *>(event)->atom == activeWindow) {
                const xcb_window_t window = active();
                // The editor is known by its title; any other window becoming active is ignored
                // and the wait goes on.
                if (window != XCB_NONE && windowName(c, window) == "Velkin Snap")
                    shown = window;
            }
            std::free(event);
        }
        editor.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        std::fprintf(stderr, "round %d: %.1f ms\n", round, editor.back());
        int status = 0;
        // Reaping the capture command comes after the time is taken, so its exit is not measured.
        waitpid(command, &status, 0);
        // Closed as a window manager would ask, and gone before the next round.
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = shown;
        message.type = protocols;
        // A WM_PROTOCOLS message carries the protocol atom in data32[0] and a timestamp in
        // data32[1]; with an empty event mask it goes to the client that created the window.
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, shown, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        xcb_flush(c);
        // Let it close, and the app pack the closed editor's image.
        struct timespec pause
        {
            // Half a second: 500 * 1000 * 1000 nanoseconds.
            0, 500 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);

        // scrot, full screen, PNG written.
        const auto scrotBegin = Clock::now();
        // -o overwrites the file from the last round and -z keeps scrot silent; the time runs
        // until the process exits.
        const pid_t grab = spawn({"scrot", "-o", "-z", "/tmp/velkin-bench-scrot.png"});
        waitpid(grab, &status, 0);
        scrot.push_back(std::chrono::duration<double, std::milli>(Clock::now() - scrotBegin).count());
        // Drops every event queued during this round, so the next round's wait starts only on
        // property changes made after its spawn.
        while (xcb_generic_event_t *event = xcb_poll_for_event(c))
            std::free(event);
    }
    std::printf("rounds %d\ncapture to editor active: median %.1f ms (min %.1f, max %.1f)\n", rounds, median(editor),
        *std::min_element(editor.begin(), editor.end()), *std::max_element(editor.begin(), editor.end()));
    std::printf("scrot full-screen PNG:    median %.1f ms (min %.1f, max %.1f)\n", median(scrot),
        *std::min_element(scrot.begin(), scrot.end()), *std::max_element(scrot.begin(), scrot.end()));
    xcb_disconnect(c);
    return 0;
}
