#pragma once

#include "app/command_line.h"

namespace velkin {

// No arguments, "panel" or "--instance": becomes the running instance, or
// hands the command to the one that is. Returns the exit status.
int startOrOpenInstance(int argc, char **argv, Command::Kind kind);

} // namespace velkin
