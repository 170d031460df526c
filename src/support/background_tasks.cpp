#include "support/background_tasks.h"

#include "support/thread_priority.h"

#include <QDeadlineTimer>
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

int niceValue(BackgroundQueue queue)
{
    return queue == BackgroundQueue::recognition ? 10 : 5;
}

} // namespace

void runInBackground(std::function<void()> job, BackgroundQueue queue)
{
    pool(queue).start([job = std::move(job), nice = niceValue(queue)] {
        lowerCurrentThreadPriority(nice);
        job();
    });
}

bool waitForBackgroundTasks(int timeoutMs)
{
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    // File jobs may queue recognition jobs (never the other way round):
    // files first.
    const bool filesDone = pool(BackgroundQueue::files).waitForDone(int(deadline.remainingTime()));
    const bool recognitionDone = pool(BackgroundQueue::recognition).waitForDone(int(deadline.remainingTime()));
    return filesDone && recognitionDone;
}

} // namespace velkin
