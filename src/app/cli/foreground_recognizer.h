#pragma once

#include "recognition/worker_text_recognizer.h"

namespace velkin {

// The recognition worker of a command someone waits for: it runs at the
// command's own priority instead of the lowest, which keeps the app's user
// interface ahead of it.
WorkerTextRecognizer::Settings foregroundRecognitionWorker();

} // namespace velkin
