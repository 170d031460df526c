/*
 * Builds the X11 service bundle on one shared xcb connection: the property source, the window list
 * read through it, screen capture, hot keys, activation and the taskbar hint. Without a connection
 * it logs and returns the unavailable bundle. displayServerAccepts tries a full connection to the
 * given display and drops it at once.
 */
#include "platform/x11/x11_platform_services.h"

#include "platform/x11/ewmh_window_source.h"
#include "platform/x11/x11_hotkey_backend.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/x11_taskbar_hint.h"
#include "platform/x11/x11_window_activation.h"
#include "platform/x11/xcb_connection.h"
#include "platform/x11/xcb_grabber.h"
#include "platform/x11/xcb_window_property_source.h"
#include "support/log.h"

namespace velkin {

PlatformServices openX11PlatformServices(OwnWindows *ownWindows)
{
    int screenNumber = 0;
    // The same screen number goes to the property source and the grabber, so both work on one
    // screen.
    SharedXcbConnection connection = connectSharedToXServer(nullptr, &screenNumber);
    if (!connection) {
        logLine(QStringLiteral("VelkinSnap: display capture failed: cannot connect to the X server"));
        logLine(QStringLiteral("VelkinSnap: global hot keys unavailable: cannot connect to the X server"));
        return PlatformServices::unavailable(QStringLiteral("no X server connection"));
    }

    PlatformServices services;
    services.name = QStringLiteral("x11");
    services.windowProperties = XcbWindowPropertySource::over(connection, screenNumber);
    // The window list keeps a raw pointer into services.windowProperties, so that source must
    // outlive it.
    services.windows = std::make_unique<EwmhWindowSource>(services.windowProperties.get(), ownWindows);
    services.capture = X11ScreenCapture::create(XcbGrabber::over(connection, screenNumber), ownWindows);
    services.hotkeys = X11HotkeyBackend::over(connection);
    services.activation = std::make_unique<X11WindowActivation>();
    services.taskbar = std::make_unique<X11TaskbarHint>();
    return services;
}

bool displayServerAccepts(const QString &display)
{
    xcb_connection_t *connection = connectToXServer(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    xcb_disconnect(connection);
    return true;
}

} // namespace velkin
