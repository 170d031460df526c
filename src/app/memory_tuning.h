#pragma once

namespace velkin {

// Snaps are megabytes each and come and go all day: allocations of that size
// get pages of their own that go back to the system when freed, instead of a
// heap that only ever grows (glibc raises its threshold past them otherwise).
// Call first thing in main().
void returnLargeAllocationsToTheSystem();

} // namespace velkin
