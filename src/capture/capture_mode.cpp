#include "capture/capture_mode.h"

namespace velkin {

namespace {

struct NamedMode
{
    CaptureMode mode;
    const char *name;
};

constexpr NamedMode namedModes[] = {
    {CaptureMode::screen, "screen"},
    {CaptureMode::area, "area"},
    {CaptureMode::window, "window"},
};

} // namespace

std::optional<CaptureMode> captureModeFromNumber(quint32 number)
{
    for (CaptureMode mode : allCaptureModes) {
        if (captureModeNumber(mode) == number)
            return mode;
    }
    return std::nullopt;
}

QString captureModeName(CaptureMode mode)
{
    for (const NamedMode &entry : namedModes) {
        if (entry.mode == mode)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

std::optional<CaptureMode> captureModeFromName(QStringView name)
{
    for (const NamedMode &entry : namedModes) {
        if (name == QLatin1String(entry.name))
            return entry.mode;
    }
    return std::nullopt;
}

} // namespace velkin
