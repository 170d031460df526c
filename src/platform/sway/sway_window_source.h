#pragma once

#include "platform/window_source.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velkin {

// The windows sway shows, read from its layout tree over its IPC socket
// ($SWAYSOCK): the views on the visible workspace of the chosen output,
// front-most first (full-screen, then floating from the top, then tiled).
class SwayWindowSource : public WindowSource
{
public:
    // Nullopt when this is not a sway session.
    static std::optional<SwayWindowSource> fromEnvironment(qint64 ownProcessId);

    SwayWindowSource(QString socketPath, qint64 ownProcessId);

    QList<WindowInfo> listWindows(const ScreenInfo &screen) const override;

    // The windows of `screen` in sway's reply to GET_TREE; windows of process
    // `ownProcessId` are left out.
    static QList<WindowInfo> windowsInTree(const QByteArray &treeJson, const ScreenInfo &screen, qint64 ownProcessId);

private:
    QString m_socketPath;
    qint64 m_ownProcessId = 0;
};

} // namespace velkin
