#pragma once

#include "platform/hotkey_backend.h"
#include "platform/image_clipboard.h"
#include "platform/screen_capture.h"
#include "platform/screen_source.h"
#include "platform/taskbar_hint.h"
#include "platform/window_activation.h"
#include "platform/window_placement.h"
#include "platform/window_property_source.h"
#include "platform/window_source.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace velkin {

class OwnWindows;

// Every operating-system service the app runs on, built together by the
// factory of one platform bundle (X11, the portal) or left unavailable. Members never are null, except hotkeys
// (none: no global hot keys), screens (none: Qt's screens and pointer),
// placement (none: windows go where the toolkit moves them), clipboard and
// taskbar (none: no way to keep a window out of the task bar).
struct PlatformServices
{
    // Which bundle this is, for the log: "x11", "portal" or "none".
    QString name = QStringLiteral("none");
    // The desktop may refuse captures; the user allows them in its own settings.
    bool captureAllowedInDesktopSettings = false;
    // No global hot keys here: the user binds the capture commands in the
    // desktop's own keyboard settings.
    bool shortcutsInDesktopSettings = false;
    // The program (and its arguments) that shows where the desktop allows
    // captures; empty where there is none to open.
    QStringList captureSettingsCommand;

    // What the window source reads; held here because the source borrows it.
    std::unique_ptr<WindowPropertySource> windowProperties;
    std::unique_ptr<ScreenCapture> capture;
    std::unique_ptr<WindowSource> windows;
    std::unique_ptr<HotkeyBackend> hotkeys;
    std::unique_ptr<ScreenSource> screens;
    std::unique_ptr<WindowActivation> activation;
    std::unique_ptr<WindowPlacement> placement;
    // None: the toolkit's clipboard works without a focused window.
    std::unique_ptr<ImageClipboard> clipboard;
    std::unique_ptr<TaskbarHint> taskbar;

    // Capture that always fails with `reason`, no window list, no hot keys.
    static PlatformServices unavailable(const QString &reason);
};

// Whether this process runs in a Wayland session through Qt's Wayland
// platform (an X client under XWayland does not).
bool isWaylandSession();

// Whether the display server named `display` takes a connection; true when
// this build cannot tell, leaving it to Qt. Any thread, no application object.
bool displayServerAccepts(const QString &display);

} // namespace velkin
