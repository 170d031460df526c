#include "app/cli/verbs.h"

#include "editor/beautify_command.h"

namespace velkin {

// Makes its own application object: one without a display.
int runBeautifyVerb(int, char **, const Command &command)
{
    return runBeautifyCommand(command.arguments);
}

} // namespace velkin
