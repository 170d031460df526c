#pragma once

// Input and window queries for display tests: xdotool as a hand on the
// pointer and keyboard, xcb for what the window manager did.

#include <xcb/xcb.h>

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <cstdlib>
#include <optional>

inline QString toolPath(const QString &name)
{
    return qEnvironmentVariable("VELKIN_TEST_TOOLS") + QLatin1Char('/') + name;
}

// Runs a command to its end; its standard output, or nothing when it failed.
inline std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

inline bool xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments).has_value();
}

// Presses at `from`, moves in steps and releases at `to`, as a hand would.
inline bool drag(QPoint from, QPoint to)
{
    const QPoint middle = (from + to) / 2;
    return xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.1", "mousedown", "1",
        "sleep", "0.1", "mousemove", QString::number(from.x() + 5), QString::number(from.y() + 5), "sleep", "0.05",
        "mousemove", QString::number(middle.x()), QString::number(middle.y()), "sleep", "0.05", "mousemove",
        QString::number(to.x()), QString::number(to.y()), "sleep", "0.1", "mouseup", "1"});
}

// How many selection overlays are on screen.
inline int visibleOverlays()
{
    const auto found
        = runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Velkin Snap selection$"});
    return found ? static_cast<int>(found->trimmed().split('\n').size()) : 0;
}

inline bool waitForOverlays(int count)
{
    const bool reached = QTest::qWaitFor([count] { return visibleOverlays() == count; }, 10000);
    // Give it a moment to take the keyboard and paint.
    QTest::qWait(250);
    return reached;
}

// The window manager's frame around a client window, on the root window.
inline QRect frameOf(quint32 client)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    QRect result;
    quint32 current = client;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr);
        if (!tree)
            break;
        const bool top = tree->parent == tree->root;
        const quint32 parent = tree->parent;
        std::free(tree);
        if (top) {
            xcb_get_geometry_reply_t *geometry
                = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, current), nullptr);
            if (geometry) {
                const int border = geometry->border_width;
                result = QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
                std::free(geometry);
            }
            break;
        }
        current = parent;
    }
    xcb_disconnect(connection);
    return result;
}

// A window's own rectangle on the root window (inside any frame); null when
// the window does not exist.
inline QRect windowOnRoot(quint32 window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    QRect result;
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr);
    if (geometry && origin)
        result = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    std::free(geometry);
    std::free(origin);
    xcb_disconnect(connection);
    return result;
}

// What the screen shows in `rect`, read from the root window (with a
// compositing manager, what it composed); null when it cannot be read.
inline QImage rootImage(const QRect &rect)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    QImage result;
    xcb_get_image_reply_t *image = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, static_cast<int16_t>(rect.x()),
            static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()),
            ~0u),
        nullptr);
    // 24-bit depth comes as 32 bits per pixel, blue first.
    if (image && xcb_get_image_data_length(image) >= rect.width() * rect.height() * 4) {
        result = QImage(xcb_get_image_data(image), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32)
                     .copy();
    }
    std::free(image);
    xcb_disconnect(connection);
    return result;
}
