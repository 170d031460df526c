/*
 * Writes one-line messages to standard error after the program name, adding a pointer to --help
 * for unusable command lines, and opens the standard streams as QFile devices.
 */
#include "app/cli/cli_output.h"

#include <cstdio>

namespace velkin {

void printFailure(const QString &message)
{
    std::fprintf(stderr, "velkin-snap: %s\n", message.toLocal8Bit().constData());
}

void printError(const QString &message)
{
    printFailure(message + QStringLiteral(" (see 'velkin-snap --help')"));
}

StandardStreams::StandardStreams()
{
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly);
}

} // namespace velkin
