/*
 * Thin wrappers over System V shared memory that create and attach a private segment, mark it for
 * removal, and detach it.
 */
#include "platform/x11/shared_memory.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace velkin {

std::optional<SharedMemorySegment> createSharedMemory(std::size_t size)
{
    SharedMemorySegment segment;
    segment.id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment.id < 0)
        return std::nullopt;
    segment.address = shmat(segment.id, nullptr, 0);
    // shmat reports failure as (void*)-1; the segment it could not attach is removed so it does
    // not linger.
    if (segment.address == reinterpret_cast<void *>(-1)) {
        shmctl(segment.id, IPC_RMID, nullptr);
        return std::nullopt;
    }
    return segment;
}

void markSharedMemoryForRemoval(int id)
{
    shmctl(id, IPC_RMID, nullptr);
}

void unmapSharedMemory(void *address)
{
    shmdt(address);
}

} // namespace velkin
