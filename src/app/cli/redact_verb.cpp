/*
 * Runs `redact` without a display, recognising text through the running instance when one answers,
 * else through a foreground worker that is made only when first needed.
 */
#include "app/cli/verbs.h"

#include "app/cli/cli_output.h"
#include "app/cli/foreground_recognizer.h"
#include "app/cli/instance_recognizer.h"
#include "app/instance_channel.h"
#include "editor/redact_command.h"

#include <QCoreApplication>

namespace velkin {

// Without a display.
int runRedactVerb(int argc, char **argv, const Command &command)
{
    QCoreApplication app(argc, argv);
    // The factory builds the worker settings only if the fallback is ever asked for.
    const InstanceTextRecognizer recognizer(
        instanceSocketPath(), [] { return std::make_unique<WorkerTextRecognizer>(foregroundRecognitionWorker()); });
    (void)recognizer.instanceAnswers();
    // The redact command writes its output and messages through these two devices.
    StandardStreams streams;
    return runRedactCommand(command.arguments, recognizer, &streams.out, &streams.err);
}

} // namespace velkin
