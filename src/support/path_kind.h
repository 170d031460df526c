#pragma once

#include <QString>

#include <optional>

namespace velkin {

// What a path names, following links: a link to a regular file counts as a
// regular file. Looked up without opening anything, so a FIFO or a device is
// never touched.
enum class PathKind
{
    nothing, // no entry at all
    regularFile,
    folder,
    fifo,
    device,
    socket,
    brokenLink, // a link to nothing
    other, // what cannot be looked up (a loop of links, no permission)
};

PathKind pathKind(const QString &path);
// Whether anything at all, even a link to nothing, is at `path`.
bool anythingAt(const QString &path);
// The kind of an entry by its stat mode (st_mode).
PathKind pathKindOfMode(unsigned mode);

// "a folder", "a FIFO", "a device", …, for messages.
QString describePathKind(PathKind kind);

// Why `path` must not be replaced by a file of ours: it exists and is not a
// regular file or a link to one. Empty when it may be written.
QString replaceableFileProblem(const QString &path);

// Gives the entry at `from` the name `to`, replacing what is there, as
// rename(2) does: a link or a folder moves itself, whatever it points at or
// holds. The system's words for what failed, or nothing on success.
std::optional<QString> renameEntry(const QString &from, const QString &to);

} // namespace velkin
