/*
 * Writes the usage text to standard output and always exits 0.
 */
#include "app/cli/verbs.h"

#include <cstdio>

namespace velkin {

int runHelpVerb()
{
    std::fputs(usageText().toLocal8Bit().constData(), stdout);
    return 0;
}

} // namespace velkin
