/*
 * Translates capture modes to and from their stored numbers and their words, all through one table
 * of the three modes.
 */
#include "capture/capture_mode.h"

#include "support/enum_names.h"

namespace velkin {

namespace {

constexpr auto modeNames = enumNames<CaptureMode>({
    {CaptureMode::screen, "screen"},
    {CaptureMode::area, "area"},
    {CaptureMode::window, "window"},
});

} // namespace

std::optional<CaptureMode> captureModeFromNumber(quint32 number)
{
    for (CaptureMode mode : modeNames.values()) {
        if (captureModeNumber(mode) == number)
            return mode;
    }
    // A number no mode carries, such as 0 or 4, ends here.
    return std::nullopt;
}

QString captureModeName(CaptureMode mode)
{
    return modeNames.name(mode);
}

std::optional<CaptureMode> captureModeFromName(QStringView name)
{
    return modeNames.parse(name);
}

} // namespace velkin
