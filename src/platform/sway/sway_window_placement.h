#pragma once

#include "platform/window_placement.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace velkin {

// Asks sway over its IPC socket to move one of this program's floating
// windows (sway floats windows of a fixed size, as the panel is). A window
// just shown may not be in sway's tree yet: it asks again, briefly.
class SwayWindowPlacement : public WindowPlacement
{
public:
    SwayWindowPlacement(QString socketPath, qint64 ownProcessId);

    void place(QWindow *window, const QPoint &topLeft) override;

    // The "move" command that puts the content of the view in sway's reply to
    // GET_TREE that belongs to process `processId`, is titled `title` and
    // shows `size`, at `topLeft` (its decorations above and beside it);
    // nullopt when there is no such view.
    static std::optional<QByteArray> moveCommand(
        const QByteArray &treeJson, qint64 processId, const QString &title, const QSize &size, const QPoint &topLeft);

    // Whether sway's reply to RUN_COMMAND says every command succeeded.
    static bool succeeded(const QByteArray &replyJson);

private:
    void attempt(QWindow *window, QPoint topLeft, quint64 request, int attemptsLeft);

    QString m_socketPath;
    qint64 m_ownProcessId = 0;
    // Only the newest request is retried.
    quint64 m_request = 0;
};

} // namespace velkin
