#include "app/cli/verbs.h"

#include "app/cli/cli_output.h"
#include "app/cli/foreground_recognizer.h"
#include "recognition/ocr_command.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace velkin {

// Without a display.
int runOcrVerb(int argc, char **argv, const Command &command)
{
    QCoreApplication app(argc, argv);
    const WorkerTextRecognizer::Settings worker = foregroundRecognitionWorker();
    if (!QFileInfo(worker.program).isExecutable()) {
        printFailure(QStringLiteral("the text recognition worker is missing: ") + worker.program);
        return 1;
    }
    const WorkerTextRecognizer recognizer(worker);
    recognizer.expectImage();
    StandardStreams streams;
    return runOcrCommand(command.arguments, recognizer, &streams.out, &streams.err);
}

} // namespace velkin
