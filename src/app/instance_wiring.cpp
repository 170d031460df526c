// The one composition root: it only wires, in phases, each phase built on the
// ones before it (members are declared in that order and go in reverse).
#include "app/instance_wiring.h"

#include "app/app_state.h"
#include "app/instance_channel.h"
#include "app/platform_loader.h"
#include "app/recognition_request.h"
#include "app/recognition_wiring.h"
#include "app/tray_controller.h"
#include "app/updater_controller.h"
#include "app/user_settings.h"
#include "app/widgets/color_scheme_palette.h"
#include "capture/capture_manager.h"
#include "capture/widgets/overlay_window.h"
#include "capture/widgets/own_window_hider.h"
#include "editor/editor_window_manager.h"
#include "editor/main_thread_scheduler.h"
#include "editor/widgets/editor_window.h"
#include "platform/freedesktop_file_manager.h"
#include "platform/portal/portal_color_scheme.h"
#include "platform/screen_source.h"
#include "recognition/recognition_queue.h"
#include "recognition/text_recognizer.h"
#include "recognition/worker_text_recognizer.h"
#include "shortcuts/hotkey_manager.h"
#include "support/background_tasks.h"
#include "support/log.h"
#include "support/open_file_limit.h"
#include "support/quit_signals.h"
#include "support/syslog_sink.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace velkin {

namespace {

// How long quitting may wait for originals still being written.
constexpr int quitGraceMs = 10000;

// The installed recognition worker, or none (logged) where it is missing.
std::unique_ptr<TextRecognizer> openRecognizer()
{
    const WorkerTextRecognizer::Settings worker {WorkerTextRecognizer::installedWorkerPath(), {}};
    if (QFileInfo(worker.program).isExecutable())
        return std::make_unique<WorkerTextRecognizer>(worker);
    logLine(QStringLiteral("VelkinSnap: text recognition unavailable: missing ") + worker.program);
    return std::make_unique<NoTextRecognizer>();
}

class InstanceWiring
{
public:
    InstanceWiring();

    // False, with the reason logged, when no command can reach the instance.
    bool listen();
    // The tray and the first command, once the event loop runs.
    void startSoon(Command::Kind initialCommand);
    // No more captures or commands; what was captured is written before the
    // process goes, within a bound (past it, the process ends at once).
    void finish(int status);

private:
    AppState::CaptureFactory captureFactory();
    TrayController::Services trayServices();
    bool perform(
        const QString &message, const InstanceServer::Reply &reply, const InstanceServer::WhenCallerGone &whenGone);

    // Settings.
    std::optional<QTemporaryDir> m_scratchSettings;
    std::unique_ptr<QSettings> m_settings = openUserSettings(m_scratchSettings);

    // Recognition.
    std::unique_ptr<TextRecognizer> m_recognizer = openRecognizer();
    WorkerTextRecognizer *m_recognitionWorkers = dynamic_cast<WorkerTextRecognizer *>(m_recognizer.get());

    // Appearance: light or dark as the desktop's setting says, followed live.
    ColorSchemePalette m_schemePalette;
    PortalColorScheme m_desktopScheme {QDBusConnection::sessionBus()};

    // Platform.
    QtScreenSource m_qtScreens;
    OwnWindowHider m_ownWindows;
    OverlayWindowFactory m_overlays;
    PlatformServices m_platform = loadPlatform(&m_ownWindows);

    // Editors.
    QtMainThreadScheduler m_mainQueue;
    EditorWindowWidgetFactory m_editorWindows {m_mainQueue, *m_settings, *m_platform.activation, m_recognizer.get()};
    EditorWindowManager m_editors {m_editorWindows, m_mainQueue};

    // State: the snaps, the shortcuts and the capture flows.
    AppState m_state {SnapStore::Dependencies {m_settings.get(), SnapStore::defaultSnapsFolder()}, captureFactory()};

    // Hot keys and the update check; neither does anything before it is asked.
    HotkeyManager m_hotkeys {m_platform.hotkeys.get()};
    UpdaterController m_updater {UpdaterController::Settings {
        QUrl(QStringLiteral(VELKIN_UPDATE_FEED_URL)), QCoreApplication::applicationVersion()}};

    // The tray and the windows it leads to.
    FreedesktopFileManager m_fileManager;
    TrayController m_tray {trayServices()};

