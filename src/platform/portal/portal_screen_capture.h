#pragma once

#include "platform/screen_capture.h"

#include <QDBusConnection>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace velkin {

class OwnWindows;
struct PortalScreenshotResult;

// Screen capture through the desktop portal: one portal screenshot of every
// output per capture, cut to what was asked for. Selections are made on a
// still image, and a window is cut out of it, so a selection never asks the
// portal twice.
class PortalScreenCapture : public QObject, public ScreenCapture
{
    Q_OBJECT

public:
    // How long the compositor gets to take our hidden windows off the screen.
    static constexpr std::chrono::milliseconds hiddenWindowSettleDelay {150};

    PortalScreenCapture(QDBusConnection bus, OwnWindows *ownWindows, QObject *parent = nullptr);

    // The portal asks (or refuses) only when a capture is made, and a refusal
    // comes back as that capture's outcome: permission is known to be missing
    // from a refusal until a capture succeeds; asking means trying again.
    bool hasPermission() override { return !m_refused; }
    bool requestPermission() override { return true; }
    bool translucentWindowsShowThrough() const override { return false; }
    bool capturesSingleWindows() const override { return false; }
    void captureDisplay(
        const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize, CaptureCallback done) override;
    void captureWindow(quint32 windowId, CaptureCallback done) override;
    bool capturesScreensTogether() const override { return true; }
    void captureScreens(const QList<ScreenInfo> &screens, ScreensCaptureCallback done) override;

    // `region` (points, relative to `screen`) of an image of the whole desktop
    // (`desktop`, in points, laid out like the screens), at `pixelSize`.
    // Null when the region lies outside the image.
    static QImage cut(const QImage &image, const QRect &desktop, const ScreenInfo &screen, const QRectF &region,
        const QSize &pixelSize);

private:
    // Hides this program's windows, asks the portal once and hands the
    // result to `use`, the windows shown again.
    void takeScreenshot(std::function<void(const PortalScreenshotResult &)> use);
    void requestScreenshot(bool restore, std::function<void(const PortalScreenshotResult &)> use);

    QDBusConnection m_bus;
    OwnWindows *m_ownWindows = nullptr;
    bool m_refused = false;
};

} // namespace velkin
