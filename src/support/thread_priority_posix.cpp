#include "support/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace velkin {

void lowerCurrentThreadPriority()
{
    // Per-thread nice value: Linux threads have their own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

} // namespace velkin
