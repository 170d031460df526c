/*
 * Implements ScreenCapture on X11 by running every pixel read through an XcbGrabber on the global
 * thread pool and posting the outcome back to this object's thread. Display captures hide this
 * program's windows through OwnWindows, wait hiddenWindowSettleDelay if any were hidden, and
 * restore them just before the callback. Window captures redirect the top-level window, wait
 * redirectSettleDelay, then read it and unredirect it on the worker. Each task holds its own copy
 * of the shared grabber, so reads already running do not depend on this object staying alive.
 */
#include "platform/x11/x11_screen_capture.h"

#include "platform/own_windows.h"
#include "platform/x11/xcb_grabber.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <QScopeGuard>

#include <cmath>

namespace velkin {

namespace {

// Any image wins. Otherwise a vanished window gives none rather than failure, and every other case
// carries the grabber's error text.
CaptureOutcome outcomeOf(XcbGrabber::Result result)
{
    if (!result.image.isNull())
        return CaptureOutcome::success(std::move(result.image));
    if (result.gone)
        return CaptureOutcome::none();
    return CaptureOutcome::failure(result.error);
}

} // namespace

std::unique_ptr<X11ScreenCapture> X11ScreenCapture::create(OwnWindows *ownWindows, QObject *parent)
{
    std::shared_ptr<XcbGrabber> grabber = XcbGrabber::open();
    // No grabber means no X server, so the caller gets nullptr.
    if (!grabber)
        return nullptr;
    return create(std::move(grabber), ownWindows, parent);
}

std::unique_ptr<X11ScreenCapture> X11ScreenCapture::create(
    std::shared_ptr<XcbGrabber> grabber, OwnWindows *ownWindows, QObject *parent)
{
    // Full-screen grabs of the primary screen are the common case: have a
    // segment ready for the first one.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Device pixels, e.g. 1920x1080 at ratio 2 gives 3840x2160, the size a whole-screen grab
        // of this screen will ask for.
        const QSize pixels = screen->size() * screen->devicePixelRatio();
        QThreadPool::globalInstance()->start([grabber, pixels] { grabber->prepareSpareSegment(pixels); });
    }
    return std::unique_ptr<X11ScreenCapture>(new X11ScreenCapture(std::move(grabber), ownWindows, parent));
}

X11ScreenCapture::X11ScreenCapture(std::shared_ptr<XcbGrabber> grabber, OwnWindows *ownWindows, QObject *parent)
    : QObject(parent)
    , m_grabber(std::move(grabber))
    , m_ownWindows(ownWindows)
{
}

X11ScreenCapture::~X11ScreenCapture() = default;

QRect X11ScreenCapture::nativeRect(const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize)
{
    // Qt keeps a screen's top-left corner at its native position and scales
    // only what lies inside it.
    const double scale = screen.devicePixelRatio;
    // The origin is the native top-left plus the region offset, scaled and floored; the size is
    // pixelSize as given. Example: geometry at (1920,0), ratio 2 and region at (10.5, 20.25) give
    // origin (1941, 40).
    const QPoint origin = screen.geometry.topLeft()
        + QPoint(static_cast<int>(std::floor(region.x() * scale)), static_cast<int>(std::floor(region.y() * scale)));
    return QRect(origin, pixelSize);
}

bool X11ScreenCapture::translucentWindowsShowThrough() const
{
    return m_grabber->hasCompositingManager();
}

void X11ScreenCapture::captureDisplay(
    const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize, CaptureCallback done)
{
    const QRect rect = nativeRect(screen, region, pixelSize);
    // An exact match in logical coordinates. Only a region covering the whole screen from (0,0)
    // asks for a spare afterwards; other regions pass an empty size, which prepareSpareSegment
    // ignores.
    const bool wholeScreen = region == QRectF(QPointF(0, 0), QSizeF(screen.geometry.size()));
    const QSize spare = wholeScreen ? pixelSize : QSize();
    const int hidden = m_ownWindows ? m_ownWindows->hideVisible() : 0;
    // Nothing was hidden, so there is nothing to wait for and the grab starts at once.
    if (hidden == 0) {
        if (m_ownWindows)
            m_ownWindows->restoreHidden();
        grabInBackground(rect, false, spare, std::move(done));
        return;
    }
    // Bound to this object, so the grab never starts if the object is destroyed during the delay.
    // The hidden windows return only in the queued callback after the grab.
    QTimer::singleShot(hiddenWindowSettleDelay, this, [this, rect, spare, done = std::move(done)]() mutable {
        grabInBackground(rect, true, spare, std::move(done));
    });
}

void X11ScreenCapture::grabInBackground(
    const QRect &rect, bool restoreAfterwards, const QSize &spare, CaptureCallback done)
{
    QPointer<X11ScreenCapture> self(this);
    std::shared_ptr<XcbGrabber> grabber = m_grabber;
    QThreadPool::globalInstance()->start(
        [self, grabber, rect, restoreAfterwards, spare, done = std::move(done)]() mutable {
            CaptureOutcome outcome = outcomeOf(grabber->grabRoot(rect));
            // The answer goes out first; the next segment is readied afterwards.
            const auto readySpare = qScopeGuard([&] { grabber->prepareSpareSegment(spare); });
            // The guard is already armed, so the spare is prepared even when the object is gone
            // and the answer is dropped.
            if (!self)
                return;
            // Queued onto this object's thread, so restoreHidden and done run there, not on the
            // worker.
            QMetaObject::invokeMethod(
                self.data(),
                [self, restoreAfterwards, outcome = std::move(outcome), done = std::move(done)]() mutable {
                    if (restoreAfterwards && self->m_ownWindows)
                        self->m_ownWindows->restoreHidden();
                    done(std::move(outcome));
                },
                Qt::QueuedConnection);
        });
}

void X11ScreenCapture::captureWindow(quint32 windowId, CaptureCallback done)
{
    QPointer<X11ScreenCapture> self(this);
    std::shared_ptr<XcbGrabber> grabber = m_grabber;
    const auto topLevel = grabber->topLevelOf(windowId);
    if (!topLevel) {
        // Even the no-window answer arrives on a later turn of the event loop, never inside this
        // call.
        QTimer::singleShot(0, this, [done = std::move(done)] { done(CaptureOutcome::none()); });
        return;
    }
    // Redirected, the window paints into an off-screen pixmap of its own, so
    // windows lying over it do not end up in the image.
    grabber->redirect(*topLevel);
    QTimer::singleShot(redirectSettleDelay, this, [self, grabber, top = *topLevel, done = std::move(done)]() mutable {
        QThreadPool::globalInstance()->start([self, grabber, top, done = std::move(done)]() mutable {
            CaptureOutcome outcome = outcomeOf(grabber->grabWindow(top));
            // Unredirected right after the read, whether or not the read succeeded or this object
            // still exists.
            grabber->unredirect(top);
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [outcome = std::move(outcome), done = std::move(done)]() mutable { done(std::move(outcome)); },
                Qt::QueuedConnection);
        });
    });
}

} // namespace velkin
