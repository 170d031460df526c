#include "support/background_tasks.h"

#include "support/thread_priority.h"

#include <QRunnable>
#include <QThreadPool>

namespace velkin {

namespace {

QThreadPool *makePool()
{
    auto *pool = new QThreadPool; // lives until exit, like the global pool
    pool->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    pool->setExpiryTimeout(30000);
    return pool;
}

QThreadPool &pool(BackgroundQueue queue)
{
    static QThreadPool *files = makePool();
    static QThreadPool *recognition = makePool();
    return queue == BackgroundQueue::recognition ? *recognition : *files;
}

} // namespace

void runInBackground(std::function<void()> job, BackgroundQueue queue)
{
    pool(queue).start([job = std::move(job)] {
        lowerCurrentThreadPriority();
        job();
    });
}

void waitForBackgroundTasks()
{
    pool(BackgroundQueue::recognition).waitForDone();
    pool(BackgroundQueue::files).waitForDone();
}

} // namespace velkin
