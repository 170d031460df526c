#pragma once

#include "app/command_line.h"

namespace velkin {

// The verbs that run in the calling process, without a running instance.
// Each returns the process's exit status; `argc` and `argv` are main()'s.

int runHelpVerb();
int runVersionVerb();
// `beautify INPUT -o OUTPUT.png ...`: the finished image of any image file.
int runBeautifyVerb(int argc, char **argv, const Command &command);
// `ocr IMAGE...`: recognition exactly as the app runs it.
int runOcrVerb(int argc, char **argv, const Command &command);
// `redact INPUT -o OUTPUT.png ...`: sensitive text pixelated.
int runRedactVerb(int argc, char **argv, const Command &command);
// `search [--json] WORDS...`: reads the index as it is.
int runSearchVerb(int argc, char **argv, const Command &command);
// `autostart on|off|status`.
int runAutostartVerb(int argc, char **argv, const Command &command);

} // namespace velkin
