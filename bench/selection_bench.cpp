// Selection: reading the window list from an X server with a window manager
// (on whatever display $DISPLAY names), and repainting the overlay for one
// step of a drag.

#include "capture/widgets/selection_overlay_view.h"
#include "platform/x11/ewmh_window_source.h"
#include "platform/x11/xcb_window_property_source.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>

#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

// Waits for the server's reply to the intern request. A failed reply gives XCB_ATOM_NONE, and the
// reply that xcb allocates is released with free, where a null reply is a no-op.
xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// `count` ordinary windows, mapped and managed by the window manager. They
// name another process as their owner, so that they are offered.
class ClientWindows
{
public:
    // Opens a connection of its own to the display the environment names and creates the windows
    // on the first screen's root. Each 300x200 window is offset by 20 by 10 from the one before,
    // so with 50 windows the last sits at (980, 490), still inside 1920x1080.
    explicit ClientWindows(int count)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_atom_t pid = intern(m_connection, "_NET_WM_PID");
        // PID 1 names a process other than this benchmark, so the windows do not look like its
        // own.
        const uint32_t otherProcess = 1;
        for (int i = 0; i < count; ++i) {
            const xcb_window_t window = xcb_generate_id(m_connection);
            const uint32_t background = 0x336699;
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(20 * i),
                static_cast<int16_t>(10 * i), 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                XCB_CW_BACK_PIXEL, &background);
            xcb_change_property(
                m_connection, XCB_PROP_MODE_REPLACE, window, pid, XCB_ATOM_CARDINAL, 32, 1, &otherProcess);
            // WM_CLASS holds two NUL-terminated strings, instance and then class; 12 bytes is
            // exactly "bench\0" plus "Bench\0".
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 12,
                "bench\0Bench\0");
            xcb_map_window(m_connection, window);
            m_windows.push_back(window);
        }
        // Requests are buffered until flushed; without this the server might not create or map the
        // windows before listing starts.
        xcb_flush(m_connection);
    }
    ~ClientWindows()
    {
        for (xcb_window_t window : m_windows)
            xcb_destroy_window(m_connection, window);
        xcb_disconnect(m_connection);
    }

private:
    xcb_connection_t *m_connection = nullptr;
    std::vector<xcb_window_t> m_windows;
};

void listWindows(benchmark::State &state)
{
    auto properties = velkin::XcbWindowPropertySource::open();
    if (!properties) {
        state.SkipWithError("no X server");
        return;
    }
    // The window count registered below, 10 or 50.
    const int count = static_cast<int>(state.range(0));
    ClientWindows clients(count);
    const velkin::ScreenInfo screen {QStringLiteral("bench"), QRect(0, 0, 1920, 1080), 1.0};
    const velkin::EwmhWindowSource source(properties.get(), nullptr);
    // The window manager takes them on asynchronously.
    for (int i = 0; i < 100 && source.listWindows(screen).size() < count; ++i)
        QThread::msleep(50);
    // After up to 100 polls 50 ms apart (about five seconds), the window manager must list at
    // least `count` windows. Other windows on the display may also be listed, hence at least
    // rather than exactly. Otherwise the run is skipped rather than timing a partial list.
    if (source.listWindows(screen).size() < count) {
        state.SkipWithError("the window manager did not list the windows");
        return;
    }
    // Only the listing is timed; creating the windows and waiting for the window manager happen
    // before the loop.
    for (auto _ : state) {
        QList<velkin::WindowInfo> windows = source.listWindows(screen);
        benchmark::DoNotOptimize(windows.data());
    }
    state.SetLabel(QStringLiteral("%1 windows").arg(count).toStdString());
}

// One drag step: the rectangle moves and the view paints what changed
// (range 1: 1) or all of itself (0).
void overlayDragFrame(benchmark::State &state)
{
    // range(0) is the scale, 1 or 2; range(1) chooses partial painting.
    const double scale = static_cast<double>(state.range(0));
    const bool onlyWhatChanged = state.range(1) != 0;
    const QSize points(1920, 1080);
    // The still and the target are sized in pixels, points times scale, with the device pixel
    // ratio set. At scale 2 they hold 3840x2160 pixels while the view is laid out in 1920x1080
    // points.
    QImage still(points * scale, QImage::Format_RGB32);
    still.fill(QColor(120, 140, 160));
    still.setDevicePixelRatio(scale);
    velkin::SelectionOverlayView view(velkin::CaptureMode::area, std::nullopt, {}, still);
    view.resize(points);
    QImage target(points * scale, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(scale);

    // Press and move carry the left button as held, while a release would carry none. Only a press
    // and moves are sent, so the drag stays in progress for the whole run.
    const auto send = [&view](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    // The drag starts at (300, 200). Each step moves the pointer through x 900 to 1299 and y 600
    // to 899, so the rectangle changes on every iteration; the first step goes to (900, 600).
    send(QEvent::MouseButtonPress, QPointF(300, 200));
    int step = 0;
    for (auto _ : state) {
        const QRect before = view.decorationRect();
        send(QEvent::MouseMove, QPointF(900 + step % 400, 600 + step % 300));
        ++step;
        if (onlyWhatChanged) {
            // The union of the decoration before and after the move covers both the old outline to
            // erase and the new one. Passing the region's top-left as the offset makes the changed
            // part land at the same place in the target as in the view.
            const QRegion changed = QRegion(before) | view.decorationRect();
            view.render(&target, changed.boundingRect().topLeft(), changed);
        } else {
            // The whole view is repainted each step, as the baseline for the partial case.
            view.render(&target);
        }
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(QStringLiteral("1920x1080 points at scale %1, %2")
                       .arg(scale)
                       .arg(onlyWhatChanged ? QStringLiteral("changed part") : QStringLiteral("whole view"))
                       .toStdString());
}

} // namespace

BENCHMARK(listWindows)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
// ArgsProduct runs all four combinations: scale 1 and 2, each with whole and partial painting.
BENCHMARK(overlayDragFrame)->ArgsProduct({{1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // A QApplication has to exist before the overlay view, a widget, is constructed.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
