#pragma once

#include "app/app_state.h"
#include "app/command_line.h"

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

    // The launch wiring; runs once, after the event loop has started.
    void start();

    // Runs a command that came from the command line or another invocation.
    // Returns false for commands the running instance does not take.
    bool perform(Command::Kind command);

    void showPanel();
    void togglePanel();

private:
    SimplePanel *panel();

    std::unique_ptr<AppState> m_appState;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QPointer<SimplePanel> m_panel;
    bool m_started = false;
};

} // namespace velkin
