/*
 * Runs captures from request to stored snap. capture() checks screen permission, then either grabs
 * the screen under the pointer at once or shows selection overlays. Overlay callbacks lead to
 * finishArea or finishWindow, which crop a still taken before the overlay showed or capture again
 * after a delay. deliverSnap stores the result, may open an editor, and reports to the request's
 * done callback. The pending request lives in m_selectionRequest until taken, and
 * m_selectionSerial grows on every dismissal so callbacks from an older selection know to return.
 */
#include "capture/capture_manager.h"

#include "capture/editor_handoff.h"
#include "library/snap_store.h"
#include "platform/screen_capture.h"
#include "platform/window_source.h"
#include "support/log.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velkin {

namespace {

// A request without a done callback is finished silently; the result carries an empty snap.
void complete(const CaptureRequest &request, CaptureResult::Status status, const QString &error = {})
{
    if (request.done)
        request.done(CaptureResult {status, {}, error});
}

// A failure or a refusal becomes one log line, "nothing" (cancelled, or no
// such window) ends quietly, and a captured image goes to `use`. A refusal also
// tells `manager` (when it is still there) that capturing is denied. Whoever
// asked hears of all but a capture.
void handleOutcome(CaptureOutcome &outcome, const QString &failureLine, CaptureManager *manager,
    const CaptureRequest &request, const std::function<void(QImage &)> &use)
{
    // The reported failure message drops the log prefix: section after the first ": " turns
    // "VelkinSnap: display capture failed: " plus "timeout" into "display capture failed:
    // timeout".
    switch (outcome.status) {
    case CaptureOutcome::Status::failed:
        logLine(failureLine + outcome.error);
        complete(
            request, CaptureResult::Status::failed, failureLine.section(QLatin1String(": "), 1, -1) + outcome.error);
        return;
    case CaptureOutcome::Status::refused:
        logLine(QStringLiteral("VelkinSnap: screen capture refused: ") + outcome.error);
        // true here means capture is denied, matching ensureScreenPermission's !granted.
        if (manager)
            Q_EMIT manager->screenPermissionKnown(true);
        complete(request, CaptureResult::Status::failed, QStringLiteral("screen capture refused: ") + outcome.error);
        return;
    case CaptureOutcome::Status::nothing:
        complete(request, CaptureResult::Status::cancelled);
        return;
    case CaptureOutcome::Status::captured:
        // A capture does not complete the request; use has to deliver it.
        use(outcome.image);
        return;
    }
}

// Both prefixes need their first ": " separator, since handleOutcome cuts everything up to it from
// the message it reports.
const QString displayCaptureFailed = QStringLiteral("VelkinSnap: display capture failed: ");
const QString windowCaptureFailed = QStringLiteral("VelkinSnap: window capture failed: ");

} // namespace

