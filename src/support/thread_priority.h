#pragma once

namespace velkin {

// Lowers the calling thread's scheduling priority to `nice` (1 to 19), so
// that background work never competes with the main thread.
void lowerCurrentThreadPriority(int nice);

} // namespace velkin
