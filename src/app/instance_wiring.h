#pragma once

#include "app/command_line.h"

namespace velkin {

// The running instance: wires every part of the program together (the one
// place that picks implementations), takes commands until it is asked to
// quit, then writes what was captured within a bound. `initialCommand` is
// what the invocation that started it asked for. Returns the exit status.
int runInstance(int argc, char **argv, Command::Kind initialCommand);

} // namespace velkin
