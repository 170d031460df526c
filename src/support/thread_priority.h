#pragma once

namespace velkin {

// The process's own nice value: its main thread's, which the user set when
// starting it (`nice -n 10 velkin-snap`).
int processNiceValue();

// Gives the calling thread the nice value `nice` (-20 to 19). A value above
// the thread's current priority needs privileges, and is not taken without.
void setCurrentThreadNiceValue(int nice);

} // namespace velkin
