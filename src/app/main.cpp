// The one composition root: picks every platform implementation and wires the
// application together.

#include "app/app_delegate.h"
#include "app/autostart_entry.h"
#include "app/command_line.h"
#include "app/graphical_session.h"
#include "app/instance_channel.h"
#include "app/scripted_capture.h"
#include "app/search_command.h"
#include "app/widgets/color_scheme_palette.h"
#include "capture/capture_manager.h"
#include "capture/widgets/overlay_window.h"
#include "capture/widgets/own_window_hider.h"
#include "editor/beautify_command.h"
#include "editor/editor_window_manager.h"
#include "editor/main_thread_scheduler.h"
#include "editor/redact_command.h"
#include "editor/widgets/editor_window.h"
#include "platform/freedesktop_file_manager.h"
#include "platform/platform_services.h"
#include "platform/portal/portal_color_scheme.h"
#include "platform/portal/portal_platform_services.h"
#include "platform/screen_source.h"
#include "recognition/ocr_command.h"
#include "recognition/recognition_queue.h"
#include "recognition/text_recognizer.h"
#include "recognition/worker_text_recognizer.h"
#include "shortcuts/hotkey_manager.h"
#include "support/background_tasks.h"
#include "support/instance_lock.h"
#include "support/log.h"
#include "support/open_file_limit.h"
#include "support/path_kind.h"
#include "support/quit_signals.h"
#include "support/runtime_dir.h"
#include "support/syslog_sink.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace velkin;

namespace {

// Every message is one line, so that scripts can pass it on as it is.

// A command that could not be carried out.
void printFailure(const QString &message)
{
    std::fprintf(stderr, "velkin-snap: %s\n", message.toLocal8Bit().constData());
}

// A command line that cannot be used.
void printError(const QString &message)
{
    printFailure(message + QStringLiteral(" (see 'velkin-snap --help')"));
}

// `checkServer` false: only what the environment says (no connection made).
std::optional<QString> displayProblem(bool checkServer)
{
    return graphicalSessionProblem(QProcessEnvironment::systemEnvironment(),
        [checkServer](const QString &display) { return !checkServer || displayServerAccepts(display); });
}

// How long quitting may wait for originals still being written.
constexpr int quitGraceMs = 10000;
// How long a command-line call waits for an instance that is starting.
constexpr int startupWaitMs = 15000;

// Whether a process runs (a zombie does not).
bool processRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end >= 0 && end + 2 < line.size() && line.at(end + 2) != 'Z';
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Sends `message` to the instance, waiting while one may still be starting.
std::optional<QString> handOver(const QString &socketPath, const QString &message,
    const std::function<bool()> &mayStillAnswer, int answerTimeoutMs = 3000)
{
    const QDeadlineTimer deadline(startupWaitMs);
    for (;;) {
        if (auto answer = sendToRunningInstance(socketPath, message, 3000, answerTimeoutMs))
            return answer;
        if (deadline.hasExpired() || !mayStillAnswer())
            return std::nullopt;
        QThread::msleep(100);
    }
}

// Asks the running instance to act, starting one first when none runs. A
// capture waits for its outcome, however long the person takes to select.
int forwardToInstance(int argc, char **argv, const Command &command)
{
    QCoreApplication app(argc, argv);
    const Command::Kind kind = command.kind;
    if (kind == Command::Kind::capture) {
        if (const auto problem = displayProblem(false)) {
            printFailure(*problem);
            return 1;
        }
    }
    const QString socketPath = instanceSocketPath();
    if (socketPath.isEmpty()) {
        printFailure(privateRuntimeDirProblem());
        return 1;
    }
    const QString message = *instanceMessage(command);
    const int answerTimeoutMs = kind == Command::Kind::capture ? -1 : 3000;

    auto answer = sendToRunningInstance(socketPath, message, 3000, answerTimeoutMs);
    if (!answer && kind == Command::Kind::quit && !InstanceLock::isHeld(instanceLockPath()))
        return 0; // nothing runs: nothing to quit
    if (!answer && kind != Command::Kind::quit) {
        if (const auto problem = displayProblem(true)) {
            printFailure(*problem);
            return 1;
        }
    }
    if (!answer) {
        // Several calls may start one each at once: the instance lock lets
        // one win, and every call hands its command to that one.
        QProcess instance;
        instance.setProgram(QCoreApplication::applicationFilePath());
        instance.setArguments({QStringLiteral("--instance")});
        instance.setStandardOutputFile(QProcess::nullDevice());
        instance.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (kind != Command::Kind::quit && !instance.startDetached(&pid)) {
            printFailure(QStringLiteral("cannot start Velkin Snap"));
            return 1;
        }
        const QString lockPath = instanceLockPath();
        bool starting = true;
        answer = handOver(
            socketPath, message,
            [&] {
                starting = processRuns(pid) || InstanceLock::isHeld(lockPath);
                return starting;
            },
            answerTimeoutMs);
        if (!answer && !starting) {
            if (kind == Command::Kind::quit)
                return 0;
            printFailure(QStringLiteral("Velkin Snap did not start (the system log says why)"));
            return 1;
        }
    }
    if (!answer) {
        printFailure(QStringLiteral("Velkin Snap did not answer"));
        return 1;
    }
    if (answer->isEmpty()) {
        printFailure(QStringLiteral("Velkin Snap quit before answering"));
        return 1;
    }
    if (kind != Command::Kind::capture)
        return *answer == QLatin1String("ok") ? 0 : 1;
    QString error;
    const int status = ScriptedCapture::exitStatusForAnswer(*answer, &error);
    if (!error.isEmpty())
        printFailure(error);
    // One line whatever the name holds, so that a script reads it back.
    if (status == 0 && !command.capture.outputPath.isEmpty())
        std::printf("%s\n", printablePath(command.capture.outputPath).constData());
    return status;
}

// `search [--json] WORDS...`: reads the index as it is; no display needed.
int runSearch(int argc, char **argv, const QStringList &arguments)
{
    QCoreApplication app(argc, argv);
    QFile out, err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    return runSearchCommand(arguments, SnapStore::defaultSnapsFolder(), &out, &err);
}

// `autostart on|off|status`.
int runAutostart(int argc, char **argv, const QString &action)
{
    QCoreApplication app(argc, argv);
    QFile templateFile(QStringLiteral(":/desktop/velkin-snap.desktop.in"));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        printFailure(QStringLiteral("this build has no desktop entry"));
        return 1;
    }
    const AutostartEntry entry(AutostartEntry::defaultFolder(), QString::fromUtf8(templateFile.readAll()),
        QCoreApplication::applicationFilePath());
    QString error;
    if (action == QLatin1String("on"))
        error = entry.turnOn();
    else if (action == QLatin1String("off"))
        error = entry.turnOff();
    if (!error.isEmpty()) {
        printFailure(error);
        return 1;
    }
    if (entry.isOn())
        std::printf("autostart is on: %s\n", entry.filePath().toLocal8Bit().constData());
    else
        std::printf("autostart is off\n");
    return 0;
}

