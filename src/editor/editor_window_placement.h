#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace velkin {

// How far down and right a new editor window opens from one that already
// sits where it would go.
constexpr int editorCascadeStep = 32;

// The top-left corner of a new editor window of `size` on a screen whose
// available area is `available`: centred there, or down and right of the
// still-open editor windows (their top-left corners in `openEditors`) that
// sit at that place, one step per window in the chain. A chain that would
// leave the area starts at the centre again (a window larger than three
// quarters of the area needs only that much of it inside). On an area smaller than the
// window its top-left corner stays inside, so the title bar can be reached.
QPoint editorWindowPosition(const QSize &size, const QRect &available, const QList<QPoint> &openEditors);

// Room a window manager's frame (title bar, borders) may take around a window.
constexpr QSize editorFrameAllowance {16, 48};

// The size a new editor window opens at: `preferred` where that fits in
// `available` with its frame, else as much as fits, but never less than
// `smallest` (what its controls need).
QSize editorWindowSize(const QSize &preferred, const QSize &smallest, const QRect &available);

} // namespace velkin
