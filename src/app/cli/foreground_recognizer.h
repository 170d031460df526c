#pragma once

#include "recognition/worker_text_recognizer.h"

namespace velkin {

// How long a command's recognition worker stays for the next command when
// VELKIN_OCR_WORKER_IDLE_SECONDS does not say otherwise.
inline constexpr int defaultSharedWorkerIdleSeconds = 60;

// The recognition worker of a command someone waits for: it runs at the
// command's own priority instead of the lowest, which keeps the app's user
// interface ahead of it. It is shared by the commands of this user and stays
// for a while after the last one, so that a command run once per image
// loads the recogniser's model once (VELKIN_OCR_WORKER_IDLE_SECONDS=0: every
// command starts and ends a worker of its own).
WorkerTextRecognizer::Settings foregroundRecognitionWorker();

} // namespace velkin
