#pragma once

#include <QHashFunctions>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace velkin {

// What the finished image lies on, in the order the editor lists them.
enum class BackgroundPreset
{
    velkin,
    deep,
    mist,
    dawn,
    white,
    transparent,
};

QString rawValue(BackgroundPreset preset);
std::optional<BackgroundPreset> backgroundPresetFromRawValue(const QString &raw);
QList<BackgroundPreset> allBackgroundPresets();
// "Velkin", "Deep", ...: the swatch's help text.
QString displayName(BackgroundPreset preset);

// Covers `area` with the preset: a gradient stretched to the area's
// proportions, opaque white, or nothing at all for transparent.
void fillBackground(QPainter &painter, BackgroundPreset preset, const QRectF &area);

inline size_t qHash(BackgroundPreset preset, size_t seed = 0)
{
    return qHash(rawValue(preset), seed);
}

} // namespace velkin
