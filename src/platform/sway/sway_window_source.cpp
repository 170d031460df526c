/*
 * Lists the windows visible on one screen from sway's layout tree, fetched through swayIpcRequest.
 * listWindows makes the request and logs a failure; windowsInTree works on the JSON alone. It
 * finds the output named like the screen, gathers visible leaf views as tiled or floating, moves
 * full-screen views to the front and turns each into a WindowInfo placed relative to the screen's
 * top-left corner, leaving out this program's own windows and empty frames.
 */
#include "platform/sway/sway_window_source.h"

#include "platform/sway/sway_ipc.h"
#include "support/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velkin {

namespace {

// Layout-tree request, sent with an empty payload.
constexpr quint32 getTree = 4;

QRectF rectOf(const QJsonObject &node)
{
    const QJsonObject rect = node.value(QLatin1String("rect")).toObject();
    return QRectF(rect.value(QLatin1String("x")).toDouble(), rect.value(QLatin1String("y")).toDouble(),
        rect.value(QLatin1String("width")).toDouble(), rect.value(QLatin1String("height")).toDouble());
}

// A node is a view only when it has a pid and no children in either list; any other node is
// descended into.
bool isView(const QJsonObject &node)
{
    return node.contains(QLatin1String("pid")) && node.value(QLatin1String("nodes")).toArray().isEmpty()
        && node.value(QLatin1String("floating_nodes")).toArray().isEmpty();
}

// Falls back from app_id to window_properties.class, then to the label Window.
QString appNameOf(const QJsonObject &node)
{
    QString name = node.value(QLatin1String("app_id")).toString();
    if (name.isEmpty())
        name = node.value(QLatin1String("window_properties")).toObject().value(QLatin1String("class")).toString();
    return name.isEmpty() ? QStringLiteral("Window") : name;
}

// Every view under `node` that is on screen, in the tree's order.
void collectViews(const QJsonObject &node, QList<QJsonObject> *tiled, QList<QJsonObject> *floating, bool isFloating)
{
    // Views end the walk, visible or not.
    if (isView(node)) {
        if (node.value(QLatin1String("visible")).toBool())
            (isFloating ? floating : tiled)->append(node);
        return;
    }
    for (const QJsonValue child : node.value(QLatin1String("nodes")).toArray())
        collectViews(child.toObject(), tiled, floating, isFloating);
    // Everything under floating_nodes is floating at any depth.
    for (const QJsonValue child : node.value(QLatin1String("floating_nodes")).toArray())
        collectViews(child.toObject(), tiled, floating, true);
}

} // namespace

// An unset or empty SWAYSOCK gives no source.
std::optional<SwayWindowSource> SwayWindowSource::fromEnvironment(qint64 ownProcessId)
{
    const QString socketPath = qEnvironmentVariable("SWAYSOCK");
    if (socketPath.isEmpty())
        return std::nullopt;
    return SwayWindowSource(socketPath, ownProcessId);
}

SwayWindowSource::SwayWindowSource(QString socketPath, qint64 ownProcessId)
    : m_socketPath(std::move(socketPath))
    , m_ownProcessId(ownProcessId)
{
}

QList<WindowInfo> SwayWindowSource::listWindows(const ScreenInfo &screen) const
{
    const auto tree = swayIpcRequest(m_socketPath, getTree);
    // The failure is logged and gives an empty list, indistinguishable from a screen with no
    // windows.
    if (!tree) {
        logLine(QStringLiteral("VelkinSnap: window list unavailable: sway did not answer at ") + m_socketPath);
        return {};
    }
    return windowsInTree(*tree, screen, m_ownProcessId);
}

QList<WindowInfo> SwayWindowSource::windowsInTree(
    const QByteArray &treeJson, const ScreenInfo &screen, qint64 ownProcessId)
{
    // Bad JSON parses to an empty object and so to no windows.
    const QJsonObject root = QJsonDocument::fromJson(treeJson).object();
    QList<QJsonObject> tiled, floating;
    for (const QJsonValue outputValue : root.value(QLatin1String("nodes")).toArray()) {
        const QJsonObject output = outputValue.toObject();
        if (output.value(QLatin1String("type")).toString() != QLatin1String("output")
            || output.value(QLatin1String("name")).toString() != screen.name)
            continue;
        for (const QJsonValue workspace : output.value(QLatin1String("nodes")).toArray())
            collectViews(workspace.toObject(), &tiled, &floating, false);
    }

    QList<QJsonObject> fullScreen;
    // Takes views with a non-zero fullscreen_mode out, preserving the order of the rest.
    const auto takeFullScreen = [&fullScreen](QList<QJsonObject> &views) {
        views.erase(std::remove_if(views.begin(), views.end(),
                        [&fullScreen](const QJsonObject &view) {
                            if (view.value(QLatin1String("fullscreen_mode")).toInt() == 0)
                                return false;
                            fullScreen.append(view);
                            return true;
                        }),
            views.end());
    };
    // Floating first, so full-screen floating views come before full-screen tiled ones.
    takeFullScreen(floating);
    takeFullScreen(tiled);
    // Floating views are listed bottom to top.
    std::reverse(floating.begin(), floating.end());

    QList<WindowInfo> windows;
    const QPointF origin = screen.geometry.topLeft();
    // Full-screen, then floating topmost first, then tiled in tree order. Example: floating A then
    // B and a full-screen tiled C give C, B, A, then the remaining tiled views.
    for (const QList<QJsonObject> *group : {&fullScreen, &floating, &tiled}) {
        for (const QJsonObject &view : *group) {
            // Zero as ownProcessId keeps this program's own windows in the list.
            if (ownProcessId != 0 && view.value(QLatin1String("pid")).toInteger() == ownProcessId)
                continue;
            // Example: rect x 2000 on a screen starting at x 1920 gives frame x 80; zero-sized
            // frames are dropped next.
            const QRectF frame = rectOf(view).translated(-origin);
            if (frame.isEmpty())
                continue;
            // The sway id is narrowed to 32 bits.
            windows.append(
                WindowInfo {static_cast<quint32>(view.value(QLatin1String("id")).toInteger()), frame, appNameOf(view)});
        }
    }
    return windows;
}

} // namespace velkin
