#pragma once

namespace velkin {

// Lowers the calling thread's scheduling priority (nice 10), so that
// background work never competes with the main thread.
void lowerCurrentThreadPriority();

} // namespace velkin
