#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <csignal>

// The processes whose command line holds `text` (zombies have none), read
// from /proc.
inline QList<qint64> processesMentioning(const QByteArray &text)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!ok || !commandLine.open(QIODevice::ReadOnly))
            continue;
        if (commandLine.readAll().replace('\0', ' ').contains(text))
            pids.append(pid);
    }
    return pids;
}

// Ends what processesMentioning finds, for a test that leaves no process behind.
inline void killProcessesMentioning(const QByteArray &text)
{
    for (const qint64 pid : processesMentioning(text))
        ::kill(pid_t(pid), SIGKILL);
}
