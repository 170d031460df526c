/*
 * Reads window properties, positions, sizes and map state from an X server over XCB, both for the
 * root window and for lists of client windows. Atom names and numbers are looked up lazily and
 * kept in two mutable hashes, so a repeated lookup costs no round trip. clientWindows sends every
 * request for every window before it waits for any reply, then collects the replies in the same
 * order. Each GetProperty reply becomes an XWindowProperty through toProperty, and each reply is
 * held by a unique_ptr that releases it with std::free.
 */
#include "platform/x11/xcb_window_property_source.h"

#include "platform/x11/xcb_connection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>

namespace velkin {

namespace {

// XCB hands out replies allocated with malloc, so they are released with std::free rather than
// delete.
template <typename T> struct FreeDeleter
{
    void operator()(T *p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter<T>>;

// Far more than any window manager sets on one window.
constexpr uint32_t maximumPropertyLength = 1 << 16;

} // namespace

// connectSharedToXServer fills screenNumber with the display's default screen; a failed connection
// yields nullptr instead of a source.
std::unique_ptr<XcbWindowPropertySource> XcbWindowPropertySource::open(const char *display)
{
    int screenNumber = 0;
    SharedXcbConnection connection = connectSharedToXServer(display, &screenNumber);
    if (!connection)
        return nullptr;
    return over(std::move(connection), screenNumber);
}

std::unique_ptr<XcbWindowPropertySource> XcbWindowPropertySource::over(SharedXcbConnection connection, int screenNumber)
{
    // The constructor is private, so std::make_unique cannot reach it and the object is built with
    // new directly.
    return std::unique_ptr<XcbWindowPropertySource>(new XcbWindowPropertySource(std::move(connection), screenNumber));
}

XcbWindowPropertySource::XcbWindowPropertySource(SharedXcbConnection sharedConnection, int screenNumber)
    : m_sharedConnection(std::move(sharedConnection))
    , m_connection(m_sharedConnection.get())
    , m_screenNumber(screenNumber)
{
    xcb_connection_t *connection = m_connection;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps through the setup's root list to entry screenNumber and stops early when the iterator
    // has no entries left.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    // With no screen data, m_root stays 0.
    m_root = it.data ? it.data->root : 0;
}

XcbWindowPropertySource::~XcbWindowPropertySource() = default;

quint32 XcbWindowPropertySource::atom(const QByteArray &name) const
{
    const auto cached = m_atoms.constFind(name);
    if (cached != m_atoms.constEnd())
        return cached.value();
    // only_if_exists is 0, so the server creates the atom if it is new. A failed request returns
    // XCB_ATOM_NONE and is not cached, so the next call asks the server again.
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    const quint32 value = reply ? reply->atom : static_cast<quint32>(XCB_ATOM_NONE);
    if (reply)
        m_atoms.insert(name, value);
    return value;
}

QByteArray XcbWindowPropertySource::atomName(quint32 atom) const
{
    const auto cached = m_atomNames.constFind(atom);
    if (cached != m_atomNames.constEnd())
        return cached.value();
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    // A failed lookup returns an empty name and is not cached.
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    m_atomNames.insert(atom, name);
    return name;
}

namespace {

// Turns a GetProperty reply into the record; none when the property is not set.
std::optional<XWindowProperty> toProperty(
    const xcb_get_property_reply_t *reply, const std::function<QByteArray(quint32)> &nameOf)
{
    // A type of NONE in the reply means the property is not set on the window.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return std::nullopt;
    XWindowProperty property;
    property.type = nameOf(reply->type);
    property.format = reply->format;
    // The length is in bytes. For example, a list of 3 atoms gives 12 bytes, and 12 / 4 = 3
    // values.
    const int length = xcb_get_property_value_length(reply);
    const auto *data = static_cast<const char *>(xcb_get_property_value(reply));
    // Only formats 8 and 32 fill in data; for format 16, bytes and values stay empty.
    if (reply->format == 8) {
        property.bytes = QByteArray(data, length);
    } else if (reply->format == 32) {
        const auto *items = reinterpret_cast<const uint32_t *>(data);
        for (int i = 0; i < length / 4; ++i)
            property.values.append(items[i]);
        // For an ATOM-typed list, atomNames holds one name per value, in the same order.
        if (property.type == "ATOM") {
            for (quint32 item : property.values)
                property.atomNames.append(nameOf(item));
        }
    }
    return property;
}

} // namespace

std::optional<XWindowProperty> XcbWindowPropertySource::rootProperty(const QByteArray &name) const
{
    // Offset 0 and length maximumPropertyLength are counted in 32-bit units; delete is 0, so
    // reading leaves the property in place.
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 0, m_root, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, maximumPropertyLength),
        nullptr));
    return toProperty(reply.get(), [this](quint32 a) { return atomName(a); });
}

QList<XClientWindow> XcbWindowPropertySource::clientWindows(
    const QList<quint32> &ids, const QList<QByteArray> &properties) const
{
    // All atoms are resolved before any window request goes out, so their round trips do not come
    // between the batched requests.
    QList<quint32> propertyAtoms;
    for (const QByteArray &name : properties)
        propertyAtoms.append(atom(name));

    struct Pending
    {
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_window_attributes_cookie_t attributes;
        QList<xcb_get_property_cookie_t> properties;
    };
    QList<Pending> pending;
    pending.reserve(ids.size());
    for (quint32 id : ids) {
        Pending request;
        request.geometry = xcb_get_geometry(m_connection, id);
        // Translating the window's origin to the root gives its position on screen; the geometry
        // reply is relative to the parent.
        request.position = xcb_translate_coordinates(m_connection, id, m_root, 0, 0);
        request.attributes = xcb_get_window_attributes(m_connection, id);
        for (quint32 property : propertyAtoms) {
            request.properties.append(
                xcb_get_property(m_connection, 0, id, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maximumPropertyLength));
        }
        pending.append(request);
    }

    const auto nameOf = [this](quint32 a) { return atomName(a); };
    QList<XClientWindow> result;
    result.reserve(ids.size());
    // pending[i] belongs to ids[i], and request.properties[p] belongs to properties.at(p); the
    // result keeps the order of ids.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        Pending &request = pending[i];
        XClientWindow window;
        window.id = ids.at(i);
        // Every reply is collected, also for a window that went away, so that
        // no answer is left queued on the connection.
        XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, request.geometry, nullptr));
        XcbReply<xcb_translate_coordinates_reply_t> position(
            xcb_translate_coordinates_reply(m_connection, request.position, nullptr));
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, request.attributes, nullptr));
        for (qsizetype p = 0; p < request.properties.size(); ++p) {
            XcbReply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(m_connection, request.properties.at(p), nullptr));
            // A property that is not set leaves no entry in window.properties.
            if (auto property = toProperty(reply.get(), nameOf))
                window.properties.insert(properties.at(p), *property);
        }
        // Without both replies the geometry keeps its default value.
        if (geometry && position) {
            window.geometry = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
        }
        // A missing attributes reply counts as not viewable.
        window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        result.append(window);
    }
    return result;
}

} // namespace velkin
