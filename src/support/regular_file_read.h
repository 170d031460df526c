#pragma once

#include <QByteArray>
#include <QString>

namespace velkin {

// The contents of a stored file, read only when it is what it should be: a
// regular file (not a link, folder, FIFO or device), at most `maximumSize`
// bytes long. Opening never blocks and reading never goes on without end.
struct RegularFileRead
{
    enum class Status
    {
        read,
        missing, // nothing at that path
        unusable, // something is there, but not a file this program can read
    };

    Status status = Status::missing;
    QByteArray bytes;
    QString problem; // why it is unusable
};

RegularFileRead readRegularFile(const QString &path, qint64 maximumSize);

} // namespace velkin
