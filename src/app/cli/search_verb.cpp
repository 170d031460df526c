#include "app/cli/verbs.h"

#include "app/cli/cli_output.h"
#include "app/search_command.h"
#include "library/snap_store.h"

#include <QCoreApplication>

namespace velkin {

// No display needed, and the index is only read.
int runSearchVerb(int argc, char **argv, const Command &command)
{
    QCoreApplication app(argc, argv);
    StandardStreams streams;
    return runSearchCommand(command.arguments, SnapStore::defaultSnapsFolder(), &streams.out, &streams.err);
}

} // namespace velkin
