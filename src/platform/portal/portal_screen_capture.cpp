#include "platform/portal/portal_screen_capture.h"

#include "platform/own_windows.h"
#include "platform/portal/portal_screenshot.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace velkin {

namespace {

// The union of every screen, in the coordinates the compositor lays them out in.
QRect desktopGeometry()
{
    QRect desktop;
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
    const QPointF origin = QPointF(screen.geometry.topLeft() - desktop.topLeft()) + region.topLeft();
    const QRect source(
        QPoint(static_cast<int>(std::floor(origin.x() * scaleX)), static_cast<int>(std::floor(origin.y() * scaleY))),
        QSize(static_cast<int>(std::round(region.width() * scaleX)),
            static_cast<int>(std::round(region.height() * scaleY))));
    const QRect inside = source.intersected(image.rect());
    if (inside.isEmpty())
        return {};
    QImage piece = image.copy(inside).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (piece.size() != pixelSize)
        piece = piece.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    piece.setDevicePixelRatio(1.0);
    return piece;
}

void PortalScreenCapture::captureDisplay(
    const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize, CaptureCallback done)
{
    const int hidden = m_ownWindows ? m_ownWindows->hideVisible() : 0;
    if (hidden == 0) {
        if (m_ownWindows)
            m_ownWindows->restoreHidden();
        QTimer::singleShot(0, this, [this, screen, region, pixelSize, done = std::move(done)]() mutable {
            requestScreenshot(screen, region, pixelSize, false, std::move(done));
        });
        return;
    }
    QTimer::singleShot(
        hiddenWindowSettleDelay, this, [this, screen, region, pixelSize, done = std::move(done)]() mutable {
            requestScreenshot(screen, region, pixelSize, true, std::move(done));
        });
}

void PortalScreenCapture::requestScreenshot(
    const ScreenInfo &screen, const QRectF &region, const QSize &pixelSize, bool restore, CaptureCallback done)
{
    // Owned by this object until it has answered.
    auto *request = new PortalScreenshot(m_bus, this);
    connect(request, &PortalScreenshot::finished, this,
        [this, request, screen, region, pixelSize, restore, done = std::move(done)](
            const PortalScreenshotResult &result) {
            request->deleteLater();
            if (restore && m_ownWindows)
                m_ownWindows->restoreHidden();
            m_refused = result.status == PortalScreenshotResult::Status::refused;
            switch (result.status) {
            case PortalScreenshotResult::Status::refused:
                done(CaptureOutcome::refusal(result.error));
                return;
            case PortalScreenshotResult::Status::failed:
                done(CaptureOutcome::failure(result.error));
                return;
            case PortalScreenshotResult::Status::captured:
                break;
            }
            QImage piece = cut(result.image, desktopGeometry(), screen, region, pixelSize);
            if (piece.isNull()) {
                done(CaptureOutcome::failure(
                    QStringLiteral("the desktop portal's image does not hold screen ") + screen.name));
                return;
            }
            done(CaptureOutcome::success(std::move(piece)));
        });
    request->start();
}

void PortalScreenCapture::captureWindow(quint32, CaptureCallback done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] {
        done(CaptureOutcome::failure(QStringLiteral("this desktop does not capture one window on its own")));
    });
}

} // namespace velkin
