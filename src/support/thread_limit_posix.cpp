#include "support/thread_limit.h"

#include <cstdlib>
#include <unistd.h>

namespace velkin {

void ensureThreadLimitEnvironment(char **argv)
{
    if (std::getenv("OMP_THREAD_LIMIT"))
        return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv);
    // exec failed: go on with the variable set for anything loaded later.
}

} // namespace velkin
