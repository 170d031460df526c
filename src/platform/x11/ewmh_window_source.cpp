#include "platform/x11/ewmh_window_source.h"

#include "platform/own_windows.h"
#include "platform/window_property_source.h"

#include <QMargins>

#include <algorithm>
#include <optional>

namespace velkin {

namespace {

const QByteArray clientListStacking = QByteArrayLiteral("_NET_CLIENT_LIST_STACKING");
const QByteArray frameExtentsName = QByteArrayLiteral("_NET_FRAME_EXTENTS");
const QByteArray typeName = QByteArrayLiteral("_NET_WM_WINDOW_TYPE");
const QByteArray stateName = QByteArrayLiteral("_NET_WM_STATE");
const QByteArray opacityName = QByteArrayLiteral("_NET_WM_WINDOW_OPACITY");
const QByteArray className = QByteArrayLiteral("WM_CLASS");

// A property that is not there reads as `missing`; one of the wrong type or
// shape as `malformed`.
enum class Reading
{
    missing,
    malformed,
    present,
};

const XWindowProperty *find(const XClientWindow &window, const QByteArray &name)
{
    const auto it = window.properties.constFind(name);
    return it == window.properties.constEnd() ? nullptr : &it.value();
}

Reading readCardinals(const XClientWindow &window, const QByteArray &name, qsizetype count, QList<quint32> *out)
{
    const XWindowProperty *property = find(window, name);
    if (!property)
        return Reading::missing;
    if (property->type != "CARDINAL" || property->format != 32 || property->values.size() < count)
        return Reading::malformed;
    *out = property->values.first(count);
    return Reading::present;
}

Reading readAtoms(const XClientWindow &window, const QByteArray &name, QList<QByteArray> *out)
{
    const XWindowProperty *property = find(window, name);
    if (!property)
        return Reading::missing;
    if (property->type != "ATOM" || property->format != 32)
        return Reading::malformed;
    *out = property->atomNames;
    return Reading::present;
}

// Layer 0 holds normal windows and dialogs. The first type the window names
// that we know decides; a window that names none counts as normal.
bool isOrdinaryType(const QList<QByteArray> &types)
{
    static const QByteArray prefix = QByteArrayLiteral("_NET_WM_WINDOW_TYPE_");
    for (const QByteArray &type : types) {
        if (!type.startsWith(prefix))
            continue;
        return type == "_NET_WM_WINDOW_TYPE_NORMAL" || type == "_NET_WM_WINDOW_TYPE_DIALOG";
    }
    return true;
}

// The class part of WM_CLASS ("instance\0class\0").
QString applicationName(const XClientWindow &window)
{
    const XWindowProperty *property = find(window, className);
    if (property && property->format == 8 && (property->type == "STRING" || property->type == "UTF8_STRING")) {
        const QList<QByteArray> parts = property->bytes.split('\0');
        if (parts.size() >= 2 && !parts.at(1).isEmpty())
            return QString::fromUtf8(parts.at(1));
    }
    return QStringLiteral("Window");
}

// The window's frame on the root window (device pixels), or none when the
// window is not one to offer.
std::optional<QRect> offeredFrame(const XClientWindow &window)
{
    if (!window.viewable || !window.geometry)
        return std::nullopt;

    QList<QByteArray> types;
    if (readAtoms(window, typeName, &types) == Reading::malformed || !isOrdinaryType(types))
        return std::nullopt;

    QList<QByteArray> states;
    const Reading state = readAtoms(window, stateName, &states);
    if (state == Reading::malformed || states.contains("_NET_WM_STATE_HIDDEN"))
        return std::nullopt;

    // An opacity that does not read as a number leaves the window in.
    QList<quint32> opacity;
    if (readCardinals(window, opacityName, 1, &opacity) == Reading::present && opacity.first() == 0)
        return std::nullopt;

    QList<quint32> extents {0, 0, 0, 0};
    if (readCardinals(window, frameExtentsName, 4, &extents) == Reading::malformed)
        return std::nullopt;
    const QMargins frame(static_cast<int>(extents[0]), static_cast<int>(extents[2]), static_cast<int>(extents[1]),
        static_cast<int>(extents[3]));
    return window.geometry->marginsAdded(frame);
}

} // namespace

EwmhWindowSource::EwmhWindowSource(const WindowPropertySource *properties, const OwnWindows *own)
    : m_properties(properties)
    , m_own(own)
{
}

QList<WindowInfo> EwmhWindowSource::listWindows(const ScreenInfo &screen) const
{
    if (!m_properties)
        return {};
    const std::optional<XWindowProperty> stacking = m_properties->rootProperty(clientListStacking);
    if (!stacking || stacking->type != "WINDOW" || stacking->format != 32)
        return {};

    // The window manager lists them bottom to top.
    QList<quint32> frontFirst = stacking->values;
    std::reverse(frontFirst.begin(), frontFirst.end());
    if (m_own) {
        const QList<quint32> ours = m_own->windowIds();
        frontFirst.removeIf([&ours](quint32 id) { return ours.contains(id); });
    }
    const QList<XClientWindow> windows
        = m_properties->clientWindows(frontFirst, {frameExtentsName, typeName, stateName, opacityName, className});

    // Qt keeps a screen's top-left corner at its native position and scales
    // what lies beyond it.
    const double scale = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    const QPointF origin = screen.geometry.topLeft();
    const QRectF screenArea(QPointF(0, 0), QSizeF(screen.geometry.size()));

    QList<WindowInfo> result;
    for (const XClientWindow &window : windows) {
        const std::optional<QRect> native = offeredFrame(window);
        if (!native)
            continue;
        const QRectF frame((native->x() - origin.x()) / scale, (native->y() - origin.y()) / scale,
            native->width() / scale, native->height() / scale);
        if (frame.width() < minimumWindowSide || frame.height() < minimumWindowSide)
            continue;
        if (!frame.intersects(screenArea))
            continue;
        result.append(WindowInfo {window.id, frame, applicationName(window)});
    }
    return result;
}

} // namespace velkin
