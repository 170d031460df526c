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
    // `hotkeyBackend` is not owned and must outlive the delegate; nullptr: no global hot keys.
    AppDelegate(SnapStore::Dependencies storeDependencies, AppState::CaptureFactory captureFactory,
        QObject *parent = nullptr, HotkeyBackend *hotkeyBackend = nullptr);
    ~AppDelegate() override;

    AppState *appState() const { return m_appState.get(); }
    HotkeyManager *hotkeys() const { return m_hotkeys.get(); }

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
    std::unique_ptr<HotkeyManager> m_hotkeys;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QPointer<SimplePanel> m_panel;
    bool m_started = false;
};

} // namespace velkin
