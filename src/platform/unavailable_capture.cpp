/*
 * Answers every capture request with a failure carrying the reason given at construction,
 * delivered later from the event loop.
 */
#include "platform/unavailable_capture.h"

#include <QTimer>

namespace velkin {

UnavailableCapture::UnavailableCapture(QString reason)
    : m_reason(std::move(reason))
{
}

void UnavailableCapture::captureDisplay(const ScreenInfo &, const QRectF &, const QSize &, CaptureCallback done)
{
    // A zero-delay timer runs the callback only after the caller has returned, as a real capture
    // would.
    QTimer::singleShot(0, [done, reason = m_reason] { done(CaptureOutcome::failure(reason)); });
}

void UnavailableCapture::captureWindow(quint32, CaptureCallback done)
{
    QTimer::singleShot(0, [done, reason = m_reason] { done(CaptureOutcome::failure(reason)); });
}

} // namespace velkin
