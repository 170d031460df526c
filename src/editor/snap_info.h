#pragma once

#include "library/snap.h"

#include <QSizeF>
#include <QString>

namespace velkin {

// "Area · 1440 × 900": the kind's title and the size in whole points
// (truncated), as the editor shows it under the preview.
QString snapInfoText(const Snap &snap);
// The same for the part a crop of `croppedSize` points keeps.
QString snapInfoText(const Snap &snap, QSizeF croppedSize);

} // namespace velkin
