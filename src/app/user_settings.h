#pragma once

#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace velkin {

// The user's settings, unless something other than a regular file is in
// their place: reading a FIFO would wait for a writer for ever, a device
// could go on without end. Then the defaults apply for this run, changes are
// kept in a scratch file (in `scratch`) and the log says why; so it does for
// settings that cannot be read.
std::unique_ptr<QSettings> openUserSettings(std::optional<QTemporaryDir> &scratch);

} // namespace velkin
