#pragma once

#include <QtGlobal>

namespace velkin {

// Whether the process `pid` runs (a zombie does not); false for pid <= 0.
bool processRuns(qint64 pid);

// This process's nice value.
int ownNiceness();

} // namespace velkin
