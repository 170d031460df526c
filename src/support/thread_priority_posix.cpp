#include "support/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace velkin {

void lowerCurrentThreadPriority(int nice)
{
    // Per-thread nice value: Linux threads have their own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

} // namespace velkin
