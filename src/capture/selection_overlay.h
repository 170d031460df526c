#pragma once

#include "capture/capture_mode.h"
#include "platform/screen_source.h"
#include "platform/window_info.h"

#include <QImage>
#include <QList>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace velkin {

struct SelectionCallbacks
{
    std::function<void(const QRectF &)> onArea; // overlay coordinates, points
    std::function<void(quint32)> onWindow;
    std::function<void()> onCancel;
    std::function<void()> onEscape;
};

// The full-screen selection window while it is up. Destroying it removes it.
class SelectionOverlay
{
public:
    virtual ~SelectionOverlay() = default;
    // Shows the overlay and gives it keyboard focus.
    virtual void present() = 0;
    // Takes the overlay off the screen; it may be presented again.
    virtual void withdraw() = 0;
};

class SelectionOverlayFactory
{
public:
    virtual ~SelectionOverlayFactory() = default;
    // `mode`: area or window. `windows`: those a click can pick, front-most
    // first; none where the desktop cannot list them, and a window is then
    // dragged over as an area. `still`: the screen as it was when the
    // selection began, shown instead of the live screen (null: the overlay is
    // see-through). Its device pixel ratio is the screen's.
    virtual std::unique_ptr<SelectionOverlay> create(CaptureMode mode, const ScreenInfo &screen,
        const std::optional<QList<WindowInfo>> &windows, const QImage &still, SelectionCallbacks callbacks)
        = 0;
};

} // namespace velkin
