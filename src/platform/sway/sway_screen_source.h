#pragma once

#include "platform/screen_source.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velkin {

// Screens as Qt knows them; the pointer as sway knows it. A Wayland client
// learns where the pointer is only while it is over one of its own windows,
// so a capture started by a shortcut or the command line would go by a stale
// position: sway's focused output (which follows the pointer) stands in.
class SwayScreenSource : public QtScreenSource
{
public:
    explicit SwayScreenSource(QString socketPath);

    // The centre of sway's focused output; Qt's idea when sway does not say.
    QPoint pointerPosition() const override;

    // The centre of the focused output in sway's reply to GET_OUTPUTS.
    static std::optional<QPoint> focusedOutputCentre(const QByteArray &outputsJson);

private:
    QString m_socketPath;
};

} // namespace velkin
