#include "editor/snap_info.h"

#include <cmath>

namespace velkin {

QString snapInfoText(const Snap &snap)
{
    const double scale = snap.scale >= 1 ? snap.scale : 1;
    const auto points = [scale](int pixels) { return static_cast<qint64>(std::trunc(pixels / scale)); };
    return kindTitle(snap.kind) + QStringLiteral(" \u00B7 ") + QString::number(points(snap.image.width()))
        + QStringLiteral(" \u00D7 ") + QString::number(points(snap.image.height()));
}

} // namespace velkin
