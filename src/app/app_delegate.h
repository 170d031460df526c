#pragma once

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/scripted_capture.h"
#include "app/updater_controller.h"
#include "shortcuts/hotkey_manager.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;
class QSystemTrayIcon;

namespace velkin {

class FileManager;
class HistoryWindow;
class PopoverView;
class ThumbnailLoader;
class WindowActivation;
struct HistoryItem;
class UpdateDialog;
class ImageClipboard;
class TaskbarHint;
class WindowPlacement;

// Creates the application state at construction and, once the event loop
// runs, the tray icon and the rest of the launch wiring.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    AppDelegate(
        SnapStore::Dependencies storeDependencies, AppState::CaptureFactory captureFactory, QObject *parent = nullptr);
    ~AppDelegate() override;

    AppState *appState() const { return m_appState.get(); }
    HotkeyManager *hotkeys() const { return m_hotkeys.get(); }
    // The system's global hot keys; set before start() (none set: no hot keys).
    void setHotkeyBackend(std::unique_ptr<HotkeyBackend> backend);

    // How a recent snap's editor opens; set before start().
    void setEditorOpener(std::function<void(const Snap &)> opener) { m_openEditor = std::move(opener); }
    // Where the compositor places windows (not owned; null: the toolkit
    // does); set before start().
    void setWindowPlacement(WindowPlacement *placement) { m_windowPlacement = placement; }
    // How the panel stays out of the task bar (not owned; null: it cannot).
    void setTaskbarHint(TaskbarHint *taskbar) { m_taskbarHint = taskbar; }
    // The clipboard of command-line captures, where the toolkit's needs a
    // focused window; not owned. Null: the toolkit's.
    void setImageClipboard(ImageClipboard *clipboard);
    // What the permission notice starts: the desktop's settings where it
    // allows captures. Empty: the notice leads nowhere. Before the panel opens.
    void setPermissionSettingsCommand(const QStringList &command) { m_permissionSettingsCommand = command; }
    // What the history window uses (none may be null but `fileManager`,
    // which leaves out "Show in folder"; not owned): where it keeps its size,
    // the file manager, how it comes to the front.
    void setHistoryServices(QSettings *settings, FileManager *fileManager, WindowActivation *activation);
    // Where the update check looks; set before start().
    void setUpdaterSettings(UpdaterController::Settings settings) { m_updaterSettings = std::move(settings); }

    // The launch wiring; runs once, after the event loop has started.
    void start();

    // Runs a command that came from the command line or another invocation.
    // Returns false for commands the running instance does not take, and for
    // a capture, which needs its mode and a reply: the overload below.
    bool perform(Command::Kind command);
    // The same for a command from another invocation, which hears the
    // outcome through `reply` (captures once they have ended); a capture whose
    // caller stops waiting is given up (`whenGone`, may be empty).
    bool perform(const Command &command, const ScriptedCapture::Reply &reply,
        const ScriptedCapture::WhenCallerGone &whenGone = {});

    void showPanel();
    void togglePanel();
    // The window of every snap, made on first use, brought to the front.
    void showHistory();
    // Opens the snap's editor; a kept snap's file is read in the background.
    void openHistoryItem(const HistoryItem &item);
    void checkForUpdates();

    PopoverView *panelWindow() const { return m_panel.get(); }
    HistoryWindow *historyWindow() const { return m_history.get(); }
    UpdaterController *updater() const { return m_updater.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tray may place the icon a while after it is shown.
    static constexpr int trayLookAttempts = 10;
    static constexpr int trayLookIntervalMs = 500;

    PopoverView *panel();
    QColor trayInk() const;
    // Reads the colour the tray shows around the icon and inks it to match.
    void lookAtTray(int attemptsLeft);

    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<HotkeyBackend> m_hotkeyBackend; // outlives m_hotkeys
    std::unique_ptr<HotkeyManager> m_hotkeys;
    QSystemTrayIcon *m_trayIcon = nullptr;
    std::optional<QColor> m_trayBackground; // unknown until looked at
    WindowPlacement *m_windowPlacement = nullptr;
    TaskbarHint *m_taskbarHint = nullptr;
    QStringList m_permissionSettingsCommand;
    // Top-level windows have no parent to own them; they go before the state they show.
    std::function<void(const Snap &)> m_openEditor;
    UpdaterController::Settings m_updaterSettings;
    std::unique_ptr<UpdaterController> m_updater;
    std::unique_ptr<PopoverView> m_panel;
    QSettings *m_settings = nullptr;
    FileManager *m_fileManager = nullptr;
    WindowActivation *m_activation = nullptr;
    std::unique_ptr<ThumbnailLoader> m_thumbnails;
    std::unique_ptr<HistoryWindow> m_history;
    std::unique_ptr<UpdateDialog> m_updateDialog;
    ScriptedCapture m_scriptedCapture;
    bool m_started = false;
};

} // namespace velkin
