#pragma once

#include "platform/screen_capture.h"

namespace velkin {

// Used when the system offers no screen capture: every capture fails with
// `reason` in the log.
class UnavailableCapture : public ScreenCapture
{
public:
    explicit UnavailableCapture(QString reason);

    bool hasPermission() override { return true; }
    bool requestPermission() override { return true; }
    void captureDisplay(const ScreenInfo &, const QRectF &, const QSize &, CaptureCallback done) override;
    void captureWindow(quint32, CaptureCallback done) override;

private:
    QString m_reason;
};

} // namespace velkin
