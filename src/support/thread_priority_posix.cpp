#include "support/thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace velkin {

int processNiceValue()
{
    // The main thread's id is the process id; other threads may have been
    // made by background threads and inherited their values instead.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    return nice == -1 && errno != 0 ? 0 : nice;
}

void setCurrentThreadNiceValue(int nice)
{
    // Per-thread nice value: Linux threads have their own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice);
}

} // namespace velkin
