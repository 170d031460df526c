#pragma once

#include "platform/x11/xcb_connection.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <QMutex>

#include <memory>
#include <optional>

namespace velkin {

// Reads pixels from the X server on a connection of its own. With MIT-SHM the
// server writes straight into a shared segment that the returned QImage wraps
// without a copy (the segment is released with the image); without it, the
// plain GetImage reply is wrapped the same way. Images are always opaque
// RGB32, as the screen shows them: the fourth byte the server leaves (padding
// at depth 24, a translucent window's alpha at depth 32) is set to 0xff.
// Thread-safe: xcb serialises requests on the connection.
class XcbGrabber
{
public:
    struct Result
    {
        QImage image; // null on failure
        QString error; // what failed, for the log
        bool gone = false; // the window no longer exists: not an error
    };

    // Connects to `display` (nullptr: $DISPLAY). Returns nullptr without a server.
    static std::unique_ptr<XcbGrabber> open(const char *display = nullptr);
    // Works over `connection`, shared with other services, on screen `screenNumber`.
    static std::unique_ptr<XcbGrabber> over(SharedXcbConnection connection, int screenNumber);
    ~XcbGrabber();

    XcbGrabber(const XcbGrabber &) = delete;
    XcbGrabber &operator=(const XcbGrabber &) = delete;

    bool hasShm() const { return m_hasShm; }
    bool hasComposite() const { return m_hasComposite; }
    quint32 rootWindow() const { return m_root; }
    // Whether a compositing manager runs (someone owns _NET_WM_CM_S<screen>):
    // only then does a translucent window show what lies under it.
    bool hasCompositingManager() const;
    // Asked of the server each time: the screen may have been resized.
    QRect rootGeometry() const;

    // A rectangle of the root window (device pixels), as the screen shows it.
    Result grabRoot(const QRect &rect);

    // A window on its own, frame included: the top-level window that holds
    // `window` is captured through Composite (what covers it is left out), or
    // from the screen when the server lacks Composite.
    Result grabWindow(quint32 window);

    // The child of the root that holds `window` (the window manager's frame),
    // or nothing when the window does not exist.
    std::optional<quint32> topLevelOf(quint32 window) const;

    // Composite redirection of one top-level window, so that its contents are
    // kept off screen while it is read.
    void redirect(quint32 topLevel) const;
    void unredirect(quint32 topLevel) const;

    // Forces the plain GetImage path (benchmarks, tests of the fallback).
    void setUseShm(bool use) { m_hasShm = use && m_shmAvailable; }

    // Gets a whole-screen segment ready for the next full-screen grab. A fresh
    // segment costs the server a page fault per page on first write (about
    // ten times the grab itself), so that is paid here, off the user's path.
    // Call from a worker thread when a full-screen grab has used the last one.
    void prepareSpareSegment(const QSize &pixelSize);

private:
    struct Segment
    {
        int id = -1;
        void *address = nullptr;
        quint32 xcbSegment = 0;
        size_t size = 0;
    };

    XcbGrabber(SharedXcbConnection connection, int screenNumber);
    std::optional<Segment> attachSegment(size_t size) const;
    void releaseSegment(const Segment &segment) const;
    std::optional<Segment> takeSpare(size_t size);
    Result grabDrawable(quint32 drawable, const QRect &rect, int depth);
    Result grabWithShm(quint32 drawable, const QRect &rect);
    Result grabWithGetImage(quint32 drawable, const QRect &rect) const;

    SharedXcbConnection m_sharedConnection;
    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_compositorSelection = 0;
    QMutex m_spareMutex;
    std::optional<Segment> m_spare;
    int m_rootDepth = 24;
    bool m_shmAvailable = false;
    bool m_hasShm = false;
    bool m_hasComposite = false;
};

} // namespace velkin
