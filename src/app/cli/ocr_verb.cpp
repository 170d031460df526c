#include "app/cli/verbs.h"

#include "app/cli/cli_output.h"
#include "app/cli/foreground_recognizer.h"
#include "app/cli/instance_recognizer.h"
#include "app/instance_channel.h"
#include "recognition/ocr_command.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace velkin {

// Without a display.
int runOcrVerb(int argc, char **argv, const Command &command)
{
    QCoreApplication app(argc, argv);
    const WorkerTextRecognizer::Settings worker = foregroundRecognitionWorker();
    const InstanceTextRecognizer recognizer(
        instanceSocketPath(), [worker] { return std::make_unique<WorkerTextRecognizer>(worker); });
    // A running instance recognises with its own worker. Without one, ours
    // loads its model while the first image is read.
    if (!recognizer.instanceAnswers()) {
        if (!QFileInfo(worker.program).isExecutable()) {
            printFailure(QStringLiteral("the text recognition worker is missing: ") + worker.program);
            return 1;
        }
        recognizer.expectImage();
    }
    StandardStreams streams;
    return runOcrCommand(command.arguments, recognizer, &streams.out, &streams.err);
}

} // namespace velkin
