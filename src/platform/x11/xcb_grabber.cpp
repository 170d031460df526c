/*
 * Implements XcbGrabber. Construction probes the root, MIT-SHM, the Composite version and the
 * compositor selection atom once. Each grab clips or resolves its target, then grabDrawable tries
 * a shared-memory read and falls back to plain GetImage. Segments are made per grab or taken from
 * a single spare, which prepareSpareSegment fills from worker threads under m_spareMutex. Each
 * QImage owns its pixel memory through the cleanup passed to wrapScreenPixels. Window grabs read
 * the top-level's named Composite pixmap and fall back to the root rectangle.
 */
#include "platform/x11/xcb_grabber.h"

#include "platform/x11/shared_memory.h"
#include "platform/x11/xcb_connection.h"
#include "support/screen_pixels.h"

#include <QByteArray>

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace velkin {

namespace {

template <typename T> struct FreeDeleter
{
    void operator()(T *p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

QString describeError(const xcb_generic_error_t *error)
{
    // A missing reply with no error object gets its own message.
    if (!error)
        return QStringLiteral("no reply from the X server");
    return QStringLiteral("X error %1 (request %2.%3, resource 0x%4)")
        .arg(error->error_code)
        .arg(error->major_code)
        .arg(error->minor_code)
        .arg(error->resource_id, 0, 16);
}

// Core X protocol error codes; either one on a read marks the drawable as gone.
constexpr uint8_t badWindow = 3;
constexpr uint8_t badDrawable = 9;

// Passed as the image's cleanup in grabWithShm, after the server has already detached the segment.
void detachSegment(void *address)
{
    unmapSharedMemory(address);
}

} // namespace

std::unique_ptr<XcbGrabber> XcbGrabber::open(const char *display)
{
    int screenNumber = 0;
    SharedXcbConnection connection = connectSharedToXServer(display, &screenNumber);
    if (!connection)
        return nullptr;
    return over(std::move(connection), screenNumber);
}

std::unique_ptr<XcbGrabber> XcbGrabber::over(SharedXcbConnection connection, int screenNumber)
{
    return std::unique_ptr<XcbGrabber>(new XcbGrabber(std::move(connection), screenNumber));
}

XcbGrabber::XcbGrabber(SharedXcbConnection sharedConnection, int screenNumber)
    : m_sharedConnection(std::move(sharedConnection))
    , m_connection(m_sharedConnection.get())
{
    xcb_connection_t *connection = m_connection;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // Steps to screenNumber but stops at the last screen, so a number that is too large picks the
    // last one.
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t *screen = screens.data;
    m_root = screen->root;
    m_rootDepth = screen->root_depth;

    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(connection, &xcb_shm_id);
    // SHM counts as available only when the extension is present and its version query gets an
    // answer.
    if (shm && shm->present) {
        XcbReply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
        m_shmAvailable = version != nullptr;
    }
    // setUseShm may later lower m_hasShm; m_shmAvailable keeps what the server offers.
    m_hasShm = m_shmAvailable;

    // The selection name carries the screen number, e.g. _NET_WM_CM_S0 for screen 0.
    const QByteArray selection = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screenNumber);
    XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(selection.size()), selection.constData()), nullptr));
    m_compositorSelection = atom ? atom->atom : static_cast<quint32>(XCB_ATOM_NONE);

    const xcb_query_extension_reply_t *composite = xcb_get_extension_data(connection, &xcb_composite_id);
    if (composite && composite->present) {
        // Composite 0.2 is the first with NameWindowPixmap.
        XcbReply<xcb_composite_query_version_reply_t> version(
            xcb_composite_query_version_reply(connection, xcb_composite_query_version(connection, 0, 4), nullptr));
        // Asks for 0.4 and accepts any reply of 0.2 or later, e.g. 0.4 or 1.0; a reply of 0.1
        // leaves Composite off.
        m_hasComposite = version && (version->major_version > 0 || version->minor_version >= 2);
    }
}

XcbGrabber::~XcbGrabber()
{
    if (m_spare)
        releaseSegment(*m_spare);
}

