#pragma once

#include "app/command_line.h"
#include "app/scripted_capture.h"
#include "library/snap.h"
#include "shortcuts/hotkey_manager.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSettings;
class QSystemTrayIcon;

namespace velkin {

class AppState;
class FileManager;
class HistoryWindow;
class PanelWindow;
class ThumbnailLoader;
class WindowActivation;
struct HistoryItem;
class UpdateDialog;
class UpdaterController;
class ImageClipboard;
class TaskbarHint;
class WindowPlacement;

// The tray icon and the windows it leads to (the panel, the history, the
// update dialog), and the commands the running instance takes. Given
// everything it uses when made; the icon appears and the hot keys listen once
// start() runs. Main thread only.
class TrayController : public QObject
{
    Q_OBJECT

public:
    // What the controller uses; nothing here is owned, everything outlives it.
    // Only `state` may not be null.
    struct Services
    {
        AppState *state = nullptr;
        // The system's global hot keys (null: none).
        HotkeyManager *hotkeys = nullptr;
        // "Check for updates" (null: it does nothing).
        UpdaterController *updater = nullptr;
        // How a recent snap's editor opens (empty: it does not).
        std::function<void(const Snap &)> openEditor;
        // Where the compositor places windows (null: the toolkit does).
        WindowPlacement *placement = nullptr;
        // How the panel stays out of the task bar (null: it cannot).
        TaskbarHint *taskbar = nullptr;
        // The clipboard of command-line captures, where the toolkit's needs a
        // focused window (null: the toolkit's).
        ImageClipboard *clipboard = nullptr;
        // What the permission notice starts: the desktop's settings where it
        // allows captures (empty: the notice leads nowhere).
        QStringList permissionSettingsCommand;
        // What the history window uses: where it keeps its size, the file
        // manager (null: no "Show in folder"), how it comes to the front
        // (null: the toolkit's way).
        QSettings *settings = nullptr;
        FileManager *fileManager = nullptr;
        WindowActivation *activation = nullptr;
    };

    explicit TrayController(Services services, QObject *parent = nullptr);
    ~TrayController() override;

    // The tray icon, the hot keys and the history's first read; runs once,
    // after the event loop has started.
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

    PanelWindow *panelWindow() const { return m_panel.get(); }
    HistoryWindow *historyWindow() const { return m_history.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tray may place the icon a while after it is shown.
    static constexpr int trayLookAttempts = 10;
    static constexpr int trayLookIntervalMs = 500;

    PanelWindow *panel();
    void createHistoryWindow();
    QColor trayInk() const;
    // Reads the colour the tray shows around the icon and inks it to match.
    void lookAtTray(int attemptsLeft);

    Services m_services;
    QSystemTrayIcon *m_trayIcon = nullptr;
    std::optional<QColor> m_trayBackground; // unknown until looked at
    // Top-level windows have no parent to own them.
    std::unique_ptr<PanelWindow> m_panel;
    std::unique_ptr<ThumbnailLoader> m_thumbnails;
    std::unique_ptr<HistoryWindow> m_history;
    std::unique_ptr<UpdateDialog> m_updateDialog;
    ScriptedCapture m_scriptedCapture;
    bool m_started = false;
};

} // namespace velkin
