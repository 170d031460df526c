/*
 * Turns primary-button pointer input on the selection overlay into a dragged rectangle or a
 * hovered window, and ends each gesture in one callback. The constructor decides once whether
 * clicks pick windows: only window mode with a listed set does, and every other case drags an
 * area. press arms a gesture, move grows the drag or tracks the hover, and release settles it and
 * clears the press. The static helpers place the badges inside the view.
 */
#include "capture/selection_overlay_model.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace velkin {

namespace {

// Normalised rectangle between two corners given in any order: (10,20) and (4,5) give top-left
// (4,5) and size 6 × 15.
QRectF spanning(const QPointF &a, const QPointF &b)
{
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// Closed on every edge, so a point on a window's right or bottom border still
// belongs to it.
bool holds(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top()
        && point.y() <= rect.bottom();
}

} // namespace

// Without a list the windows stay empty, so windowAt finds nothing and nothing is ever hovered.
SelectionOverlayModel::SelectionOverlayModel(
    CaptureMode mode, std::optional<QList<WindowInfo>> windows, SelectionCallbacks callbacks)
    : m_mode(mode)
    , m_picksWindows(mode == CaptureMode::window && windows.has_value())
    , m_windows(std::move(windows).value_or(QList<WindowInfo> {}))
    , m_callbacks(std::move(callbacks))
{
}

std::optional<QRectF> SelectionOverlayModel::highlightRect() const
{
    // In area mode there is no highlight until a press has moved past the drag threshold.
    if (selectsArea())
        return m_dragRect;
    if (m_hovered)
        return m_hovered->frame;
    return std::nullopt;
}

QString SelectionOverlayModel::hintText() const
{
    if (m_picksWindows)
        return QCoreApplication::translate("SelectionOverlay", "Click a window to capture it — Esc to cancel");
    if (m_mode == CaptureMode::window)
        return QCoreApplication::translate(
            "SelectionOverlay", "Windows cannot be picked on this desktop: drag over the window — Esc to cancel");
    return QCoreApplication::translate("SelectionOverlay", "Drag to capture an area — Esc to cancel");
}

std::optional<WindowInfo> SelectionOverlayModel::windowAt(const QPointF &point) const
{
    // The list runs front-most first, so where frames overlap the first frame holding the point
    // wins.
    for (const WindowInfo &window : m_windows) {
        if (holds(window.frame, point))
            return window;
    }
    return std::nullopt;
}

bool SelectionOverlayModel::press(const QPointF &point)
{
    // A press only arms the gesture; nothing changes on screen until a move or release.
    m_pressPoint = point;
    m_dragging = false;
    return false;
}

bool SelectionOverlayModel::move(const QPointF &point)
{
    // Picking windows needs no press: the hover follows the pointer, and a repaint is asked for
    // only when the window under it changes.
    if (!selectsArea()) {
        const std::optional<WindowInfo> under = windowAt(point);
        const bool changed = under != m_hovered;
        m_hovered = under;
        return changed;
    }
    if (!m_pressPoint)
        return false;
    // With a threshold of 2, a press at (10,10) then a move to (11,11) is 1.41 away and stays a
    // click; (12,10) is exactly 2 and starts the drag.
    if (!m_dragging) {
        const QPointF offset = point - *m_pressPoint;
        if (std::hypot(offset.x(), offset.y()) < dragThreshold)
            return false;
        m_dragging = true;
    }
    m_dragRect = spanning(*m_pressPoint, point);
    return true;
}

bool SelectionOverlayModel::release(const QPointF &point)
{
    // Clearing the press first makes a release without a press of its own, or a second release,
    // change nothing.
    const std::optional<QPointF> start = std::exchange(m_pressPoint, std::nullopt);
    if (!start)
        return false;

    if (!selectsArea()) {
        // A click picks what is under the pointer where the button comes up.
        move(point);
        // A click over no window cancels the selection.
        const std::optional<WindowInfo> picked = m_hovered;
        if (picked) {
            if (m_callbacks.onWindow)
                m_callbacks.onWindow(picked->id);
        } else if (m_callbacks.onCancel) {
            m_callbacks.onCancel();
        }
        return false;
    }

    // The end point counts even when the last move before it was not seen.
    const QPointF offset = point - *start;
    // The flag is reset here so the next press starts from a click.
    const bool dragged = std::exchange(m_dragging, false) || std::hypot(offset.x(), offset.y()) >= dragThreshold;
    m_dragRect.reset();
    if (!dragged)
        return false;
    const QRectF rect = spanning(*start, point);
    // A 3 × 10 drag is too thin and cancels, yet still reports a change because the drag rectangle
    // was just cleared.
    if (rect.width() >= minimumAreaSide && rect.height() >= minimumAreaSide) {
        if (m_callbacks.onArea)
            m_callbacks.onArea(rect);
    } else if (m_callbacks.onCancel) {
        m_callbacks.onCancel();
    }
    return true;
}

bool SelectionOverlayModel::leave()
{
    // Leaving the view only matters when picking windows, where it drops the hover highlight.
    if (selectsArea() || !m_hovered)
        return false;
    m_hovered.reset();
    return true;
}

QString SelectionOverlayModel::sizeLabelText(const QRectF &rect)
{
    // Truncated rather than rounded: 239.9 points wide reads 239.
    const auto width = static_cast<long long>(std::trunc(rect.width()));
    const auto height = static_cast<long long>(std::trunc(rect.height()));
    return QCoreApplication::translate("SelectionOverlay", "%1 × %2").arg(width).arg(height);
}

QPointF SelectionOverlayModel::sizeLabelOrigin(const QSizeF &viewSize, const QRectF &rect)
{
    // The badge sits 8 points below the rectangle but at least 28 above the view's bottom and 90
    // left of its right edge: in a 1920 × 1080 view a rectangle ending at y 1070 puts it at y
    // 1052.
    return QPointF(std::min(viewSize.width() - 90, rect.left()), std::min(viewSize.height() - 28, rect.bottom() + 8));
}

QPointF SelectionOverlayModel::windowLabelOrigin(const QSizeF &viewSize, const QRectF &frame)
{
    // The badge starts 50 points left of the frame's centre, kept between 0 and 120 short of the
    // right edge, and 34 points above the frame's top, or at 0: a frame whose top is at 20 gives y
    // 0.
    const double x = std::max(0.0, std::min(viewSize.width() - 120, frame.center().x() - 50));
    const double y = std::max(0.0, frame.top() - 34);
    return QPointF(x, y);
}

} // namespace velkin