bool XcbGrabber::hasCompositingManager() const
{
    if (m_compositorSelection == XCB_ATOM_NONE)
        return false;
    XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_compositorSelection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

QRect XcbGrabber::rootGeometry() const
{
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    // The origin is always (0,0). A failed query gives an empty rectangle, which clips every root
    // grab to nothing.
    return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
}

std::optional<XcbGrabber::Segment> XcbGrabber::attachSegment(size_t size) const
{
    Segment segment;
    segment.size = size;
    const std::optional<SharedMemorySegment> memory = createSharedMemory(size);
    if (!memory)
        return std::nullopt;
    segment.id = memory->id;
    segment.address = memory->address;
    segment.xcbSegment = xcb_generate_id(m_connection);
    // A checked request waits for the server, so an attach failure is known before the segment is
    // used.
    xcb_generic_error_t *error = xcb_request_check(
        m_connection, xcb_shm_attach_checked(m_connection, segment.xcbSegment, static_cast<uint32_t>(segment.id), 0));
    // Marked for removal at once: it disappears when the last user detaches,
    // even if this process dies first.
    markSharedMemoryForRemoval(segment.id);
    // On failure only the local mapping is undone; the removal mark already set disposes of the
    // segment.
    if (error) {
        std::free(error);
        unmapSharedMemory(segment.address);
        return std::nullopt;
    }
    return segment;
}

void XcbGrabber::releaseSegment(const Segment &segment) const
{
    // The detach is sent and flushed before the local mapping is dropped.
    xcb_shm_detach(m_connection, segment.xcbSegment);
    xcb_flush(m_connection);
    unmapSharedMemory(segment.address);
}

std::optional<XcbGrabber::Segment> XcbGrabber::takeSpare(size_t size)
{
    QMutexLocker lock(&m_spareMutex);
    // Only an exact byte-size match is handed out, e.g. 1920x1080 needs 8294400 bytes; any other
    // size leaves the spare in place.
    if (!m_spare || m_spare->size != size)
        return std::nullopt;
    // This leaves m_spare empty, so the next prepareSpareSegment call makes a new one.
    return std::exchange(m_spare, std::nullopt);
}

void XcbGrabber::prepareSpareSegment(const QSize &pixelSize)
{
    // Skipped when SHM is off or the size is empty, as it is for grabs of part of the screen.
    if (!m_hasShm || pixelSize.isEmpty())
        return;
    // Clipped to the current root size, so the segment matches what a clipped whole-screen grab
    // will ask for.
    const QRect screen = QRect(QPoint(0, 0), pixelSize).intersected(rootGeometry());
    const size_t size = static_cast<size_t>(screen.width()) * static_cast<size_t>(screen.height()) * 4;
    {
        QMutexLocker lock(&m_spareMutex);
        // Checked under the lock. The slow attach and first read run without it, and the lock is
        // taken again to install the result.
        if (m_spare && m_spare->size == size)
            return;
    }
    auto segment = attachSegment(size);
    if (!segment)
        return;
    // One read of the screen makes the server touch every page once.
    std::free(xcb_shm_get_image_reply(m_connection,
        xcb_shm_get_image(m_connection, m_root, 0, 0, static_cast<uint16_t>(screen.width()),
            static_cast<uint16_t>(screen.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->xcbSegment, 0),
        nullptr));
    QMutexLocker lock(&m_spareMutex);
    // Another thread may have installed a spare in the meantime; it is released so that only the
    // newest is kept.
    if (m_spare)
        releaseSegment(*m_spare);
    m_spare = segment;
}

XcbGrabber::Result XcbGrabber::grabRoot(const QRect &rect)
{
    const QRect clipped = rect.intersected(rootGeometry());
    // A rectangle lying wholly off the root is an error, not a vanished window.
    if (clipped.isEmpty())
        return {QImage(), QStringLiteral("the requested area lies outside the screen"), false};
    return grabDrawable(m_root, clipped, m_rootDepth);
}

XcbGrabber::Result XcbGrabber::grabDrawable(quint32 drawable, const QRect &rect, int depth)
{
    // The byte counts below assume four bytes per pixel, which is taken to hold only at depths 24
    // and 32.
    if (depth != 24 && depth != 32)
        return {QImage(), QStringLiteral("unsupported colour depth %1").arg(depth), false};
    if (m_hasShm) {
        Result result = grabWithShm(drawable, rect);
        // A vanished drawable is final; any other SHM failure retries the same read with GetImage.
        if (!result.image.isNull() || result.gone)
            return result;
    }
    return grabWithGetImage(drawable, rect);
}

XcbGrabber::Result XcbGrabber::grabWithShm(quint32 drawable, const QRect &rect)
{
    // E.g. 800x600 gives 3200 bytes per line and 1920000 bytes in all, which must equal the
    // spare's size for the spare to be reused.
    const size_t bytesPerLine = static_cast<size_t>(rect.width()) * 4;
    const size_t size = bytesPerLine * static_cast<size_t>(rect.height());
    std::optional<Segment> segment = takeSpare(size);
    if (!segment)
        segment = attachSegment(size);
    if (!segment)
        return {QImage(), QStringLiteral("the X server cannot use shared memory"), false};

    xcb_generic_error_t *error = nullptr;
    XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(m_connection,
        xcb_shm_get_image(m_connection, drawable, static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
            static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
            segment->xcbSegment, 0),
        &error));
    // The server is done with it; our mapping stays until the image lets go.
    xcb_shm_detach(m_connection, segment->xcbSegment);
    xcb_flush(m_connection);

    // No image will own the mapping, so it is dropped here.
    if (!reply) {
        Result result {QImage(), describeError(error), false};
        result.gone = error && (error->error_code == badWindow || error->error_code == badDrawable);
        std::free(error);
        unmapSharedMemory(segment->address);
        return result;
    }
    QImage image = wrapScreenPixels(static_cast<uchar *>(segment->address), rect.width(), rect.height(),
        static_cast<qsizetype>(bytesPerLine), detachSegment, segment->address);
    // The image now owns the mapping and unmaps it through detachSegment when it is released.
    return {image, {}, false};
}

XcbGrabber::Result XcbGrabber::grabWithGetImage(quint32 drawable, const QRect &rect) const
{
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<int16_t>(rect.x()),
            static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()),
            ~0u),
        &error);
    if (!reply) {
        Result result {QImage(), describeError(error), false};
        result.gone = error && (error->error_code == badWindow || error->error_code == badDrawable);
        std::free(error);
        return result;
    }
    const int length = xcb_get_image_data_length(reply);
    const qsizetype bytesPerLine = static_cast<qsizetype>(rect.width()) * 4;
    // A reply shorter than width times height times four bytes cannot fill the image, so it is
    // refused.
    if (length < bytesPerLine * rect.height()) {
        std::free(reply);
        return {QImage(), QStringLiteral("short image reply from the X server"), false};
    }
    // The reply is one allocation: the image keeps it and frees it when done.
    QImage image
        = wrapScreenPixels(xcb_get_image_data(reply), rect.width(), rect.height(), bytesPerLine, std::free, reply);
    return {image, {}, false};
}

