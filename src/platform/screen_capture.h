#pragma once

#include "platform/screen_source.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>

namespace velkin {

// The end of one capture request.
struct CaptureOutcome
{
    enum class Status
    {
        captured, // image holds the pixels
        failed, // the system broke; error describes it
        refused, // the system (or the user, asked by it) refused the capture; error describes it
        nothing, // nothing to capture (the window or display went away): end silently
    };

    Status status = Status::nothing;
    QImage image;
    QString error;

    static CaptureOutcome success(QImage image) { return {Status::captured, std::move(image), {}}; }
    static CaptureOutcome failure(QString error) { return {Status::failed, {}, std::move(error)}; }
    static CaptureOutcome refusal(QString error) { return {Status::refused, {}, std::move(error)}; }
    static CaptureOutcome none() { return {}; }
};

using CaptureCallback = std::function<void(CaptureOutcome)>;
// A captured outcome carries its images in `images`, one per screen asked for.
using ScreensCaptureCallback = std::function<void(CaptureOutcome outcome, QList<QImage> images)>;

// The system's screen-capture service. Callbacks always arrive on the main
// thread, never from inside the call that started the capture.
class ScreenCapture
{
public:
    virtual ~ScreenCapture() = default;

    // Whether capturing is allowed, without asking anyone.
    virtual bool hasPermission() = 0;
    // Asks for permission (the system may prompt); true when it is granted now.
    virtual bool requestPermission() = 0;

    // Whether a translucent window shows the live screen under it. When it
    // does not, a selection is made on a still image of the screen instead.
    virtual bool translucentWindowsShowThrough() const { return true; }

    // Whether captureWindow() works. When it does not, a picked window is cut
    // out of the still image the selection was made on.
    virtual bool capturesSingleWindows() const { return true; }

    // Captures `region` (points, relative to the screen's top-left corner) of
    // the screen at `pixelSize`, without the pointer and without this
    // program's own windows.
    virtual void captureDisplay(
        const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize, CaptureCallback done)
        = 0;

    // Captures one window with its frame, on its own (not what covers it).
    virtual void captureWindow(quint32 windowId, CaptureCallback done) = 0;

    // Whether captureScreens() works: every screen from one capture, so that
    // a selection on a still shows each screen's own still on that screen.
    virtual bool capturesScreensTogether() const { return false; }

    // Each of `screens` whole, at its pixel size (points times its device
    // pixel ratio, truncated), from one capture. Only where
    // capturesScreensTogether().
    virtual void captureScreens(const QList<ScreenInfo> &, ScreensCaptureCallback done)
    {
        QTimer::singleShot(0, [done = std::move(done)] {
            done(CaptureOutcome::failure(QStringLiteral("screens are not captured together here")), {});
        });
    }
};

} // namespace velkin
