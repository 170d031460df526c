#pragma once

#include <cstddef>
#include <optional>

namespace velkin {

// A System V shared memory segment mapped into this process, as the X
// server's shared-memory image transfer needs it (readable and writable by
// this user only).
struct SharedMemorySegment
{
    int id = -1;
    void *address = nullptr;
};

// Creates and maps a segment of `size` bytes; nothing when the system refuses.
std::optional<SharedMemorySegment> createSharedMemory(std::size_t size);
// The segment goes away once the last process has unmapped it.
void markSharedMemoryForRemoval(int id);
void unmapSharedMemory(void *address);

} // namespace velkin
