#pragma once

#include <QString>

namespace velkin {

struct Snap;

// "Velkin Snap 2026-03-03 at 09.05.07.png": the capture time in the local
// time zone, the same digits and separators whatever the user's region.
QString exportFileName(const Snap &snap);

} // namespace velkin