CaptureManager::CaptureManager(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(dependencies)
    , m_store(dependencies.store)
{
}

CaptureManager::~CaptureManager() = default;

QSize CaptureManager::pixelSizeFor(const QSizeF &pointSize, double scale)
{
    // Truncates rather than rounds: 100.5 points at scale 1.5 is 150.75, giving 150 pixels.
    return QSize(static_cast<int>(std::trunc(pointSize.width() * scale)),
        static_cast<int>(std::trunc(pointSize.height() * scale)));
}

double CaptureManager::snapScale(double pixelScale)
{
    // Checked first because std::max(NaN, minimum) returns NaN. Any scale below the minimum is
    // raised to it.
    if (std::isnan(pixelScale))
        return minimumSnapScale;
    return std::max(pixelScale, minimumSnapScale);
}

bool CaptureManager::ensureScreenPermission()
{
    // Already permitted: report not denied, without prompting. Otherwise ask, and report denial
    // when refused.
    if (m_deps.capture->hasPermission()) {
        Q_EMIT screenPermissionKnown(false);
        return true;
    }
    const bool granted = m_deps.capture->requestPermission();
    Q_EMIT screenPermissionKnown(!granted);
    return granted;
}

void CaptureManager::refreshScreenPermission()
{
    // Only ever clears a denial; a missing permission is not reported from here.
    if (m_deps.capture->hasPermission())
        Q_EMIT screenPermissionKnown(false);
}

std::optional<ScreenInfo> CaptureManager::screenUnderMouse() const
{
    // The first screen whose geometry holds the pointer; with none, the primary screen, which may
    // itself be absent.
    const QPoint pointer = m_deps.screens->pointerPosition();
    for (const ScreenInfo &screen : m_deps.screens->screens()) {
        if (screen.geometry.contains(pointer))
            return screen;
    }
    return m_deps.screens->primaryScreen();
}

void CaptureManager::capture(CaptureMode mode, CaptureRequest request)
{
    // Permission comes before any overlay or grab; a refusal fails the request at once.
    if (!ensureScreenPermission()) {
        complete(request, CaptureResult::Status::failed, QStringLiteral("screen capture is not permitted"));
        return;
    }
    if (mode == CaptureMode::screen)
        captureScreenUnderPointer(std::move(request));
    else
        showOverlay(mode, std::move(request));
}

void CaptureManager::captureScreenUnderPointer(CaptureRequest request)
{
    // A selection still open is cancelled first, its request completed as cancelled.
    dismissOverlay();
    const auto screen = screenUnderMouse();
    if (!screen) {
        complete(request, CaptureResult::Status::failed, QStringLiteral("no screen to capture"));
        return;
    }
    captureDisplay(*screen, std::nullopt, Snap::Kind::fullScreen, std::move(request));
}

std::optional<QList<WindowInfo>> CaptureManager::pickableWindows(CaptureMode mode, const ScreenInfo &screen) const
{
    // Without a window list nothing could be picked: the user drags over the
    // window instead.
    if (mode != CaptureMode::window || !m_deps.windows || !m_deps.windows->canListWindows())
        return std::nullopt;
    return m_deps.windows->listWindows(screen);
}

void CaptureManager::showOverlay(CaptureMode mode, CaptureRequest request)
{
    // An older selection is replaced: it is dismissed and its request reported cancelled.
    dismissOverlay();
    const auto screen = screenUnderMouse();
    if (!screen || !m_deps.overlays) {
        complete(request, CaptureResult::Status::failed, QStringLiteral("no screen to select on"));
        return;
    }
    // Stored before any asynchronous work so dismissOverlay or an overlay failure can find and
    // complete it.
    m_selectionRequest = std::move(request);
    const bool seeThrough = m_deps.capture->translucentWindowsShowThrough();
    // Where one capture holds every screen, each screen shows its own still;
    // elsewhere the other screens stay live.
    if (!seeThrough && m_deps.capture->capturesScreensTogether() && m_deps.screens->screens().size() > 1) {
        showOverlaysOnEveryScreen(mode, *screen);
        return;
    }
    const std::optional<QList<WindowInfo>> windows = pickableWindows(mode, *screen);

    // When translucent windows show what lies beneath, the overlay goes over the live screen with
    // no still.
    if (seeThrough) {
        presentOverlay(mode, *screen, windows, QImage());
        return;
    }

    // A translucent window would not show what lies under it: the selection
    // is made on a still image of the screen, taken before the overlay shows.
    const double scale = screen->devicePixelRatio;
    const QSizeF points(screen->geometry.size());
    // The serial taken now lets the callback drop a still that arrives after a cancel or a newer
    // request, since both bump m_selectionSerial.
    const quint64 serial = m_selectionSerial;
    m_stillPending = true;
    // The callback may outlive the manager; the QPointer is null then.
    QPointer<CaptureManager> self(this);
    m_deps.capture->captureDisplay(*screen, QRectF(QPointF(0, 0), points), pixelSizeFor(points, scale),
        [self, serial, mode, chosen = *screen, windows, scale](CaptureOutcome outcome) {
            if (!self || self->m_selectionSerial != serial)
                return;
            self->m_stillPending = false;
            if (outcome.status != CaptureOutcome::Status::captured) {
                // The pending request is taken here so it is completed with this outcome, not
                // later as cancelled.
                handleOutcome(outcome, displayCaptureFailed, self, self->takeSelectionRequest(), nullptr);
                return;
            }
            // On success no request is passed: the selection request stays pending until the
            // overlay finishes.
            handleOutcome(outcome, displayCaptureFailed, self, {}, [&](QImage &still) {
                // Tagged with the screen's ratio so the still's logical size matches the screen in
                // points.
                still.setDevicePixelRatio(scale);
                self->presentOverlay(mode, chosen, windows, still);
            });
        });
}

void CaptureManager::showOverlaysOnEveryScreen(CaptureMode mode, const ScreenInfo &pointerScreen)
{
    // One still image of every screen, taken before any overlay shows. The
    // pointer's screen comes last: its overlay takes the keyboard focus.
    QList<ScreenInfo> screens = m_deps.screens->screens();
    // Moves the pointer's screen to the end and keeps the others in order: [A, B, C] with the
    // pointer on B becomes [A, C, B].
    std::stable_partition(screens.begin(), screens.end(),
        [&pointerScreen](const ScreenInfo &screen) { return screen.name != pointerScreen.name; });
    const quint64 serial = m_selectionSerial;
    m_stillPending = true;
    QPointer<CaptureManager> self(this);
    m_deps.capture->captureScreens(
        screens, [self, serial, mode, screens](CaptureOutcome outcome, QList<QImage> stills) {
            if (!self || self->m_selectionSerial != serial)
                return;
            self->m_stillPending = false;
            // A short list becomes a failure, so stills[i] below is always in range.
            if (outcome.status == CaptureOutcome::Status::captured && stills.size() != screens.size())
                outcome = CaptureOutcome::failure(QStringLiteral("not every screen was captured"));
            if (outcome.status != CaptureOutcome::Status::captured) {
                handleOutcome(outcome, displayCaptureFailed, self, self->takeSelectionRequest(), nullptr);
                return;
            }
            // A screen whose overlay cannot be shown ends the whole selection.
            for (int i = 0; i < screens.size() && self && self->m_selectionSerial == serial; ++i) {
                stills[i].setDevicePixelRatio(screens[i].devicePixelRatio);
                self->presentOverlay(mode, screens[i], self->pickableWindows(mode, screens[i]), stills[i]);
            }
        });
}

void CaptureManager::presentOverlay(
    CaptureMode mode, const ScreenInfo &screen, const std::optional<QList<WindowInfo>> &windows, const QImage &still)
{
    QPointer<CaptureManager> self(this);
    SelectionCallbacks callbacks;
    callbacks.onEscape = [self] {
        if (self)
            self->dismissOverlay();
    };
    callbacks.onCancel = callbacks.onEscape;
    callbacks.onArea = [self, screen, still](const QRectF &rect) {
        if (self)
            self->finishArea(rect, screen, still);
    };
    // Copied into the callback. With no window list it is empty, and finishWindow finds no match.
    callbacks.onWindow = [self, screen, windows = windows.value_or(QList<WindowInfo> {}), still](quint32 windowId) {
        if (self)
            self->finishWindow(windowId, screen, windows, still);
    };

    std::unique_ptr<SelectionOverlay> overlay
        = m_deps.overlays->create(mode, screen, windows, still, std::move(callbacks));
    if (!overlay) {
        // Taken before dismissOverlay, which would otherwise complete it as cancelled instead of
        // failed.
        CaptureRequest request = takeSelectionRequest();
        dismissOverlay();
        complete(request, CaptureResult::Status::failed, QStringLiteral("cannot show the selection"));
        return;
    }
    overlay->present();
    // Owned here until dismissOverlay withdraws and releases it.
    m_overlayWindows.push_back(std::move(overlay));
}

void CaptureManager::cancelSelection()
{
    if (isSelecting())
        dismissOverlay();
}

CaptureRequest CaptureManager::takeSelectionRequest()
{
    // Leaves an empty request behind, so a later dismissOverlay has nothing left to complete.
    return std::exchange(m_selectionRequest, CaptureRequest {});
}

void CaptureManager::dismissOverlay()
{
    // Invalidates callbacks that captured the previous serial.
    ++m_selectionSerial;
    m_stillPending = false;
    // A selection ended without a result, or replaced by a newer request.
    complete(takeSelectionRequest(), CaptureResult::Status::cancelled);
    // An overlay may be calling us from one of its own handlers: take them out
    // of view now, release them once that handler has returned.
    std::vector<std::unique_ptr<SelectionOverlay>> overlays = std::move(m_overlayWindows);
    // Cleared explicitly because a moved-from vector's contents are unspecified.
    m_overlayWindows.clear();
    for (std::unique_ptr<SelectionOverlay> &overlay : overlays) {
        overlay->withdraw();
        // The lambda holds the overlay through a shared_ptr and releases it once the timer has
        // fired and the lambda is destroyed, after the current handler has returned.
        QTimer::singleShot(0, this, [released = std::shared_ptr<SelectionOverlay>(std::move(overlay))] {});
    }
}

QImage CaptureManager::cropStill(const QImage &still, const QRectF &rect, double scale)
{
    // Points become pixels with floor for the corner and truncation for the size. Rect (10.3,
    // 20.7, 100 x 50) at scale 2 starts at (20, 41) and spans 200 x 100, then is clipped to the
    // still.
    const QSize pixels = pixelSizeFor(rect.size(), scale);
    const QPoint origin(static_cast<int>(std::floor(rect.x() * scale)), static_cast<int>(std::floor(rect.y() * scale)));
    const QRect area = QRect(origin, pixels).intersected(still.rect());
    // A rect wholly outside the still yields a null image, which deliverSnap reports as cancelled.
    if (area.isEmpty())
        return {};
    QImage crop = still.copy(area);
    // Reset to 1 because deliverSnap receives the scale separately.
    crop.setDevicePixelRatio(1.0);
    return crop;
}

void CaptureManager::finishArea(const QRectF &rect, const ScreenInfo &screen, const QImage &still)
{
    // Taken before dismissOverlay, so the request is delivered rather than cancelled.
    CaptureRequest request = takeSelectionRequest();
    dismissOverlay();
    // With a still, the crop runs on the next event-loop turn, after the overlay's handler has
    // returned. Without one, the live screen is captured selectionSettleDelay after the overlay
    // was withdrawn.
    if (!still.isNull()) {
        // What the user chose from is what they get: no second capture.
        QTimer::singleShot(0, this, [this, rect, screen, still, request] {
            deliverSnap(
                cropStill(still, rect, screen.devicePixelRatio), screen.devicePixelRatio, Snap::Kind::area, request);
        });
        return;
    }
    QTimer::singleShot(selectionSettleDelay, this,
        [this, rect, screen, request] { captureDisplay(screen, rect, Snap::Kind::area, request); });
}

void CaptureManager::finishWindow(
    quint32 windowId, const ScreenInfo &screen, const QList<WindowInfo> &windows, const QImage &still)
{
    CaptureRequest request = takeSelectionRequest();
    dismissOverlay();
    // The still is cropped only when the backend cannot capture single windows; otherwise the
    // window is captured by id after the settle delay.
    if (!still.isNull() && !m_deps.capture->capturesSingleWindows()) {
        // The window as it showed on the still, with whatever covered it.
        const auto picked = std::find_if(
            windows.begin(), windows.end(), [windowId](const WindowInfo &window) { return window.id == windowId; });
        if (picked == windows.end()) {
            // An id missing from the offered list ends the request as cancelled.
            complete(request, CaptureResult::Status::cancelled);
            return;
        }
        QTimer::singleShot(0, this, [this, frame = picked->frame, screen, still, request] {
            deliverSnap(
                cropStill(still, frame, screen.devicePixelRatio), screen.devicePixelRatio, Snap::Kind::window, request);
        });
        return;
    }
    const double scale = screen.devicePixelRatio;
    QTimer::singleShot(
        selectionSettleDelay, this, [this, windowId, scale, request] { captureWindowImage(windowId, scale, request); });
}

void CaptureManager::captureDisplay(
    const ScreenInfo &screen, std::optional<QRectF> rect, Snap::Kind kind, CaptureRequest request)
{
    const double scale = screen.devicePixelRatio;
    // No rect means the whole screen, from screen-local origin (0, 0).
    const QRectF region = rect.value_or(QRectF(QPointF(0, 0), QSizeF(screen.geometry.size())));
    const QSize pixelSize = pixelSizeFor(region.size(), scale);
    // Less than one pixel in either direction cancels: 0.4 points at scale 2 truncates to 0.
    if (pixelSize.isEmpty()) {
        complete(request, CaptureResult::Status::cancelled);
        return;
    }

    QPointer<CaptureManager> self(this);
    // handleOutcome completes failures and cancellations. A captured image is delivered only if
    // the manager still exists; otherwise the request fails.
    m_deps.capture->captureDisplay(screen, region, pixelSize, [self, scale, kind, request](CaptureOutcome outcome) {
        handleOutcome(outcome, displayCaptureFailed, self, request, [&](QImage &image) {
            if (self)
                self->deliverSnap(image, scale, kind, request);
            else
                complete(request, CaptureResult::Status::failed, QStringLiteral("the app is quitting"));
        });
    });
}

void CaptureManager::captureWindowImage(quint32 windowId, double scale, CaptureRequest request)
{
    QPointer<CaptureManager> self(this);
    m_deps.capture->captureWindow(windowId, [self, scale, request](CaptureOutcome outcome) {
        handleOutcome(outcome, windowCaptureFailed, self, request, [&](QImage &image) {
            if (self)
                self->deliverSnap(image, scale, Snap::Kind::window, request);
            else
                complete(request, CaptureResult::Status::failed, QStringLiteral("the app is quitting"));
        });
    });
}

void CaptureManager::deliverSnap(const QImage &image, double pixelScale, Snap::Kind kind, const CaptureRequest &request)
{
    // A null image is a cancel, checked before the store. A missing store with an image is a
    // failure.
    if (!m_store || image.isNull()) {
        complete(request, image.isNull() ? CaptureResult::Status::cancelled : CaptureResult::Status::failed,
            image.isNull() ? QString() : QStringLiteral("nowhere to keep the snap"));
        return;
    }
    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTimeUtc();
    snap.image = image;
    // Clamped, so NaN or a tiny ratio never reaches the snap.
    snap.scale = snapScale(pixelScale);
    snap.kind = kind;

    // Stored before the editor opens and before done is told, so both see a snap already in the
    // store.
    m_store->add(snap);
    if (m_deps.editors && request.openEditor)
        m_deps.editors->open(snap, m_store.data());
    if (request.done)
        request.done(CaptureResult {CaptureResult::Status::captured, snap, {}});
}

} // namespace velkin
