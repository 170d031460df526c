/*
 * Stands in for the pointer position with the centre of sway's focused output, asking sway for its
 * outputs on every call and falling back to Qt's cursor position when sway does not answer or
 * names no usable output.
 */
#include "platform/sway/sway_screen_source.h"

#include "platform/sway/sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velkin {

namespace {
// Message type of the outputs request, sent with an empty payload.
constexpr quint32 getOutputs = 3;
} // namespace

SwayScreenSource::SwayScreenSource(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
}

QPoint SwayScreenSource::pointerPosition() const
{
    if (const auto outputs = swayIpcRequest(m_socketPath, getOutputs)) {
        if (const auto centre = focusedOutputCentre(*outputs))
            return *centre;
    }
    return QtScreenSource::pointerPosition();
}

std::optional<QPoint> SwayScreenSource::focusedOutputCentre(const QByteArray &outputsJson)
{
    for (const QJsonValue value : QJsonDocument::fromJson(outputsJson).array()) {
        const QJsonObject output = value.toObject();
        // Both flags must be true; an inactive output is skipped even when marked focused.
        if (!output.value(QLatin1String("focused")).toBool() || !output.value(QLatin1String("active")).toBool())
            continue;
        const QJsonObject rect = output.value(QLatin1String("rect")).toObject();
        const QRect geometry(rect.value(QLatin1String("x")).toInt(), rect.value(QLatin1String("y")).toInt(),
            rect.value(QLatin1String("width")).toInt(), rect.value(QLatin1String("height")).toInt());
        // A zero-sized output is skipped. Example: x 1920, y 0, 2560 by 1440 gives centre 3199,
        // 719 under QRect's integer centre.
        if (geometry.isEmpty())
            continue;
        return geometry.center();
    }
    return std::nullopt;
}

} // namespace velkin
