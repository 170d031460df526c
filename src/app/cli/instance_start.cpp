#include "app/cli/instance_start.h"

#include "app/cli/cli_output.h"
#include "app/cli/instance_client.h"
#include "app/instance_channel.h"
#include "app/instance_wiring.h"
#include "support/instance_lock.h"
#include "support/runtime_dir.h"
#include "support/syslog_sink.h"

#include <QCoreApplication>

namespace velkin {

namespace {

// Says why nothing starts on standard error and in the system log (an
// instance started by a call prints where nobody reads).
int failToStart(const QString &problem)
{
    SyslogSink().write(QStringLiteral("VelkinSnap: ") + problem);
    printFailure(problem);
    return 1;
}

// Another process holds the instance lock: it gets the message once it listens.
int handToWinner(int argc, char **argv, const QString &socketPath, const QString &message)
{
    QCoreApplication app(argc, argv);
    const QString lockPath = instanceLockPath();
    if (handOver(socketPath, message, [&lockPath] { return InstanceLock::isHeld(lockPath); }))
        return 0;
    printFailure(QStringLiteral("Velkin Snap did not answer"));
    return 1;
}

} // namespace

int startOrOpenInstance(int argc, char **argv, Command::Kind kind)
{
    if (const auto problem = displayProblem(true)) {
        printFailure(*problem);
        return 1;
    }
    const QString socketPath = instanceSocketPath();
    if (socketPath.isEmpty())
        return failToStart(privateRuntimeDirProblem());
    const QString message
        = *instanceMessage(Command {kind == Command::Kind::instance ? Command::Kind::panel : kind, {}, {}, {}});
    if (kind != Command::Kind::instance) {
        QCoreApplication probe(argc, argv);
        if (sendToRunningInstance(socketPath, message))
            return 0;
    }

    const InstanceLock lock(instanceLockPath());
    switch (lock.state()) {
    case InstanceLock::State::held:
        return runInstance(argc, argv, kind);
    case InstanceLock::State::heldElsewhere:
        // Started by a command-line call that another instance beat: that
        // call talks to the winner itself.
        return kind == Command::Kind::instance ? 0 : handToWinner(argc, argv, socketPath, message);
    case InstanceLock::State::failed:
        return failToStart(lock.error());
    }
    return 1;
}

} // namespace velkin
