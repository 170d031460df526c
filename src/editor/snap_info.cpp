/*
 * Builds the editor's size caption from the snap's kind title and its size in whole points.
 */
#include "editor/snap_info.h"

#include <cmath>

namespace velkin {

QString snapInfoText(const Snap &snap)
{
    // Pixels divided by the scale give points, and a scale below 1 counts as 1: 2880 pixels at
    // scale 2 show as 1440.
    const double scale = snap.scale >= 1 ? snap.scale : 1;
    const auto points = [scale](int pixels) { return static_cast<qint64>(std::trunc(pixels / scale)); };
    return kindTitle(snap.kind) + QStringLiteral(" \u00B7 ") + QString::number(points(snap.image.width()))
        + QStringLiteral(" \u00D7 ") + QString::number(points(snap.image.height()));
}

QString snapInfoText(const Snap &snap, QSizeF croppedSize)
{
    // The tiny nudge keeps a computed size a hair under a whole number, such as 899.9999999999,
    // from truncating to 899.
    const auto points = [](double size) { return static_cast<qint64>(std::trunc(size + 1e-9)); };
    return kindTitle(snap.kind) + QStringLiteral(" \u00B7 ") + QString::number(points(croppedSize.width()))
        + QStringLiteral(" \u00D7 ") + QString::number(points(croppedSize.height()));
}

} // namespace velkin
