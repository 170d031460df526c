#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velkin {

// One request over sway's IPC socket; the reply's payload, or nullopt when the
// socket did not answer within a second.
std::optional<QByteArray> swayIpcRequest(const QString &socketPath, quint32 type, const QByteArray &payload = {});

} // namespace velkin
