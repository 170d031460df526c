#pragma once

#include <functional>

namespace velkin {

// Low-priority worker threads for work that must never hold up the main
// thread. Each queue has its own threads, so that writing a user's file never
// waits behind a long text recognition, and file output runs at a higher
// priority than recognition, so that a burst of captures is on disk promptly.
enum class BackgroundQueue
{
    files, // PNG writing and other file output: 5 nice steps below the process
    recognition, // text recognition, which mostly waits on its worker process: 10 steps below
};

void runInBackground(std::function<void()> job, BackgroundQueue queue = BackgroundQueue::files);

// Blocks until every queued background job of every queue has finished
// (tests and shutdown), or until `timeoutMs` has passed (negative: no limit).
// Returns whether every job has finished.
bool waitForBackgroundTasks(int timeoutMs = -1);

} // namespace velkin
