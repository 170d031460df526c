#include "editor/background_preset.h"

#include "appearance/palette.h"
#include "support/enum_names.h"

#include <QLinearGradient>
#include <QPainter>

namespace velkin {

namespace {

// Gradient ends in unit points of the filled area, y down.
constexpr QPointF topLeading(0, 0);
constexpr QPointF bottomTrailing(1, 1);
constexpr QPointF top(0.5, 0);
constexpr QPointF bottom(0.5, 1);

QLinearGradient gradient(QPointF from, QPointF to, const QList<QColor> &colours)
{
    QLinearGradient result(from, to);
    // Object mode maps the unit points onto whatever rectangle is filled, so
    // a diagonal gradient keeps running corner to corner in any aspect ratio.
    result.setCoordinateMode(QGradient::ObjectMode);
    for (qsizetype i = 0; i < colours.size(); ++i)
        result.setColorAt(double(i) / double(colours.size() - 1), colours[i]);
    return result;
}

// The names typed on the command line, in the editor's order.
constexpr auto presetNames = enumNames<BackgroundPreset>({
    {BackgroundPreset::velkin, "velkin"},
    {BackgroundPreset::deep, "deep"},
    {BackgroundPreset::mist, "mist"},
    {BackgroundPreset::dawn, "dawn"},
    {BackgroundPreset::white, "white"},
    {BackgroundPreset::transparent, "transparent"},
});

// The swatches' help texts.
constexpr auto presetTitles = enumNames<BackgroundPreset>({
    {BackgroundPreset::velkin, "Velkin"},
    {BackgroundPreset::deep, "Deep"},
    {BackgroundPreset::mist, "Mist"},
    {BackgroundPreset::dawn, "Dawn"},
    {BackgroundPreset::white, "White"},
    {BackgroundPreset::transparent, "Transparent"},
});

} // namespace

QString rawValue(BackgroundPreset preset)
{
    return presetNames.name(preset);
}

QString displayName(BackgroundPreset preset)
{
    return presetTitles.name(preset);
}

QList<BackgroundPreset> allBackgroundPresets()
{
    return presetNames.values();
}

std::optional<BackgroundPreset> backgroundPresetFromRawValue(const QString &raw)
{
    return presetNames.parse(raw);
}

void fillBackground(QPainter &painter, BackgroundPreset preset, const QRectF &area)
{
    switch (preset) {
    case BackgroundPreset::velkin:
        painter.fillRect(area, gradient(topLeading, bottomTrailing, {palette::tealAccent(), palette::navy()}));
        return;
    case BackgroundPreset::deep:
        painter.fillRect(area, gradient(top, bottom, {QColor(28, 61, 99), palette::navy(), QColor(8, 23, 41)}));
        return;
    case BackgroundPreset::mist:
        painter.fillRect(area, gradient(topLeading, bottomTrailing, {QColor(242, 246, 249), QColor(217, 227, 236)}));
        return;
    case BackgroundPreset::dawn:
        painter.fillRect(area, gradient(topLeading, bottomTrailing, {QColor(251, 244, 236), QColor(238, 222, 210)}));
        return;
    case BackgroundPreset::white:
        painter.fillRect(area, Qt::white);
        return;
    case BackgroundPreset::transparent:
        return;
    }
}

} // namespace velkin
