#pragma once

#include "capture/capture_mode.h"
#include "capture/selection_overlay.h"
#include "library/snap.h"
#include "platform/screen_source.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velkin {

// How one capture ended, for whoever asked for it.
struct CaptureResult
{
    enum class Status
    {
        captured,
        cancelled, // Esc, a selection given up, or replaced by a newer request
        failed,
    };
    Status status = Status::cancelled;
    Snap snap; // when captured
    QString error; // when failed: why, for a person to read
};

// One capture's wishes beyond the snap itself.
struct CaptureRequest
{
    bool openEditor = true;
    // Called exactly once, on the main thread, when the capture has ended.
    std::function<void(const CaptureResult &)> done;
};

class EditorHandoff;
class ScreenCapture;
class SnapStore;
class WindowSource;

// Runs the three capture flows: whole screen under the pointer, a dragged
// area, one picked window. Every image it gets becomes a snap in the store and
// opens in an editor unless the request says otherwise. Main thread only.
class CaptureManager : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds selectionSettleDelay {120};
    static constexpr double minimumSnapScale = 1.0;

    struct Dependencies
    {
        ScreenSource *screens = nullptr;
        ScreenCapture *capture = nullptr;
        WindowSource *windows = nullptr;
        SelectionOverlayFactory *overlays = nullptr;
        EditorHandoff *editors = nullptr;
        SnapStore *store = nullptr; // receives every snap; none: captures are dropped
    };

    explicit CaptureManager(Dependencies dependencies, QObject *parent = nullptr);
    ~CaptureManager() override;

    // Every capture starts here, whoever asks for it: the screen is taken at
    // once, an area or a window once the user has chosen it.
    void capture(CaptureMode mode, CaptureRequest request = {});

    // Reports screenPermissionKnown(false) when capturing is allowed now; never
    // reports a denial.
    void refreshScreenPermission();

    // An overlay is up, or about to be (its still image is being taken).
    bool isSelecting() const { return !m_overlayWindows.empty() || m_stillPending; }
    // Gives up the selection under way, as Esc does: its request ends
    // cancelled. Nothing happens when none is.
    void cancelSelection();
    std::optional<ScreenInfo> screenUnderMouse() const;

    // Region (points, relative to the screen) and pixel size of a display capture.
    static QSize pixelSizeFor(const QSizeF &pointSize, double scale);
    // The scale stored in a snap: at least 1; not-a-number gives 1.
    static double snapScale(double pixelScale);
    // `rect` (points) of a still image of the whole screen taken at `scale`.
    static QImage cropStill(const QImage &still, const QRectF &rect, double scale);

Q_SIGNALS:
    // What a permission check found: whether capturing the screen is denied.
    void screenPermissionKnown(bool denied);

private:
    bool ensureScreenPermission();
    void captureScreenUnderPointer(CaptureRequest request);
    void showOverlay(CaptureMode mode, CaptureRequest request);
    void showOverlaysOnEveryScreen(CaptureMode mode, const ScreenInfo &pointerScreen);
    // What the overlay of `mode` offers on `screen`: the windows to pick from
    // in window mode where the desktop lists them, else none.
    std::optional<QList<WindowInfo>> pickableWindows(CaptureMode mode, const ScreenInfo &screen) const;
    void presentOverlay(CaptureMode mode, const ScreenInfo &screen, const std::optional<QList<WindowInfo>> &windows,
        const QImage &still);
    void dismissOverlay();
    CaptureRequest takeSelectionRequest();
    void finishArea(const QRectF &rect, const ScreenInfo &screen, const QImage &still);
    void finishWindow(
        quint32 windowId, const ScreenInfo &screen, const QList<WindowInfo> &windows, const QImage &still);
    void captureDisplay(const ScreenInfo &screen, std::optional<QRectF> rect, Snap::Kind kind, CaptureRequest request);
    void captureWindowImage(quint32 windowId, double scale, CaptureRequest request);
    void deliverSnap(const QImage &image, double pixelScale, Snap::Kind kind, const CaptureRequest &request);

    Dependencies m_deps;
    QPointer<SnapStore> m_store;
    // One per screen where every screen shows its still; else the pointer's.
    std::vector<std::unique_ptr<SelectionOverlay>> m_overlayWindows;
    // Bumped by every dismissal, so that a still image that arrives for an
    // overlay no longer wanted is dropped.
    quint64 m_selectionSerial = 0;
    bool m_stillPending = false;
    // The request of the selection being prepared or shown; cancelled when
    // the selection is dismissed without a result.
    CaptureRequest m_selectionRequest;
};

} // namespace velkin
