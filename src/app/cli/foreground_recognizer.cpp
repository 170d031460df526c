#include "app/cli/foreground_recognizer.h"

#include "app/cli/process_state.h"

namespace velkin {

WorkerTextRecognizer::Settings foregroundRecognitionWorker()
{
    WorkerTextRecognizer::Settings worker {WorkerTextRecognizer::installedWorkerPath(), {}};
    worker.limits.niceness = ownNiceness();
    return worker;
}

} // namespace velkin
