#pragma once

namespace velkin {

// Raises the process's soft limit of open files to its hard limit, so that
// many connections and files at once do not run it out of descriptors.
// Returns the soft limit now in force (-1 when it cannot be read).
long raiseOpenFileLimit();

} // namespace velkin
