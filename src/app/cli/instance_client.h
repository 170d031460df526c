#pragma once

#include "app/command_line.h"

#include <QString>

#include <functional>
#include <optional>

namespace velkin {

// The client side of the command line: finds the running instance, asks it
// to act and, when none runs, starts one. Every function returns the
// process's exit status and prints what went wrong as one line.

// Asks the running instance to carry out a capture, "quit" or "history",
// starting one first when none runs. A capture waits for its outcome, however
// long the person takes to select, and prints the file it wrote.
int askInstance(int argc, char **argv, const Command &command);

// Why no window can be shown from here, or nothing. `checkServer` false: only
// what the environment says (no connection made).
std::optional<QString> displayProblem(bool checkServer);

// How long a command-line call waits for an instance that is starting.
constexpr int startupWaitMs = 15000;

// Sends `message` to the instance, trying again while one may still be
// starting (`mayStillAnswer`), for at most `startupWaitMs`.
std::optional<QString> handOver(const QString &socketPath, const QString &message,
    const std::function<bool()> &mayStillAnswer, int answerTimeoutMs = 3000);

} // namespace velkin
