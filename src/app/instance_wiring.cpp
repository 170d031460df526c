// The one composition root: it only wires, in phases, each phase built on the
// ones before it (members are declared in that order and go in reverse).
#include "app/instance_wiring.h"

#include "app/app_delegate.h"
#include "app/instance_channel.h"
#include "app/platform_loader.h"
#include "app/recognition_wiring.h"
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
    InstanceWiring()
    {
        wireAppearance();
        wireDelegate();
        wireHotkeys();
        wireServices();
    }

    // False, with the reason logged, when no command can reach the instance.
    bool listen();
    // The launch wiring and the first command, once the event loop runs.
    void startSoon(Command::Kind initialCommand);
    // No more captures or commands; what was captured is written before the
    // process goes, within a bound (past it, the process ends at once).
    void finish(int status);

private:
    void wireAppearance();
    void wireDelegate();
    void wireHotkeys();
    void wireServices();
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

    // The state, the flows and the windows that show them.
    FreedesktopFileManager m_fileManager;
    std::unique_ptr<AppDelegate> m_delegate;

    // Commands.
    InstanceServer m_server {
        [this](const QString &message, const InstanceServer::Reply &reply,
            const InstanceServer::WhenCallerGone &whenGone) { return perform(message, reply, whenGone); }};
    QuitSignals m_quitSignals;
};

void InstanceWiring::wireAppearance()
{
    QObject::connect(&m_desktopScheme, &PortalColorScheme::schemeChanged, qApp,
        [palette = &m_schemePalette](ColorScheme scheme) { palette->apply(scheme); });
}

void InstanceWiring::wireDelegate()
{
    CaptureManager::Dependencies capture {m_platform.screens ? m_platform.screens.get() : &m_qtScreens,
        m_platform.capture.get(), m_platform.windows.get(), &m_overlays, &m_editors};
    m_delegate
        = std::make_unique<AppDelegate>(SnapStore::Dependencies {m_settings.get(), SnapStore::defaultSnapsFolder()},
            [capture](SnapStore *store) mutable {
                capture.store = store;
                return std::make_unique<CaptureManager>(capture);
            });
    AppState *state = m_delegate->appState();
    state->setDesktopSettings({m_platform.captureAllowedInDesktopSettings, m_platform.shortcutsInDesktopSettings});
    m_editors.setStore(state->store());
    wireRecognition(m_recognizer.get(), state->store(), &m_editors);
    m_delegate->setEditorOpener([editors = &m_editors](const Snap &snap) { editors->open(snap); });
}

void InstanceWiring::wireHotkeys()
{
    if (m_platform.hotkeys) {
        // A desktop may turn out to offer no global hot keys only after the
        // start; the panel then tells where to bind them.
        m_platform.hotkeys->setUnavailableCallback([state = QPointer<AppState>(m_delegate->appState())] {
            if (!state)
                return;
            AppState::DesktopSettings desktop = state->desktopSettings();
            desktop.bindShortcuts = true;
            state->setDesktopSettings(desktop);
        });
    }
    m_delegate->setHotkeyBackend(std::move(m_platform.hotkeys));
}

void InstanceWiring::wireServices()
{
    UpdaterController::Settings updates;
    updates.feedUrl = QUrl(QStringLiteral(VELKIN_UPDATE_FEED_URL));
    updates.currentVersion = QCoreApplication::applicationVersion();
    m_delegate->setUpdaterSettings(updates);
    m_delegate->setPermissionSettingsCommand(m_platform.captureSettingsCommand);
    m_delegate->setWindowPlacement(m_platform.placement.get());
    m_delegate->setTaskbarHint(m_platform.taskbar.get());
    m_delegate->setImageClipboard(m_platform.clipboard.get());
    m_delegate->setHistoryServices(m_settings.get(), &m_fileManager, m_platform.activation.get());
    // A logout (SIGTERM), Ctrl-C or a closed terminal quit like "quit" does.
    QObject::connect(&m_quitSignals, &QuitSignals::received, qApp, [] { QCoreApplication::quit(); });
}

bool InstanceWiring::perform(
    const QString &message, const InstanceServer::Reply &reply, const InstanceServer::WhenCallerGone &whenGone)
{
    const auto command = commandForInstanceMessage(message);
    return command && m_delegate->perform(*command, reply, whenGone);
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
    AppDelegate *delegate = m_delegate.get();
    QTimer::singleShot(0, delegate, [delegate, initialCommand] {
        delegate->start();
        if (initialCommand != Command::Kind::launch && initialCommand != Command::Kind::instance)
            delegate->perform(initialCommand);
    });
}

void InstanceWiring::finish(int status)
{
    m_server.close();
    if (m_recognitionWorkers)
        m_recognitionWorkers->cancelAll();
    const QDeadlineTimer grace(quitGraceMs);
    SnapStore *store = m_delegate->appState()->store();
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
