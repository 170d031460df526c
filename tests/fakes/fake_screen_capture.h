#pragma once

#include "platform/screen_capture.h"

#include <QList>
#include <QTimer>

// Records each request and answers it with `nextOutcome` from the event loop,
// as the real service does.
class FakeScreenCapture : public velkin::ScreenCapture
{
public:
    struct DisplayRequest
    {
        velkin::ScreenInfo screen;
        QRectF region;
        QSize pixelSize;
    };

    bool seeThrough = true; // false: selections are made on a still image
    bool singleWindows = true; // false: a picked window is cut from the still
    bool together = false; // true: every screen from one capture
    bool permissionGranted = true;
    bool grantOnRequest = true;
    int permissionRequests = 0;
    QList<DisplayRequest> displayRequests;
    QList<quint32> windowRequests;
    QList<QList<velkin::ScreenInfo>> screensRequests;
    // Per screen asked for; missing ones are made at the screen's pixel size.
    QList<QImage> nextStills;
    // Empty image: the fake makes one of the requested pixel size.
    velkin::CaptureOutcome nextOutcome = velkin::CaptureOutcome::success(QImage());

    bool translucentWindowsShowThrough() const override { return seeThrough; }
    bool capturesSingleWindows() const override { return singleWindows; }
    bool hasPermission() override { return permissionGranted; }
    bool requestPermission() override
    {
        ++permissionRequests;
        permissionGranted = grantOnRequest;
        return grantOnRequest;
    }

    void captureDisplay(const velkin::ScreenInfo &screen, const QRectF &region, const QSize &pixelSize,
        velkin::CaptureCallback done) override
    {
        displayRequests.append({screen, region, pixelSize});
        answer(pixelSize, std::move(done));
    }

    void captureWindow(quint32 windowId, velkin::CaptureCallback done) override
    {
        windowRequests.append(windowId);
        answer(QSize(300, 200), std::move(done));
    }

    bool capturesScreensTogether() const override { return together; }
    void captureScreens(const QList<velkin::ScreenInfo> &screens, velkin::ScreensCaptureCallback done) override
    {
        screensRequests.append(screens);
        velkin::CaptureOutcome outcome = nextOutcome;
        QList<QImage> images;
        if (outcome.status == velkin::CaptureOutcome::Status::captured) {
            for (int i = 0; i < screens.size(); ++i) {
                QImage image = i < nextStills.size() ? nextStills[i] : QImage();
                if (image.isNull()) {
                    image = QImage(screens[i].geometry.size() * screens[i].devicePixelRatio, QImage::Format_RGB32);
                    image.fill(Qt::darkCyan);
                }
                images.append(image);
            }
        }
        QTimer::singleShot(0, [outcome, images, done = std::move(done)] { done(outcome, images); });
    }

private:
    void answer(QSize size, velkin::CaptureCallback done)
    {
        velkin::CaptureOutcome outcome = nextOutcome;
        if (outcome.status == velkin::CaptureOutcome::Status::captured && outcome.image.isNull()) {
            outcome.image = QImage(size, QImage::Format_RGB32);
            outcome.image.fill(Qt::darkCyan);
        }
        QTimer::singleShot(0, [outcome, done = std::move(done)] { done(outcome); });
    }
};
