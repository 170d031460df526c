/*
 * A process-wide list of sink pointers under one mutex: ScopedLogSink adds its sink, then erases
 * every copy of that pointer, and logLine writes to each sink in list order.
 */
#include "support/log.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace velkin {

namespace {

QMutex &sinkMutex()
{
    static QMutex mutex;
    return mutex;
}

std::vector<LogSink *> &sinks()
{
    static std::vector<LogSink *> list;
    return list;
}

} // namespace

void logLine(const QString &line)
{
    // The lock is held through every write, so a sink whose write() logs again would wait on
    // itself.
    QMutexLocker lock(&sinkMutex());
    for (LogSink *sink : sinks())
        sink->write(line);
}

ScopedLogSink::ScopedLogSink(LogSink *sink)
    : m_sink(sink)
{
    QMutexLocker lock(&sinkMutex());
    sinks().push_back(sink);
}

ScopedLogSink::~ScopedLogSink()
{
    QMutexLocker lock(&sinkMutex());
    auto &list = sinks();
    list.erase(std::remove(list.begin(), list.end(), m_sink), list.end());
}

} // namespace velkin
