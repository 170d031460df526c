#pragma once

#include "support/log.h"

namespace velkin {

// syslog(3) with the identity "velkin-snap"; each line is passed as the
// argument of a "%s" format.
class SyslogSink : public LogSink
{
public:
    SyslogSink();
    ~SyslogSink() override;
    void write(const QString &line) override;
};

// Standard error, one line each, verbatim.
class StderrSink : public LogSink
{
public:
    void write(const QString &line) override;
};

} // namespace velkin
