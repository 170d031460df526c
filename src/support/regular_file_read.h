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
    QString problem; // why it is unusable: "is a folder", "is a FIFO, not a regular file", …
};

enum class LinksToFiles
{
    refused, // stored data: a link there was not put there by us
    followed, // the user's own input: a link to a regular file is read
};

RegularFileRead readRegularFile(const QString &path, qint64 maximumSize, LinksToFiles links = LinksToFiles::refused);

} // namespace velkin
