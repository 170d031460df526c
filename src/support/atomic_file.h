#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace velkin {

// Writes `bytes` to `path` through a temporary file beside it that replaces it
// only once every byte is written, so readers see the old file or the new one,
// never half of one, and a failed write (a full disk) never replaces what was
// there. A link at `path` is replaced, never written through. The file gets
// the usual permissions (0666 less the umask). Returns the system's words for
// what failed, or nothing on success.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes);

enum class FileFlush
{
    none, // the new file may still be in the system's cache when it replaces the old one
    beforeRename, // on the disk before anyone can find it (a crash cannot leave it empty)
};

// The same for a file made of several parts, written one after the other.
std::optional<QString> writeFileAtomically(
    const QString &path, const QList<QByteArrayView> &parts, FileFlush flush = FileFlush::none);

} // namespace velkin
