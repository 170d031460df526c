#pragma once

#include "platform/screen_capture.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace velkin {

class OwnWindows;
class XcbGrabber;

// Screen capture on an X server. Display captures hide this program's windows
// first and let the screen repaint before reading it; the read itself runs on
// a worker thread.
class X11ScreenCapture : public QObject, public ScreenCapture
{
    Q_OBJECT

public:
    // How long other clients get to repaint what our hidden windows uncovered.
    static constexpr std::chrono::milliseconds hiddenWindowSettleDelay {150};
    // How long a window gets to repaint into its off-screen copy once redirected.
    static constexpr std::chrono::milliseconds redirectSettleDelay {60};

    // Nullptr when there is no X server.
    static std::unique_ptr<X11ScreenCapture> create(OwnWindows *ownWindows, QObject *parent = nullptr);
    // Captures through `grabber`, whose connection may be shared.
    static std::unique_ptr<X11ScreenCapture> create(
        std::shared_ptr<XcbGrabber> grabber, OwnWindows *ownWindows, QObject *parent = nullptr);
    ~X11ScreenCapture() override;

    bool hasPermission() override { return true; }
    bool requestPermission() override { return true; }
    // Needs a compositing manager on X11.
    bool translucentWindowsShowThrough() const override;
    void captureDisplay(
        const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize, CaptureCallback done) override;
    void captureWindow(quint32 windowId, CaptureCallback done) override;

    // The pixels of `region` of `screen` in root-window coordinates.
    static QRect nativeRect(const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize);

private:
    X11ScreenCapture(std::shared_ptr<XcbGrabber> grabber, OwnWindows *ownWindows, QObject *parent);
    // `spare`: the size of segment to get ready after this grab (none when empty).
    void grabInBackground(const QRect &rect, bool restoreAfterwards, const QSize &spare, CaptureCallback done);

    std::shared_ptr<XcbGrabber> m_grabber;
    OwnWindows *m_ownWindows = nullptr;
};

} // namespace velkin
