#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velkin {

// Writes `bytes` to `path` through a temporary file that replaces it only
// once complete, so readers see the old file or the new one, never half of
// one. Returns why it failed, or nothing on success.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace velkin