std::optional<quint32> XcbGrabber::topLevelOf(quint32 window) const
{
    quint32 current = window;
    // Walks up the parents at most 64 levels; a failed query means the window is gone, and going
    // deeper than 64 counts the same.
    for (int depth = 0; depth < 64; ++depth) {
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
        if (!tree)
            return std::nullopt;
        // Stops at the child of the root. The root itself, whose parent is none, is returned as
        // is.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return current;
        current = tree->parent;
    }
    return std::nullopt;
}

void XcbGrabber::redirect(quint32 topLevel) const
{
    if (!m_hasComposite)
        return;
    xcb_composite_redirect_window(m_connection, topLevel, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(m_connection);
}

void XcbGrabber::unredirect(quint32 topLevel) const
{
    if (!m_hasComposite)
        return;
    xcb_composite_unredirect_window(m_connection, topLevel, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(m_connection);
}

XcbGrabber::Result XcbGrabber::grabWindow(quint32 window)
{
    const auto topLevel = topLevelOf(window);
    // Every lookup failure here is reported as gone with no error text, which outcomeOf turns into
    // no capture.
    if (!topLevel)
        return {QImage(), {}, true};

    xcb_generic_error_t *error = nullptr;
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, *topLevel), &error));
    if (!geometry) {
        std::free(error);
        return {QImage(), {}, true};
    }
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, *topLevel), nullptr));
    // Only a viewable window is read; unmapped or unviewable windows count as gone.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return {QImage(), {}, true};

    const int border = geometry->border_width;
    // The position is relative to the root, and the size is widened by the border on both sides:
    // an 800x600 window with border 1 at (100,50) gives 802x602 at (100,50).
    const QRect outer(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);

    // Without Composite the window is cut from the screen, including whatever covers it.
    if (!m_hasComposite)
        return grabRoot(outer);

    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    // A checked request, so a window that is not redirected is caught here rather than failing the
    // read.
    error = xcb_request_check(m_connection, xcb_composite_name_window_pixmap_checked(m_connection, *topLevel, pixmap));
    if (error) {
        // Not redirected (or gone): fall back to what the screen shows.
        std::free(error);
        return grabRoot(outer);
    }
    // The named pixmap covers the window's border too.
    Result result = grabDrawable(pixmap, QRect(QPoint(0, 0), outer.size()), geometry->depth);
    // The read has finished by now, so the pixmap can be freed; the image holds its own pixel
    // memory.
    xcb_free_pixmap(m_connection, pixmap);
    xcb_flush(m_connection);
    return result;
}

} // namespace velkin
