#pragma once

#include <QString>

namespace velkin {

// Where "VelkinSnap: ..." lines go. The line is always handed over verbatim;
// a sink must never use it as a format string.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void write(const QString &line) = 0;
};

// Sends one line to every installed sink (none installed: the line is dropped).
// Main thread or background threads alike.
void logLine(const QString &line);

// Installs a sink for the lifetime of this object (sinks stack; the most recent
// ones are written last). Not owned.
class ScopedLogSink
{
public:
    explicit ScopedLogSink(LogSink *sink);
    ~ScopedLogSink();
    ScopedLogSink(const ScopedLogSink &) = delete;
    ScopedLogSink &operator=(const ScopedLogSink &) = delete;

private:
    LogSink *m_sink;
};

} // namespace velkin
