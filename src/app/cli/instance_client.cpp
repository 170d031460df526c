#include "app/cli/instance_client.h"

#include "app/cli/cli_output.h"
#include "app/cli/process_state.h"
#include "app/graphical_session.h"
#include "app/instance_channel.h"
#include "app/scripted_capture.h"
#include "platform/platform_services.h"
#include "support/instance_lock.h"
#include "support/path_kind.h"
#include "support/runtime_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <variant>

namespace velkin {

namespace {

// Exit status 2 with the reason printed when --output names nothing a
// capture may write; nothing when it may.
std::optional<int> outputPathProblem(const QString &output)
{
    if (output.isEmpty())
        return std::nullopt;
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
    return std::nullopt;
}

// Starts an instance in the background, its output discarded.
bool startInstanceProcess(qint64 *pid)
{
    QProcess instance;
    instance.setProgram(QCoreApplication::applicationFilePath());
    instance.setArguments({QStringLiteral("--instance")});
    instance.setStandardOutputFile(QProcess::nullDevice());
    instance.setStandardErrorFile(QProcess::nullDevice());
    return instance.startDetached(pid);
}

// The exit status of an answered command; a capture prints the file it wrote.
int exitStatusFor(const QString &answer, const Command &command)
{
    if (answer.isEmpty()) {
        printFailure(QStringLiteral("Velkin Snap quit before answering"));
        return 1;
    }
    if (command.kind != Command::Kind::capture)
        return answer == QLatin1String("ok") ? 0 : 1;
    QString error;
    const int status = ScriptedCapture::exitStatusForAnswer(answer, &error);
    if (!error.isEmpty())
        printFailure(error);
    // One line whatever the name holds, so that a script reads it back.
    if (status == 0 && !command.capture.outputPath.isEmpty())
        std::printf("%s\n", printablePath(command.capture.outputPath).constData());
    return status;
}

// When no instance answered: starts one (after checking the display) and
// asks it. Several calls may start one each at once: the instance lock lets
// one win, and every call hands its command to that one. A "quit" starts
// nothing; it waits for an instance that is starting. Returns the exit
// status when that fails, else the answer.
std::variant<int, QString> askNewInstance(const QString &socketPath, const QString &message, Command::Kind kind)
{
    const QString lockPath = instanceLockPath();
    if (kind == Command::Kind::quit && !InstanceLock::isHeld(lockPath))
        return 0; // nothing runs: nothing to quit
    if (kind != Command::Kind::quit) {
        if (const auto problem = displayProblem(true)) {
            printFailure(*problem);
            return 1;
        }
    }
    qint64 pid = 0;
    if (kind != Command::Kind::quit && !startInstanceProcess(&pid)) {
        printFailure(QStringLiteral("cannot start Velkin Snap"));
        return 1;
    }
    bool starting = true;
    const auto mayStillAnswer = [&] {
        starting = processRuns(pid) || InstanceLock::isHeld(lockPath);
        return starting;
    };
    if (auto answer = handOver(socketPath, message, mayStillAnswer, kind == Command::Kind::capture ? -1 : 3000))
        return *answer;
    if (starting) {
        printFailure(QStringLiteral("Velkin Snap did not answer"));
        return 1;
    }
    if (kind == Command::Kind::quit)
        return 0;
    printFailure(QStringLiteral("Velkin Snap did not start (the system log says why)"));
    return 1;
}

} // namespace

std::optional<QString> displayProblem(bool checkServer)
{
    return graphicalSessionProblem(QProcessEnvironment::systemEnvironment(),
        [checkServer](const QString &display) { return !checkServer || displayServerAccepts(display); });
}

std::optional<QString> handOver(
    const QString &socketPath, const QString &message, const std::function<bool()> &mayStillAnswer, int answerTimeoutMs)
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

int askInstance(int argc, char **argv, const Command &command)
{
    if (const auto status = outputPathProblem(command.capture.outputPath))
        return *status;
    QCoreApplication app(argc, argv);
    if (command.kind == Command::Kind::capture) {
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
    if (auto answer
        = sendToRunningInstance(socketPath, message, 3000, command.kind == Command::Kind::capture ? -1 : 3000))
        return exitStatusFor(*answer, command);
    const auto outcome = askNewInstance(socketPath, message, command.kind);
    if (const int *status = std::get_if<int>(&outcome))
        return *status;
    return exitStatusFor(std::get<QString>(outcome), command);
}

} // namespace velkin
