#pragma once

#include <QFile>
#include <QString>

namespace velkin {

// Every message is one line, so that scripts can pass it on as it is.

// A command that could not be carried out.
void printFailure(const QString &message);
// A command line that cannot be used.
void printError(const QString &message);

// Standard output and standard error as devices, for the verbs that write
// through one.
struct StandardStreams
{
    StandardStreams();

    QFile out;
    QFile err;
};

} // namespace velkin
