/*
 * Prints the program name and the build's version, or 0.0.0 when the build defines it empty.
 */
#include "app/cli/verbs.h"

#include <cstdio>

namespace velkin {

int runVersionVerb()
{
    const QString version = QStringLiteral(VELKIN_VERSION);
    std::printf("Velkin Snap %s\n", version.isEmpty() ? "0.0.0" : version.toLocal8Bit().constData());
    return 0;
}

} // namespace velkin
