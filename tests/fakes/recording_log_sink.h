/*
 * Registers itself through its ScopedLogSink member when constructed, and appends each written
 * line under a mutex so that writes and lines() calls from different threads are serialised.
 */
#pragma once

#include "support/log.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Collects log lines while it is alive.
class RecordingLogSink : public velkin::LogSink
{
public:
    RecordingLogSink()
        : m_scope(this)
    {
    }

    void write(const QString &line) override
    {
        QMutexLocker lock(&m_mutex);
        m_lines.append(line);
    }

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    // Declared last, so it is destroyed before the mutex and lines that write() uses.
    velkin::ScopedLogSink m_scope;
};
