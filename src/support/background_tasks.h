#pragma once

#include <functional>

namespace velkin {

// Low-priority (nice 10) worker threads for work that must never hold up the
// main thread. Each queue has its own threads, so that writing a user's file
// never waits behind a long text recognition.
enum class BackgroundQueue
{
    files, // PNG writing and other file output
    recognition, // text recognition, which mostly waits on its worker process
};

void runInBackground(std::function<void()> job, BackgroundQueue queue = BackgroundQueue::files);

// Blocks until every queued background job of every queue has finished
// (tests and shutdown).
void waitForBackgroundTasks();

} // namespace velkin
