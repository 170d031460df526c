#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace velkin {

// What a capture takes: the whole screen under the pointer, a dragged area or
// one picked window. Hot keys, the panel, the instance channel and the command
// line all name a capture by it.
//
// The numbers are stored: a saved shortcut and a registered hot key are known
// by them, so they never change.
enum class CaptureMode : quint32
{
    screen = 1,
    area = 2,
    window = 3,
};

constexpr quint32 captureModeNumber(CaptureMode mode)
{
    return static_cast<quint32>(mode);
}
std::optional<CaptureMode> captureModeFromNumber(quint32 number);

// "screen", "area", "window": the word on the command line and in the running
// instance's messages.
QString captureModeName(CaptureMode mode);
std::optional<CaptureMode> captureModeFromName(QStringView name);

} // namespace velkin
