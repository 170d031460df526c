#pragma once

namespace velkin {

// OpenMP (inside Tesseract) reads OMP_THREAD_LIMIT when the library loads,
// before main() runs. When the variable is missing, sets it to 1 and
// re-executes this program so that it is there from the first instruction.
// Returns only when the variable was already set or exec failed.
void ensureThreadLimitEnvironment(char **argv);

} // namespace velkin
