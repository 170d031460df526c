/*
 * Turns one portal screenshot of the whole desktop into the images that callers ask for.
 * takeScreenshot hides this program's windows and waits for the compositor when any were visible.
 * requestScreenshot then runs one PortalScreenshot and shows the windows again. The callbacks of
 * captureDisplay and captureScreens cut regions or whole screens out of the image with cut(). A
 * refusal or failure passes through unsuccessful() unchanged; a refusal also sets m_refused, which
 * hasPermission reads until a later answer is anything else. Capturing a single window always
 * fails, and always later.
 */
#include "platform/portal/portal_screen_capture.h"

#include "platform/own_windows.h"
#include "platform/portal/portal_screenshot.h"
#include "support/screen_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <optional>

namespace velkin {

namespace {

// The union of every screen, in the coordinates the compositor lays them out in.
QRect desktopGeometry()
{
    QRect desktop;
    // An empty QRect united with a screen gives that screen's geometry; with no screens the result
    // stays empty, and cut() then returns null.
    for (const QScreen *screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    return desktop;
}

} // namespace

PortalScreenCapture::PortalScreenCapture(QDBusConnection bus, OwnWindows *ownWindows, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_ownWindows(ownWindows)
{
}

QImage PortalScreenCapture::cut(
    const QImage &image, const QRect &desktop, const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize)
{
    if (image.isNull() || desktop.isEmpty() || pixelSize.isEmpty())
        return {};
    // The portal's image has its own scale: whatever the compositor rendered at.
    const double scaleX = double(image.width()) / desktop.width();
    const double scaleY = double(image.height()) / desktop.height();
    // The screen's place is taken relative to the desktop's top-left, which may lie at negative
    // coordinates.
    const QPointF origin = QPointF(screen.geometry.topLeft() - desktop.topLeft()) + region.topLeft();
    // The origin is floored and the size rounded, so the pixel rectangle starts at or before the
    // region's edge.
    const QRect source(
        QPoint(static_cast<int>(std::floor(origin.x() * scaleX)), static_cast<int>(std::floor(origin.y() * scaleY))),
        QSize(static_cast<int>(std::round(region.width() * scaleX)),
            static_cast<int>(std::round(region.height() * scaleY))));
    // A region running past the image's edge keeps the part inside; only a region wholly outside
    // gives null.
    const QRect inside = source.intersected(image.rect());
    if (inside.isEmpty())
        return {};
    // The screen was opaque, whatever alpha the portal's file carries.
    QImage piece = opaqueScreenImage(image.copy(inside));
    // The image is rescaled when the compositor's scale does not give pixelSize exactly, for
    // instance on a screen with a different device pixel ratio.
    if (piece.size() != pixelSize)
        piece = piece.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // With a ratio of 1, the image's size is read as plain pixels.
    piece.setDevicePixelRatio(1.0);
    return piece;
}

namespace {

// A refusal or failure as the outcome; nullopt when the portal took one.
std::optional<CaptureOutcome> unsuccessful(const PortalScreenshotResult &result)
{
    // Captured gives nullopt, so the caller goes on to cut the image.
    switch (result.status) {
    case PortalScreenshotResult::Status::refused:
        return CaptureOutcome::refusal(result.error);
    case PortalScreenshotResult::Status::failed:
        return CaptureOutcome::failure(result.error);
    case PortalScreenshotResult::Status::captured:
        break;
    }
    return std::nullopt;
}

} // namespace

void PortalScreenCapture::captureDisplay(
    const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize, CaptureCallback done)
{
    takeScreenshot([screen, region, pixelSize, done = std::move(done)](const PortalScreenshotResult &result) {
        if (auto outcome = unsuccessful(result)) {
            done(std::move(*outcome));
            return;
        }
        // The desktop geometry is read when the answer arrives, so it matches the screens at that
        // time.
        QImage piece = cut(result.image, desktopGeometry(), screen, region, pixelSize);
        if (piece.isNull()) {
            done(CaptureOutcome::failure(
                QStringLiteral("the desktop portal's image does not hold screen ") + screen.name));
            return;
        }
        done(CaptureOutcome::success(std::move(piece)));
    });
}

void PortalScreenCapture::captureScreens(const QList<ScreenInfo> &screens, ScreensCaptureCallback done)
{
    takeScreenshot([screens, done = std::move(done)](const PortalScreenshotResult &result) {
        if (auto outcome = unsuccessful(result)) {
            done(std::move(*outcome), {});
            return;
        }
        const QRect desktop = desktopGeometry();
        QList<QImage> pieces;
        for (const ScreenInfo &screen : screens) {
            const QSizeF points(screen.geometry.size());
            // Points times devicePixelRatio, truncated: 1366 points at 1.25 give 1707 pixels
            // (1707.5).
            const QSize pixelSize(static_cast<int>(std::trunc(points.width() * screen.devicePixelRatio)),
                static_cast<int>(std::trunc(points.height() * screen.devicePixelRatio)));
            QImage piece = cut(result.image, desktop, screen, QRectF(QPointF(0, 0), points), pixelSize);
            // One screen missing from the image fails the whole call, and the pieces gathered so
            // far are dropped.
            if (piece.isNull()) {
                done(CaptureOutcome::failure(
                         QStringLiteral("the desktop portal's image does not hold screen ") + screen.name),
                    {});
                return;
            }
            pieces.append(std::move(piece));
        }
        // The outcome holds a null image; the pieces, in the order of `screens`, carry the result.
        done(CaptureOutcome::success(QImage()), std::move(pieces));
    });
}

void PortalScreenCapture::takeScreenshot(std::function<void(const PortalScreenshotResult &)> use)
{
    // Having no OwnWindows counts as nothing hidden.
    const int hidden = m_ownWindows ? m_ownWindows->hideVisible() : 0;
    if (hidden == 0) {
        // restoreHidden is called even when nothing was hidden, pairing it with hideVisible.
        if (m_ownWindows)
            m_ownWindows->restoreHidden();
        // Even with no delay the request waits for the event loop, so `use` always runs after
        // takeScreenshot has returned.
        QTimer::singleShot(
            0, this, [this, use = std::move(use)]() mutable { requestScreenshot(false, std::move(use)); });
        return;
    }
    // Only this path passes restore as true, so the windows come back in the finished handler once
    // the portal has answered.
    QTimer::singleShot(hiddenWindowSettleDelay, this,
        [this, use = std::move(use)]() mutable { requestScreenshot(true, std::move(use)); });
}

void PortalScreenCapture::requestScreenshot(bool restore, std::function<void(const PortalScreenshotResult &)> use)
{
    // Owned by this object until it has answered.
    auto *request = new PortalScreenshot(m_bus, this);
    connect(request, &PortalScreenshot::finished, this,
        [this, request, restore, use = std::move(use)](const PortalScreenshotResult &result) {
            // deleteLater rather than delete, because this runs inside the request's own signal.
            request->deleteLater();
            if (restore && m_ownWindows)
                m_ownWindows->restoreHidden();
            // The flag is set again on every answer, so a success or a failure clears an earlier
            // refusal.
            m_refused = result.status == PortalScreenshotResult::Status::refused;
            use(result);
        });
    request->start();
}

void PortalScreenCapture::captureWindow(quint32, CaptureCallback done)
{
    // Queued so that `done` runs after captureWindow returns, as it does for real captures.
    QTimer::singleShot(0, this, [done = std::move(done)] {
        done(CaptureOutcome::failure(QStringLiteral("this desktop does not capture one window on its own")));
    });
}

} // namespace velkin
