#include "app/cli/verbs.h"

#include "app/cli/cli_output.h"
#include "app/cli/foreground_recognizer.h"
#include "editor/redact_command.h"

#include <QCoreApplication>

namespace velkin {

// Without a display.
int runRedactVerb(int argc, char **argv, const Command &command)
{
    QCoreApplication app(argc, argv);
    const WorkerTextRecognizer recognizer(foregroundRecognitionWorker());
    StandardStreams streams;
    return runRedactCommand(command.arguments, recognizer, &streams.out, &streams.err);
}

} // namespace velkin