    // Commands.
    InstanceServer m_server {
        [this](const QString &message, const InstanceServer::Reply &reply,
            const InstanceServer::WhenCallerGone &whenGone) { return perform(message, reply, whenGone); }};
    QuitSignals m_quitSignals;
};

// What the members above do not connect by being made.
InstanceWiring::InstanceWiring()
{
    QObject::connect(&m_desktopScheme, &PortalColorScheme::schemeChanged, &m_desktopScheme,
        [palette = &m_schemePalette](ColorScheme scheme) { palette->apply(scheme); });
    m_state.setDesktopSettings({m_platform.captureAllowedInDesktopSettings, m_platform.shortcutsInDesktopSettings});
    m_editors.setStore(m_state.store());
    wireRecognition(m_recognizer.get(), m_state.store(), &m_editors);
    // A command-line call recognises with the warm worker rather than
    // loading a model of its own; with no worker it is refused and does.
    if (m_recognitionWorkers) {
        m_server.setPayloadHandler(
            [recognizer = m_recognitionWorkers](const QString &message, const QByteArray &payload,
                const InstanceServer::Reply &reply, const InstanceServer::WhenCallerGone &) {
                return serveRecognitionRequest(recognizer, message, payload, reply);
            });
    }
    if (m_platform.hotkeys) {
        // A desktop may turn out to offer no global hot keys only after the
        // start; the panel then tells where to bind them.
        m_platform.hotkeys->setUnavailableCallback([state = QPointer<AppState>(&m_state)] {
            if (!state)
                return;
            AppState::DesktopSettings desktop = state->desktopSettings();
            desktop.bindShortcuts = true;
            state->setDesktopSettings(desktop);
        });
    }
    // A logout (SIGTERM), Ctrl-C or a closed terminal quit like "quit" does.
    QObject::connect(&m_quitSignals, &QuitSignals::received, qApp, [] { QCoreApplication::quit(); });
}

// Captures show on the platform's screens (Qt's where it names none) and
// hand their snaps to the store and the editors.
AppState::CaptureFactory InstanceWiring::captureFactory()
{
    CaptureManager::Dependencies capture {m_platform.screens ? m_platform.screens.get() : &m_qtScreens,
        m_platform.capture.get(), m_platform.windows.get(), &m_overlays, &m_editors};
    return [capture](SnapStore *store) mutable {
        capture.store = store;
        return std::make_unique<CaptureManager>(capture);
    };
}

TrayController::Services InstanceWiring::trayServices()
{
    TrayController::Services services;
    services.state = &m_state;
    services.hotkeys = &m_hotkeys;
    services.updater = &m_updater;
    services.openEditor = [editors = &m_editors](const Snap &snap) { editors->open(snap); };
    services.placement = m_platform.placement.get();
    services.taskbar = m_platform.taskbar.get();
    services.clipboard = m_platform.clipboard.get();
    services.permissionSettingsCommand = m_platform.captureSettingsCommand;
    services.settings = m_settings.get();
    services.fileManager = &m_fileManager;
    services.activation = m_platform.activation.get();
    return services;
}

bool InstanceWiring::perform(
    const QString &message, const InstanceServer::Reply &reply, const InstanceServer::WhenCallerGone &whenGone)
{
    const auto command = commandForInstanceMessage(message);
    return command && m_tray.perform(*command, reply, whenGone);
}

bool InstanceWiring::listen()
{
    const QString socketPath = instanceSocketPath();
    if (m_server.listen(socketPath))
        return true;
    // Unreachable, it would be an instance nobody can ask for anything.
    logLine(QStringLiteral("VelkinSnap: cannot listen for commands at ") + socketPath + QStringLiteral(": ")
        + m_server.errorString());
    return false;
}

void InstanceWiring::startSoon(Command::Kind initialCommand)
{
    QTimer::singleShot(0, &m_tray, [tray = &m_tray, initialCommand] {
        tray->start();
        if (initialCommand != Command::Kind::launch && initialCommand != Command::Kind::instance)
            tray->perform(initialCommand);
    });
}

void InstanceWiring::finish(int status)
{
    m_server.close();
    if (m_recognitionWorkers)
        m_recognitionWorkers->cancelAll();
    const QDeadlineTimer grace(quitGraceMs);
    SnapStore *store = m_state.store();
    if (store->finishWriting(int(grace.remainingTime())) && waitForBackgroundTasks(int(grace.remainingTime())))
        return;
    logLine(QStringLiteral("VelkinSnap: quit before every original was written"));
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

int runInstance(int argc, char **argv, Command::Kind initialCommand)
{
    // Callers, snaps and files in flight all take descriptors: the whole of
    // what the system grants, not the customary 1024.
    raiseOpenFileLimit();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    SyslogSink syslogSink;
    StderrSink stderrSink;
    ScopedLogSink toSyslog(&syslogSink);
    ScopedLogSink toStderr(&stderrSink);

    InstanceWiring instance;
    if (!instance.listen())
        return 1;
    instance.startSoon(initialCommand);
    const int status = QApplication::exec();
    instance.finish(status);
    return status;
}

} // namespace velkin
