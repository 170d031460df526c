// Pixels as X clients that are not Qt leave them, for tests that compare what
// the screen shows with what the program captured and displays.
//
//   x_core_window --root RRGGBB|none [--fourth zero|random]
//       paints the root window's background one colour (none: the server's
//       own background again) and exits.
//   x_core_window --rect X,Y,W,H [--fourth zero|random] [--depth 24|32] [--alpha A] [--title T]
//       shows a window of four quadrants (colours below, clockwise from the
//       top-left), written with PutImage; prints "ready <window id>" once
//       they are on the screen and repaints on every exposure until killed.
//
// --fourth: what the unused fourth byte of each pixel holds at depth 24 (0,
// as core drawing leaves it on Xvfb and Xorg, or random bytes, as other
// servers may). --depth 32 makes a window with a translucent (ARGB) visual
// whose pixels have alpha A (default 128) over premultiplied colours.

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Colour
{
    uint8_t red, green, blue;
};

// A dark terminal, a white window, a saturated button and a warm panel.
constexpr Colour quadrants[4] = {{24, 28, 36}, {250, 250, 250}, {0, 122, 255}, {214, 96, 40}};

bool parseColour(const char *text, Colour &colour)
{
    if (std::strlen(text) != 6)
        return false;
    const unsigned long value = std::strtoul(text, nullptr, 16);
    colour = {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return true;
}

uint32_t pixelValue(Colour colour, uint8_t fourth)
{
    return (uint32_t(fourth) << 24) | (uint32_t(colour.red) << 16) | (uint32_t(colour.green) << 8) | colour.blue;
}

uint8_t premultiply(uint8_t channel, uint8_t alpha)
{
    return uint8_t((channel * alpha + 127) / 255);
}

struct Options
{
    int x = 0, y = 0, width = 0, height = 0;
    bool randomFourth = false;
    int depth = 24;
    uint8_t alpha = 128;
    std::string title = "x_core_window";
    bool root = false;
    bool rootDefault = false;
    Colour rootColour {};
};

class Pixels
{
public:
    Pixels(const Options &options)
        : m_width(options.width)
        , m_height(options.height)
    {
        std::mt19937 random(7);
        m_data.resize(size_t(m_width) * size_t(m_height));
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                const int quadrant = y < m_height / 2 ? (x < m_width / 2 ? 0 : 1) : (x < m_width / 2 ? 3 : 2);
                Colour colour = quadrants[quadrant];
                uint8_t fourth = options.randomFourth ? uint8_t(random()) : 0;
                if (options.depth == 32) {
                    colour = {premultiply(colour.red, options.alpha), premultiply(colour.green, options.alpha),
                        premultiply(colour.blue, options.alpha)};
                    fourth = options.alpha;
                }
                m_data[size_t(y) * size_t(m_width) + size_t(x)] = pixelValue(colour, fourth);
            }
        }
    }

    // In bands of rows, each within the server's request size.
    void put(xcb_connection_t *connection, xcb_drawable_t drawable, xcb_gcontext_t gc, uint8_t depth) const
    {
        const int rowsPerBand = std::max(1, 60000 / std::max(1, m_width));
        for (int top = 0; top < m_height; top += rowsPerBand) {
            const int rows = std::min(rowsPerBand, m_height - top);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, uint16_t(m_width), uint16_t(rows), 0,
                int16_t(top), 0, depth, uint32_t(rows * m_width * 4),
                reinterpret_cast<const uint8_t *>(m_data.data() + size_t(top) * size_t(m_width)));
        }
    }

private:
    int m_width, m_height;
    std::vector<uint32_t> m_data;
};

void sync(xcb_connection_t *connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_visualid_t translucentVisual(const xcb_screen_t *screen)
{
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        if (depths.data->depth != 32)
            continue;
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                return visuals.data->visual_id;
        }
    }
    return 0;
}

int paintRoot(xcb_connection_t *connection, const xcb_screen_t *screen, const Options &options)
{
    if (options.rootDefault) {
        // No background on the root brings back the server's own.
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXMAP, &none);
    } else {
        // The server fills the background with the pixel value as given,
        // fourth byte included.
        const uint8_t fourth = options.randomFourth ? 0x5a : 0;
        const uint32_t value = pixelValue(options.rootColour, fourth);
        xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, &value);
    }
    xcb_clear_area(connection, 0, screen->root, 0, 0, 0, 0);
    sync(connection);
    return 0;
}

int showWindow(xcb_connection_t *connection, const xcb_screen_t *screen, const Options &options)
{
    uint8_t depth = XCB_COPY_FROM_PARENT;
    xcb_visualid_t visual = screen->root_visual;
    uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK;
    std::vector<uint32_t> values {0, 0, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    if (options.depth == 32) {
        visual = translucentVisual(screen);
        if (!visual) {
            std::fprintf(stderr, "no 32-bit visual\n");
            return 1;
        }
        depth = 32;
        const xcb_colormap_t colormap = xcb_generate_id(connection);
        xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
        mask |= XCB_CW_COLORMAP;
        values.push_back(colormap);
    }
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, depth, window, screen->root, int16_t(options.x), int16_t(options.y),
        uint16_t(options.width), uint16_t(options.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask,
        values.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        uint32_t(options.title.size()), options.title.data());
    // Where it was asked to be, not where the window manager would choose.
    const uint32_t hints[18]
        = {1 | 2 | 4 | 8, uint32_t(options.x), uint32_t(options.y), uint32_t(options.width), uint32_t(options.height)};
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    xcb_map_window(connection, window);
    xcb_flush(connection);

    const Pixels pixels(options);
    const uint8_t imageDepth = options.depth == 32 ? 32 : screen->root_depth;
    bool announced = false;
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        std::free(event);
        if (type != XCB_EXPOSE)
            continue;
        pixels.put(connection, window, gc, imageDepth);
        sync(connection);
        if (!announced) {
            announced = true;
            std::printf("ready %u\n", window);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (argument == "--root" && value) {
            options.root = true;
            options.rootDefault = std::strcmp(value, "none") == 0;
            if (!options.rootDefault && !parseColour(value, options.rootColour))
                return 2;
            ++i;
        } else if (argument == "--rect" && value) {
            if (std::sscanf(value, "%d,%d,%d,%d", &options.x, &options.y, &options.width, &options.height) != 4)
                return 2;
            ++i;
        } else if (argument == "--fourth" && value) {
            options.randomFourth = std::strcmp(value, "random") == 0;
            ++i;
        } else if (argument == "--depth" && value) {
            options.depth = std::atoi(value);
            ++i;
        } else if (argument == "--alpha" && value) {
            options.alpha = uint8_t(std::atoi(value));
            ++i;
        } else if (argument == "--title" && value) {
            options.title = value;
            ++i;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argument.c_str());
            return 2;
        }
    }

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return 1;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    int status = 2;
    if (options.root)
        status = paintRoot(connection, screens.data, options);
    else if (options.width > 0 && options.height > 0)
        status = showWindow(connection, screens.data, options);
    xcb_disconnect(connection);
    return status;
}
