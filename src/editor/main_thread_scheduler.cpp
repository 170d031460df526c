/*
 * Schedules deferred tasks on Qt single-shot timers bound to a context object.
 */
#include "editor/main_thread_scheduler.h"

#include <QTimer>

namespace velkin {

void QtMainThreadScheduler::runLater(std::chrono::milliseconds delay, QObject *context, std::function<void()> task)
{
    QTimer::singleShot(delay, context, std::move(task));
}

} // namespace velkin
