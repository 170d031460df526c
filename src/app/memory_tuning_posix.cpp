/*
 * Pins glibc's mmap threshold at 1 MiB, which also stops glibc from raising it on its own.
 */
#include "app/memory_tuning.h"

#include <malloc.h>

namespace velkin {

void returnLargeAllocationsToTheSystem()
{
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

} // namespace velkin
