// Decides what kind of run this is and hands over: a verb that runs here, a
// command for the running instance, or the instance itself.

#include "app/cli/cli_output.h"
#include "app/cli/instance_client.h"
#include "app/cli/instance_start.h"
#include "app/cli/verbs.h"
#include "app/command_line.h"
#include "app/memory_tuning.h"
#include "support/runtime_dir.h"

#include <QCoreApplication>

using namespace velkin;

namespace {

// Each parsed kind goes to its own handler. An invalid command line prints its error and exits
// with 2. Launch, panel and instance go to startOrOpenInstance with the kind. Capture, quit and
// history go to askInstance as whole commands.
int run(int argc, char **argv, const Command &command)
{
    switch (command.kind) {
    case Command::Kind::invalid:
        printError(command.error);
        return 2;
    case Command::Kind::help:
        return runHelpVerb();
    case Command::Kind::version:
        return runVersionVerb();
    case Command::Kind::beautify:
        return runBeautifyVerb(argc, argv, command);
    case Command::Kind::ocr:
        return runOcrVerb(argc, argv, command);
    case Command::Kind::redact:
        return runRedactVerb(argc, argv, command);
    case Command::Kind::autostart:
        return runAutostartVerb(argc, argv, command);
    case Command::Kind::search:
        return runSearchVerb(argc, argv, command);
    case Command::Kind::launch:
    case Command::Kind::panel:
    case Command::Kind::instance:
        return startOrOpenInstance(argc, argv, command.kind);
    case Command::Kind::capture:
    case Command::Kind::quit:
    case Command::Kind::history:
        return askInstance(argc, argv, command);
    }
    // Reached only when the kind matches none of the cases above, and it exits as an invalid
    // command line does.
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Must run before any large buffer is allocated, because the new threshold only affects
    // allocations made after it.
    returnLargeAllocationsToTheSystem();
    ensureRuntimeDirEnvironment();

    QStringList arguments;
    // Starts at 1 to leave out the program name, and decodes each argument with the locale's
    // encoding.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Command command = parseCommandLine(arguments);

    // QSettings and the standard paths use these names. They are set after parsing but before any
    // verb or the instance runs.
    QCoreApplication::setOrganizationName(QStringLiteral("VelkinSnap"));
    QCoreApplication::setApplicationName(QStringLiteral("VelkinSnap"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELKIN_VERSION));
    return run(argc, argv, command);
}
