#pragma once

#include "capture/selection_overlay.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace velkin {

// What the selection overlay knows and decides, apart from drawing: the drag
// or the hovered window, the undimmed rectangle, where the badges go, and which
// callback a gesture ends in. All of it in overlay coordinates (points from the
// screen's top-left corner, y downwards).
class SelectionOverlayModel
{
public:
    // A press becomes a drag once the pointer is this far from where it went down.
    static constexpr double dragThreshold = 2.0;
    static constexpr double minimumAreaSide = 4.0;

    // `mode` and `windows` as the overlay factory takes them: without a list
    // of windows, window mode drags an area over the window.
    SelectionOverlayModel(CaptureMode mode, std::optional<QList<WindowInfo>> windows, SelectionCallbacks callbacks);

    CaptureMode mode() const { return m_mode; }
    // Whether a drag selects an area (else a click picks a window).
    bool selectsArea() const { return !m_picksWindows; }
    const QList<WindowInfo> &windows() const { return m_windows; }
    const std::optional<QRectF> &dragRect() const { return m_dragRect; }
    const std::optional<WindowInfo> &hovered() const { return m_hovered; }

    // The one undimmed rectangle: the drag in area mode, the hovered window's
    // frame in window mode.
    std::optional<QRectF> highlightRect() const;
    bool hintVisible() const { return !m_dragRect.has_value(); }
    QString hintText() const;

    // The first listed window (front-most first) whose frame holds `point`.
    std::optional<WindowInfo> windowAt(const QPointF &point) const;

    // Pointer input (primary button). Each returns whether the picture changed.
    bool press(const QPointF &point);
    bool move(const QPointF &point);
    bool release(const QPointF &point);
    bool leave();

    // "240 × 120": the rectangle's size in whole points.
    static QString sizeLabelText(const QRectF &rect);
    // Top-left corners of the badges in a view of `viewSize`.
    static QPointF sizeLabelOrigin(const QSizeF &viewSize, const QRectF &rect);
    static QPointF windowLabelOrigin(const QSizeF &viewSize, const QRectF &frame);

private:
    CaptureMode m_mode;
    bool m_picksWindows;
    QList<WindowInfo> m_windows;
    SelectionCallbacks m_callbacks;
    std::optional<QRectF> m_dragRect;
    std::optional<WindowInfo> m_hovered;
    std::optional<QPointF> m_pressPoint;
    bool m_dragging = false;
};

} // namespace velkin
