#pragma once

#include "capture/selection_overlay.h"
#include "library/snap.h"
#include "platform/screen_source.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

namespace velkin {

class EditorHandoff;
class ScreenCapture;
class SnapStore;
class WindowSource;

// Runs the three capture flows: whole screen under the pointer, a dragged
// area, one picked window. Every image it gets becomes a snap in the store and
// opens in an editor. Main thread only.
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

    void captureFullScreen();
    void captureArea();
    void captureWindow();

    // Reports screenPermissionKnown(false) when capturing is allowed now; never
    // reports a denial.
    void refreshScreenPermission();

    // An overlay is up, or about to be (its still image is being taken).
    bool isSelecting() const { return m_overlayWindow != nullptr || m_stillPending; }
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
    void beginSelection(SelectionMode mode);
    void showOverlay(SelectionMode mode);
    void presentOverlay(
        SelectionMode mode, const ScreenInfo &screen, const QList<WindowInfo> &windows, const QImage &still);
    void dismissOverlay();
    void finishArea(const QRectF &rect, const ScreenInfo &screen, const QImage &still);
    void finishWindow(
        quint32 windowId, const ScreenInfo &screen, const QList<WindowInfo> &windows, const QImage &still);
    void captureDisplay(const ScreenInfo &screen, std::optional<QRectF> rect, Snap::Kind kind);
    void captureWindowImage(quint32 windowId, double scale);
    void deliverSnap(const QImage &image, double pixelScale, Snap::Kind kind);

    Dependencies m_deps;
    QPointer<SnapStore> m_store;
    std::unique_ptr<SelectionOverlay> m_overlayWindow;
    double m_overlayScale = 1.0;
    // Bumped by every dismissal, so that a still image that arrives for an
    // overlay no longer wanted is dropped.
    quint64 m_selectionSerial = 0;
    bool m_stillPending = false;
};

} // namespace velkin
