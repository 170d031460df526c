#pragma once

#include <functional>

namespace velkin {

// Runs a job on a shared pool of low-priority worker threads (nice 10), for
// work that must never hold up the main thread: recognition, PNG writing.
void runInBackground(std::function<void()> job);

// Blocks until every queued background job has finished (tests and shutdown).
void waitForBackgroundTasks();

} // namespace velkin
