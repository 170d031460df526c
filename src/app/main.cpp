// The one composition root: picks every platform implementation and wires the
// application together.

#include "app/app_delegate.h"
#include "app/command_line.h"
#include "app/instance_channel.h"
#include "capture/capture_manager.h"
#include "capture/widgets/overlay_window.h"
#include "capture/widgets/own_window_hider.h"
#include "editor/beautify_command.h"
#include "editor/editor_window_manager.h"
#include "editor/main_thread_scheduler.h"
#include "editor/widgets/editor_window.h"
#include "platform/platform_services.h"
#include "platform/portal/portal_platform_services.h"
#include "platform/screen_source.h"
#include "recognition/ocr_command.h"
#include "recognition/recognition_queue.h"
#include "recognition/text_recognizer.h"
#include "recognition/worker_text_recognizer.h"
#include "shortcuts/hotkey_manager.h"
#include "support/background_tasks.h"
#include "support/log.h"
#include "support/runtime_dir.h"
#include "support/syslog_sink.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace velkin;

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "velkin-snap: %s\nTry 'velkin-snap --help'.\n", message.toLocal8Bit().constData());
}

// Asks the running instance to act, starting one first when none runs.
int forwardToInstance(int argc, char **argv, Command::Kind kind)
{
    QCoreApplication app(argc, argv);
    const QString socketPath = instanceSocketPath();
    const QString message = *instanceMessage(kind);

    auto answer = sendToRunningInstance(socketPath, message);
    if (!answer && kind != Command::Kind::quit) {
        QProcess instance;
        instance.setProgram(QCoreApplication::applicationFilePath());
        instance.setStandardOutputFile(QProcess::nullDevice());
        instance.setStandardErrorFile(QProcess::nullDevice());
        if (!instance.startDetached()) {
            printError(QStringLiteral("cannot start Velkin Snap"));
            return 1;
        }
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QThread::msleep(100);
            answer = sendToRunningInstance(socketPath, message);
            if (answer)
                break;
        }
    }
    if (!answer) {
        if (kind == Command::Kind::quit)
            return 0; // nothing runs: nothing to quit
        printError(QStringLiteral("Velkin Snap did not answer"));
        return 1;
    }
    return *answer == QLatin1String("ok") ? 0 : 1;
}

// What a desktop shows for each capture shortcut it binds for us.
QHash<quint32, PortalHotkeyBackend::ActionName> portalHotkeyNames()
{
    using Action = HotkeyManager::Action;
    return {
        {HotkeyManager::rawValue(Action::area), {QStringLiteral("capture-area"), QStringLiteral("Capture an area")}},
        {HotkeyManager::rawValue(Action::window),
            {QStringLiteral("capture-window"), QStringLiteral("Capture a window")}},
        {HotkeyManager::rawValue(Action::fullScreen),
            {QStringLiteral("capture-screen"), QStringLiteral("Capture the full screen")}},
    };
}

WorkerTextRecognizer::Settings recognitionWorker()
{
    return WorkerTextRecognizer::Settings {WorkerTextRecognizer::installedWorkerPath(), {}};
}

// `ocr IMAGE...`: recognition exactly as the app runs it, without a display.
int runOcr(int argc, char **argv, const QStringList &files)
{
    QCoreApplication app(argc, argv);
    WorkerTextRecognizer::Settings worker = recognitionWorker();
    // Someone waits for this output: the worker gets the command's own
    // priority instead of the lowest, which keeps the app's UI ahead of it.
    worker.limits.niceness = getpriority(PRIO_PROCESS, 0);
    if (!QFileInfo(worker.program).isExecutable()) {
        printError(QStringLiteral("the text recognition worker is missing: ") + worker.program);
        return 1;
    }
    const WorkerTextRecognizer recognizer(worker);
    QFile out, err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    return runOcrCommand(files, recognizer, &out, &err);
}