// What a desktop shows for each capture shortcut it binds for us.
QHash<quint32, PortalHotkeyBackend::ActionName> portalHotkeyNames()
{
    return {
        {captureModeNumber(CaptureMode::area), {QStringLiteral("capture-area"), QStringLiteral("Capture an area")}},
        {captureModeNumber(CaptureMode::window),
            {QStringLiteral("capture-window"), QStringLiteral("Capture a window")}},
        {captureModeNumber(CaptureMode::screen),
            {QStringLiteral("capture-screen"), QStringLiteral("Capture the full screen")}},
    };
}

// Where QSettings keeps the user's settings.
QString userSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
        + QStringLiteral(".conf");
}

// The user's settings, unless something other than a regular file is in
// their place: reading a FIFO would wait for a writer for ever, a device
// could go on without end. Then the defaults apply for this run, changes are
// kept in a scratch file (`scratch`) and the log says why.
std::unique_ptr<QSettings> openSettings(std::optional<QTemporaryDir> &scratch)
{
    const QString path = userSettingsPath();
    const PathKind kind = pathKind(path);
    if (kind == PathKind::nothing || kind == PathKind::regularFile || kind == PathKind::folder)
        return std::make_unique<QSettings>();
    logLine(QStringLiteral("VelkinSnap: cannot read settings from ") + path + QStringLiteral(": it is ")
        + describePathKind(kind) + QStringLiteral(", not a regular file; defaults apply"));
    scratch.emplace();
    return std::make_unique<QSettings>(scratch->filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
}

// Unreadable settings leave the defaults in force; the log says why.
void logUnreadableSettings(QSettings &settings)
{
    (void)settings.contains(QStringLiteral("keepOriginals")); // reads the file
    if (settings.status() == QSettings::NoError)
        return;
    const QString reason = settings.status() == QSettings::AccessError ? QStringLiteral("it cannot be read")
                                                                       : QStringLiteral("it is not a settings file");
    logLine(QStringLiteral("VelkinSnap: cannot read settings from ") + settings.fileName() + QStringLiteral(": ")
        + reason + QStringLiteral("; defaults apply"));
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
        printFailure(QStringLiteral("the text recognition worker is missing: ") + worker.program);
        return 1;
    }
    const WorkerTextRecognizer recognizer(worker);
    recognizer.expectImage();
    QFile out, err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    return runOcrCommand(files, recognizer, &out, &err);
}

