#include "platform/background_tasks.h"

#include <QRunnable>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

namespace velkin {

namespace {

QThreadPool &backgroundPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool; // lives until exit, like the global pool
        p->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

} // namespace

void runInBackground(std::function<void()> job)
{
    backgroundPool().start([job = std::move(job)] {
        // Per-thread nice value: Linux threads have their own.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
        job();
    });
}

void waitForBackgroundTasks()
{
    backgroundPool().waitForDone();
}

} // namespace velkin
