#pragma once

#include <QString>

namespace velkin {

// A folder only this user can enter: $XDG_RUNTIME_DIR when it is ours and
// private, otherwise "velkin-snap-<uid>" under the temporary folder, created
// 0700. The folder is checked (a real directory, owned by us, no access for
// others) before it is returned; empty when no safe folder can be had.
QString privateRuntimeDir();

// Why privateRuntimeDir() gives none, in words for the user; empty when it
// gives one.
QString privateRuntimeDirProblem();

// Checks that `path` is a directory (not a link) owned by this user with no
// access for group or others.
bool isPrivateDirectory(const QString &path);

// Creates `path` 0700 when missing, then checks it as above.
bool ensurePrivateDirectory(const QString &path);

// Sets XDG_RUNTIME_DIR to a private folder when it is missing. Call before
// Qt starts.
void ensureRuntimeDirEnvironment();

} // namespace velkin
