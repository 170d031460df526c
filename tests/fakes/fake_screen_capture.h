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
    bool permissionGranted = true;
    bool grantOnRequest = true;
    int permissionRequests = 0;
    QList<DisplayRequest> displayRequests;
    QList<quint32> windowRequests;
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
