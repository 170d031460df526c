/*
 * Answers process questions on POSIX systems: liveness from /proc when it is readable, else from a
 * signal-0 probe, and the nice value from getpriority.
 */
#include "app/cli/process_state.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace velkin {

bool processRuns(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // The second field is the command name in parentheses, and the name may itself contain
        // ')'. So the state letter is taken two bytes after the last ')': in "42 (a) b) Z 1", it
        // is 'Z'.
        const qsizetype end = line.lastIndexOf(')');
        return end >= 0 && end + 2 < line.size() && line.at(end + 2) != 'Z';
    }
    // Without /proc, signal 0 only checks that the pid exists. EPERM still means a process is
    // there, owned by someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int ownNiceness()
{
    return getpriority(PRIO_PROCESS, 0);
}

} // namespace velkin
