#include "editor/background_preset.h"

#include "support/palette.h"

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

} // namespace

QString rawValue(BackgroundPreset preset)
{
    switch (preset) {
    case BackgroundPreset::velkin:
        return QStringLiteral("velkin");
    case BackgroundPreset::deep:
        return QStringLiteral("deep");
    case BackgroundPreset::mist:
        return QStringLiteral("mist");
    case BackgroundPreset::dawn:
        return QStringLiteral("dawn");
    case BackgroundPreset::white:
        return QStringLiteral("white");
    case BackgroundPreset::transparent:
        return QStringLiteral("transparent");
    }
    return {};
}

QString displayName(BackgroundPreset preset)
{
    switch (preset) {
    case BackgroundPreset::velkin:
        return QStringLiteral("Velkin");
    case BackgroundPreset::deep:
        return QStringLiteral("Deep");
    case BackgroundPreset::mist:
        return QStringLiteral("Mist");
    case BackgroundPreset::dawn:
        return QStringLiteral("Dawn");
    case BackgroundPreset::white:
        return QStringLiteral("White");
    case BackgroundPreset::transparent:
        return QStringLiteral("Transparent");
    }
    return {};
}

QList<BackgroundPreset> allBackgroundPresets()
{
    return {BackgroundPreset::velkin, BackgroundPreset::deep, BackgroundPreset::mist, BackgroundPreset::dawn,
        BackgroundPreset::white, BackgroundPreset::transparent};
}

std::optional<BackgroundPreset> backgroundPresetFromRawValue(const QString &raw)
{
    for (BackgroundPreset preset : allBackgroundPresets()) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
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