int runInstance(int argc, char **argv, Command::Kind initialCommand)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    SyslogSink syslogSink;
    StderrSink stderrSink;
    ScopedLogSink toSyslog(&syslogSink);
    ScopedLogSink toStderr(&stderrSink);

    const QString socketPath = instanceSocketPath();
    if (initialCommand == Command::Kind::launch || initialCommand == Command::Kind::panel) {
        // Lost a race with another start: hand over to the one that won.
        if (sendToRunningInstance(socketPath, *instanceMessage(initialCommand)))
            return 0;
    }

    QSettings settings;
    std::unique_ptr<TextRecognizer> recognizer;
    WorkerTextRecognizer *recognitionWorkers = nullptr;
    if (QFileInfo(recognitionWorker().program).isExecutable()) {
        auto workers = std::make_unique<WorkerTextRecognizer>(recognitionWorker());
        recognitionWorkers = workers.get();
        recognizer = std::move(workers);
    } else {
        logLine(QStringLiteral("VelkinSnap: text recognition unavailable: missing ") + recognitionWorker().program);
        recognizer = std::make_unique<NoTextRecognizer>();
    }
    QtScreenSource qtScreens;
    OwnWindowHider ownWindows;
    OverlayWindowFactory overlays;
    // A Wayland session is captured through its desktop portal; X11 (also an
    // X client inside a Wayland session) through the X server.
    PlatformServices platform = isWaylandSession()
        ? openPortalPlatformServices(&ownWindows, QCoreApplication::applicationPid(), portalHotkeyNames())
        : openPlatformServices(&ownWindows, QCoreApplication::applicationPid());
    logLine(QStringLiteral("VelkinSnap: platform bundle: ") + platform.name);
    ScreenSource *screens = platform.screens ? platform.screens.get() : &qtScreens;
    QtMainThreadScheduler mainQueue;
    EditorWindowWidgetFactory editorWindows(mainQueue, settings, *platform.activation);
    EditorWindowManager editors(editorWindows, mainQueue);

    SnapStore::Dependencies storeDependencies {&settings, SnapStore::defaultSnapsFolder()};
    CaptureManager::Dependencies captureDependencies {
        screens, platform.capture.get(), platform.windows.get(), &overlays, &editors};
    AppDelegate delegate(storeDependencies, [captureDependencies](SnapStore *store) mutable {
        captureDependencies.store = store;
        return std::make_unique<CaptureManager>(captureDependencies);
    });
    delegate.appState()->setDesktopSettings(
        {platform.captureAllowedInDesktopSettings, platform.shortcutsInDesktopSettings});
    SnapStore *store = delegate.appState()->store();
    editors.setStore(store);
    RecognitionQueue recognition(recognizer.get(), store);
    QObject::connect(store, &SnapStore::recognizedTextApplied, store,
        [&editors](const QString &text, const QUuid &snapId) { editors.updateRecognizedText(text, snapId); });

    delegate.setEditorOpener([&editors](const Snap &snap) { editors.open(snap); });
    UpdaterController::Settings updates;
    updates.feedUrl = QUrl(QStringLiteral(VELKIN_UPDATE_FEED_URL));
    updates.currentVersion = QCoreApplication::applicationVersion();
    delegate.setUpdaterSettings(updates);
    delegate.setHotkeyBackend(std::move(platform.hotkeys));

    InstanceServer server([&delegate](const QString &message) {
        const auto command = commandForInstanceMessage(message);
        return command && delegate.perform(*command);
    });
    if (!server.listen(socketPath))
        logLine(QStringLiteral("VelkinSnap: cannot listen for commands at ") + socketPath);

    QTimer::singleShot(0, &delegate, [&delegate, initialCommand] {
        delegate.start();
        if (initialCommand != Command::Kind::launch)
            delegate.perform(initialCommand);
    });
    const int status = QApplication::exec();
    if (recognitionWorkers)
        recognitionWorkers->cancelAll();
    waitForBackgroundTasks();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Snaps are megabytes each and come and go all day: allocations of that
    // size get pages of their own that go back to the system when freed,
    // instead of a heap that only ever grows (glibc raises its threshold
    // past them otherwise).
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    ensureRuntimeDirEnvironment();

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Command command = parseCommandLine(arguments);

    QCoreApplication::setOrganizationName(QStringLiteral("VelkinSnap"));
    QCoreApplication::setApplicationName(QStringLiteral("VelkinSnap"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELKIN_VERSION));

    switch (command.kind) {
    case Command::Kind::invalid:
        printError(command.error);
        return 2;
    case Command::Kind::help:
        std::fputs(usageText().toLocal8Bit().constData(), stdout);
        return 0;
    case Command::Kind::version: {
        const QString version = QStringLiteral(VELKIN_VERSION);
        std::printf("Velkin Snap %s\n", version.isEmpty() ? "0.0.0" : version.toLocal8Bit().constData());
        return 0;
    }
    case Command::Kind::beautify:
        return runBeautifyCommand(command.arguments);
    case Command::Kind::ocr:
        return runOcr(argc, argv, command.arguments);
    case Command::Kind::launch:
    case Command::Kind::panel: {
        {
            QCoreApplication probe(argc, argv);
            if (sendToRunningInstance(instanceSocketPath(), *instanceMessage(command.kind)))
                return 0;
        }
        return runInstance(argc, argv, command.kind);
    }
    case Command::Kind::captureScreen:
    case Command::Kind::captureArea:
    case Command::Kind::captureWindow:
    case Command::Kind::quit:
        return forwardToInstance(argc, argv, command.kind);
    }
    return 2;
}
