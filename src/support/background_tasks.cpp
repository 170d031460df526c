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

constexpr int lowestPriority = 19;

// Below the process's own priority, whatever it was started with: file
// output 5 steps, recognition 10, and file output above recognition while
// the range leaves room (a process at nice 15 runs file output at 18 and
// recognition at 19). Never above the process itself.
int niceValue(BackgroundQueue queue, int processNice)
{
    const int recognition = qMax(processNice, qMin(processNice + 10, lowestPriority));
    if (queue == BackgroundQueue::recognition)
        return recognition;
    return qMax(processNice, qMin(processNice + 5, recognition - 1));
}

} // namespace

void runInBackground(std::function<void()> job, BackgroundQueue queue)
{
    pool(queue).start([job = std::move(job), queue] {
        setCurrentThreadNiceValue(niceValue(queue, processNiceValue()));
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
