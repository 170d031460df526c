#pragma once

#include "app/app_state.h"
#include "app/command_line.h"
#include "shortcuts/hotkey_manager.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QSystemTrayIcon;

namespace velkin {

class SimplePanel;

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

    // The launch wiring; runs once, after the event loop has started.
    void start();

    // Runs a command that came from the command line or another invocation.
    // Returns false for commands the running instance does not take.
    bool perform(Command::Kind command);

    void showPanel();
    void togglePanel();

private:
    SimplePanel *panel();
    void runHotkeyAction(HotkeyManager::Action action);

    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<HotkeyBackend> m_hotkeyBackend; // outlives m_hotkeys
    std::unique_ptr<HotkeyManager> m_hotkeys;
    QSystemTrayIcon *m_trayIcon = nullptr;
    // A top-level window has no parent to own it; goes before the state it shows.
    std::unique_ptr<SimplePanel> m_panel;
    bool m_started = false;
};

} // namespace velkin
