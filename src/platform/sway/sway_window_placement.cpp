/*
 * Moves one of this program's windows to a chosen point by asking sway. place starts a chain of
 * attempts: each fetches the layout tree, and moveCommand looks for a view with this process id,
 * the window's title and its size. When found, a RUN_COMMAND moves that container and succeeded
 * checks the reply. When not, attempt schedules itself again after retryIntervalMs, at most
 * attempts times in all, and each retry first checks that the window still exists, is visible and
 * belongs to the newest request.
 */
#include "platform/sway/sway_window_placement.h"

#include "platform/sway/sway_ipc.h"
#include "support/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace velkin {

namespace {

// Message types for running a command and for fetching the layout tree.
constexpr quint32 runCommand = 0;
constexpr quint32 getTree = 4;
// A window appears in sway's tree once its first frame is committed.
constexpr int retryIntervalMs = 50;
// With 50 ms between tries, 40 attempts give sway about two seconds to show the window.
constexpr int attempts = 40;

// Depth-first, nodes before floating_nodes, returning the first node whose pid, name and
// window_rect size all match; a missing pid reads as -1.
std::optional<QJsonObject> findView(const QJsonObject &node, qint64 processId, const QString &title, const QSize &size)
{
    const QJsonObject content = node.value(QLatin1String("window_rect")).toObject();
    if (node.value(QLatin1String("pid")).toInteger(-1) == processId
        && node.value(QLatin1String("name")).toString() == title
        && content.value(QLatin1String("width")).toInt() == size.width()
        && content.value(QLatin1String("height")).toInt() == size.height())
        return node;
    for (const char *children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = findView(child.toObject(), processId, title, size))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

SwayWindowPlacement::SwayWindowPlacement(QString socketPath, qint64 ownProcessId)
    : m_socketPath(std::move(socketPath))
    , m_ownProcessId(ownProcessId)
{
}

std::optional<QByteArray> SwayWindowPlacement::moveCommand(
    const QByteArray &treeJson, qint64 processId, const QString &title, const QSize &size, const QPoint &topLeft)
{
    const auto view = findView(QJsonDocument::fromJson(treeJson).object(), processId, title, size);
    if (!view)
        return std::nullopt;
    // The command moves the whole container: its title bar and border go
    // above and beside the requested place.
    const QJsonObject content = view->value(QLatin1String("window_rect")).toObject();
    // window_rect is the content's offset inside its container, so subtracting it puts the content
    // at topLeft. Example: topLeft 100, 200 and window_rect x 2, y 30 move the container to 98,
    // 170.
    const QPoint container
        = topLeft - QPoint(content.value(QLatin1String("x")).toInt(), content.value(QLatin1String("y")).toInt());
    return QStringLiteral("[con_id=%1] move absolute position %2 %3")
        .arg(view->value(QLatin1String("id")).toInteger())
        .arg(container.x())
        .arg(container.y())
        .toUtf8();
}

// An empty or unparsable reply fails, as does any entry whose success is not true.
bool SwayWindowPlacement::succeeded(const QByteArray &replyJson)
{
    const QJsonArray results = QJsonDocument::fromJson(replyJson).array();
    if (results.isEmpty())
        return false;
    for (const QJsonValue result : results) {
        if (!result.toObject().value(QLatin1String("success")).toBool())
            return false;
    }
    return true;
}

void SwayWindowPlacement::place(QWindow *window, const QPoint &topLeft)
{
    // Each call takes a new request number, so pending retries of earlier calls stop at their next
    // tick.
    if (window)
        attempt(window, topLeft, ++m_request, attempts);
}

void SwayWindowPlacement::attempt(QWindow *window, QPoint topLeft, quint64 request, int attemptsLeft)
{
    const auto tree = swayIpcRequest(m_socketPath, getTree);
    // A silent socket ends the chain at once, without retrying.
    if (!tree) {
        logLine(QStringLiteral("VelkinSnap: cannot place the panel: sway did not answer at ") + m_socketPath);
        return;
    }
    if (const auto command = moveCommand(*tree, m_ownProcessId, window->title(), window->size(), topLeft)) {
        const auto reply = swayIpcRequest(m_socketPath, runCommand, *command);
        if (!reply || !succeeded(*reply))
            logLine(QStringLiteral("VelkinSnap: sway did not move the panel: ")
                + QString::fromUtf8(reply.value_or(QByteArray("no answer"))));
        // Once the view is found there is no retry, whether or not the move succeeded.
        return;
    }
    // The count includes this attempt, so attemptsLeft 1 is the last try.
    if (attemptsLeft <= 1) {
        logLine(QStringLiteral("VelkinSnap: cannot place the panel: sway does not show it"));
        return;
    }
    const QPointer<QWindow> guarded(window);
    // The timer uses window as its context, and the QPointer check also covers a window gone
    // before the retry runs.
    QTimer::singleShot(retryIntervalMs, window, [this, guarded, topLeft, request, attemptsLeft] {
        if (guarded && guarded->isVisible() && request == m_request)
            attempt(guarded, topLeft, request, attemptsLeft - 1);
    });
}

} // namespace velkin
