// A pointer for a headless Wayland session: creates a virtual pointer device
// (wlroots' virtual-pointer protocol) and moves it and presses its left button
// as told, one command a line on standard input, answering "ok" once the
// compositor has taken each one. Every action ends with a frame, so clients
// see each one on its own. Prints "ready" once the device exists.
//
//   virtual_pointer WIDTH HEIGHT   (the layout's size; needs WAYLAND_DISPLAY)
//   commands: "move X Y" (layout points), "press", "release"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The protocol's two interfaces, written out by hand.
const wl_interface *createTypes[] = {&wl_seat_interface, nullptr};

const wl_message virtualPointerRequests[] = {
    {"motion", "uff", nullptr},
    {"motion_absolute", "uuuuu", nullptr},
    {"button", "uuu", nullptr},
    {"axis", "uuf", nullptr},
    {"frame", "", nullptr},
    {"axis_source", "u", nullptr},
    {"axis_stop", "uu", nullptr},
    {"axis_discrete", "uufi", nullptr},
    {"destroy", "", nullptr},
};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9, virtualPointerRequests, 0, nullptr};

const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", createTypes},
};
const wl_interface managerInterface = {"zwlr_virtual_pointer_manager_v1", 1, 1, managerRequests, 0, nullptr};

enum Request : uint32_t
{
    motionAbsolute = 1,
    button = 2,
    frame = 4,
};
constexpr uint32_t leftButton = 0x110; // BTN_LEFT

struct Globals
{
    wl_seat *seat = nullptr;
    wl_proxy *manager = nullptr;
};

void announce(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0 && !globals->manager)
        globals->manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &managerInterface, 1));
}

void forget(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener = {announce, forget};

uint32_t milliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const uint32_t width = static_cast<uint32_t>(std::atoi(argv[1]));
    const uint32_t height = static_cast<uint32_t>(std::atoi(argv[2]));
    createTypes[1] = &virtualPointerInterface;
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: cannot connect to the Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    wl_proxy *pointer
        = wl_proxy_marshal_constructor(globals.manager, 0, &virtualPointerInterface, globals.seat, nullptr);
    if (!pointer || wl_display_roundtrip(display) < 0)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    char line[128];
    while (std::fgets(line, sizeof(line), stdin)) {
        unsigned x = 0, y = 0;
        if (std::sscanf(line, "move %u %u", &x, &y) == 2)
            wl_proxy_marshal(pointer, motionAbsolute, milliseconds(), x, y, width, height);
        else if (std::strncmp(line, "press", 5) == 0)
            wl_proxy_marshal(pointer, button, milliseconds(), leftButton, uint32_t(WL_POINTER_BUTTON_STATE_PRESSED));
        else if (std::strncmp(line, "release", 7) == 0)
            wl_proxy_marshal(pointer, button, milliseconds(), leftButton, uint32_t(WL_POINTER_BUTTON_STATE_RELEASED));
        else {
            std::printf("unknown command\n");
            std::fflush(stdout);
            continue;
        }
        wl_proxy_marshal(pointer, frame);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::printf("ok\n");
        std::fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
