/*
 * Sends log lines either to the system log, opened for the sink's lifetime with the process id in
 * each entry, or to standard error, flushed after every line.
 */
#include "support/syslog_sink.h"

#include <cstdio>
#include <syslog.h>

namespace velkin {

SyslogSink::SyslogSink()
{
    openlog("velkin-snap", LOG_PID, LOG_USER);
}

SyslogSink::~SyslogSink()
{
    closelog();
}

void SyslogSink::write(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    syslog(LOG_NOTICE, "%s", bytes.constData());
}

void StderrSink::write(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace velkin