// `redact INPUT -o OUTPUT.png ...`: sensitive text pixelated, without a display.
int runRedact(int argc, char **argv, const QStringList &arguments)
{
    QCoreApplication app(argc, argv);
    WorkerTextRecognizer::Settings worker = recognitionWorker();
    worker.limits.niceness = getpriority(PRIO_PROCESS, 0);
    const WorkerTextRecognizer recognizer(worker);
    QFile out, err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
    return runRedactCommand(arguments, recognizer, &out, &err);
}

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

    const QString socketPath = instanceSocketPath();

    std::optional<QTemporaryDir> scratchSettings;
    const std::unique_ptr<QSettings> userSettings = openSettings(scratchSettings);
    QSettings &settings = *userSettings;
    logUnreadableSettings(settings);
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
    // Light or dark as the desktop's appearance setting says, followed live.
    ColorSchemePalette schemePalette;
    PortalColorScheme desktopScheme(QDBusConnection::sessionBus());
    QObject::connect(&desktopScheme, &PortalColorScheme::schemeChanged, &app,
        [&schemePalette](ColorScheme scheme) { schemePalette.apply(scheme); });

    QtScreenSource qtScreens;
    OwnWindowHider ownWindows;
    OverlayWindowFactory overlays;
    // A Wayland session is captured through its desktop portal; X11 (also an
    // X client inside a Wayland session) through the X server. Sway names each
    // window's process, which is local there; X11 windows are known by id.
    PlatformServices platform = isWaylandSession()
        ? openPortalPlatformServices(&ownWindows, QCoreApplication::applicationPid(), portalHotkeyNames())
        : openPlatformServices(&ownWindows);
    logLine(QStringLiteral("VelkinSnap: platform bundle: ") + platform.name);
    ScreenSource *screens = platform.screens ? platform.screens.get() : &qtScreens;
    QtMainThreadScheduler mainQueue;
    EditorWindowWidgetFactory editorWindows(mainQueue, settings, *platform.activation, recognizer.get());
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
    // A snap that left the recent list is still recognised while its editor shows it.
    recognition.setShownImage([&editors](const QUuid &snapId) { return editors.shownImage(snapId); });
    QObject::connect(store, &SnapStore::recognizedTextApplied, store,
        [&editors](const QString &text, const QUuid &snapId) { editors.updateRecognizedText(text, snapId); });

    delegate.setEditorOpener([&editors](const Snap &snap) { editors.open(snap); });
    UpdaterController::Settings updates;
    updates.feedUrl = QUrl(QStringLiteral(VELKIN_UPDATE_FEED_URL));
    updates.currentVersion = QCoreApplication::applicationVersion();
    delegate.setUpdaterSettings(updates);
    if (platform.hotkeys) {
        // A desktop may turn out to offer no global hot keys only after the
        // start; the panel then tells where to bind them.
        platform.hotkeys->setUnavailableCallback([state = QPointer<AppState>(delegate.appState())] {
            if (!state)
                return;
            AppState::DesktopSettings desktop = state->desktopSettings();
            desktop.bindShortcuts = true;
            state->setDesktopSettings(desktop);
        });
    }
    delegate.setHotkeyBackend(std::move(platform.hotkeys));
    delegate.setPermissionSettingsCommand(platform.captureSettingsCommand);
    delegate.setWindowPlacement(platform.placement.get());
    delegate.setTaskbarHint(platform.taskbar.get());
    delegate.setImageClipboard(platform.clipboard.get());
    FreedesktopFileManager fileManager;
    delegate.setHistoryServices(&settings, &fileManager, platform.activation.get());

    InstanceServer server([&delegate](const QString &message, const InstanceServer::Reply &reply,
                              const InstanceServer::WhenCallerGone &whenGone) {
        const auto command = commandForInstanceMessage(message);
        return command && delegate.perform(*command, reply, whenGone);
    });
    if (!server.listen(socketPath)) {
        // Unreachable, it would be an instance nobody can ask for anything.
        logLine(QStringLiteral("VelkinSnap: cannot listen for commands at ") + socketPath + QStringLiteral(": ")
            + server.errorString());
        return 1;
    }

    // A logout (SIGTERM), Ctrl-C or a closed terminal quit like "quit" does.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &app, [] { QCoreApplication::quit(); });

    QTimer::singleShot(0, &delegate, [&delegate, initialCommand] {
        delegate.start();
        if (initialCommand != Command::Kind::launch && initialCommand != Command::Kind::instance)
            delegate.perform(initialCommand);
    });
    const int status = QApplication::exec();

    // No more captures or commands; what was captured is written before the
    // process goes, within a bound.
    server.close();
    if (recognitionWorkers)
        recognitionWorkers->cancelAll();
    const QDeadlineTimer grace(quitGraceMs);
    if (!store->finishWriting(int(grace.remainingTime())) || !waitForBackgroundTasks(int(grace.remainingTime()))) {
        logLine(QStringLiteral("VelkinSnap: quit before every original was written"));
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

// Becomes the running instance, or hands the command to the one that is.
int startInstance(int argc, char **argv, Command::Kind kind)
{
    if (const auto problem = displayProblem(true)) {
        printFailure(*problem);
        return 1;
    }
    const QString socketPath = instanceSocketPath();
    if (socketPath.isEmpty()) {
        const QString problem = privateRuntimeDirProblem();
        SyslogSink().write(QStringLiteral("VelkinSnap: ") + problem);
        printFailure(problem);
        return 1;
    }
    const QString message
        = *instanceMessage(Command {kind == Command::Kind::instance ? Command::Kind::panel : kind, {}, {}, {}});
    if (kind != Command::Kind::instance) {
        QCoreApplication probe(argc, argv);
        if (sendToRunningInstance(socketPath, message))
            return 0;
    }

    const QString lockPath = instanceLockPath();
    const InstanceLock lock(lockPath);
    switch (lock.state()) {
    case InstanceLock::State::held:
        return runInstance(argc, argv, kind);
    case InstanceLock::State::heldElsewhere: {
        // Started by a command-line call that another instance beat: that
        // call talks to the winner itself.
        if (kind == Command::Kind::instance)
            return 0;
        QCoreApplication app(argc, argv);
        if (handOver(socketPath, message, [&lockPath] { return InstanceLock::isHeld(lockPath); }))
            return 0;
        printFailure(QStringLiteral("Velkin Snap did not answer"));
        return 1;
    }
    case InstanceLock::State::failed:
        SyslogSink().write(QStringLiteral("VelkinSnap: ") + lock.error());
        printFailure(lock.error());
        return 1;
    }
    return 1;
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
    case Command::Kind::redact:
        return runRedact(argc, argv, command.arguments);
    case Command::Kind::autostart:
        return runAutostart(argc, argv, command.arguments.value(0));
    case Command::Kind::search:
        return runSearch(argc, argv, command.arguments);
    case Command::Kind::launch:
    case Command::Kind::panel:
    case Command::Kind::instance:
        return startInstance(argc, argv, command.kind);
    case Command::Kind::capture:
        if (const QString &output = command.capture.outputPath; !output.isEmpty()) {
            const QFileInfo folder(QFileInfo(output).absolutePath());
            if (!folder.isDir()) {
                printError(QStringLiteral("--output: there is no folder %1").arg(folder.filePath()));
                return 2;
            }
            // A FIFO, a device or a link to a folder is never replaced.
            if (const QString problem = replaceableFileProblem(output); !problem.isEmpty()) {
                printFailure(QStringLiteral("--output: cannot write %1: %2").arg(output, problem));
                return 2;
            }
        }
        return forwardToInstance(argc, argv, command);
    case Command::Kind::quit:
    case Command::Kind::history:
        return forwardToInstance(argc, argv, command);
    }
    return 2;
}
