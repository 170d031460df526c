/*
 * Opens once, with flags that never wait and, optionally, never follow links, then judges the open
 * descriptor with fstat, so the file checked is the file read. Reading fills a buffer sized from
 * st_size plus one byte, growing it up to the cap plus one, so a file that grew past the cap is
 * detected without reading all of it.
 */
#include "support/regular_file_read.h"

#include "support/path_kind.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkin {

namespace {

RegularFileRead unusable(const QString &problem)
{
    return RegularFileRead {RegularFileRead::Status::unusable, {}, problem};
}

} // namespace

RegularFileRead readRegularFile(const QString &path, qint64 maximumSize, LinksToFiles links)
{
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer.
    // O_NOFOLLOW: a link is refused, whatever it points at.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == LinksToFiles::refused ? O_NOFOLLOW : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        const int error = errno;
        // A default result has status missing, so ENOENT needs no other field.
        if (error == ENOENT)
            return {};
        if (error == ENXIO) // a socket
            return unusable(QStringLiteral("is a socket, not a regular file"));
        if (error == ELOOP)
            return unusable(QStringLiteral("is a symbolic link"));
        return unusable(qt_error_string(error));
    }

    RegularFileRead result;
    struct stat info
    {
    };
    if (fstat(fd, &info) != 0) {
        result = unusable(qt_error_string(errno));
    } else if (const PathKind kind = pathKindOfMode(info.st_mode); kind != PathKind::regularFile) {
        result = unusable(kind == PathKind::folder
                ? QStringLiteral("is a folder")
                : QStringLiteral("is %1, not a regular file").arg(describePathKind(kind)));
    } else if (info.st_size > maximumSize) {
        result = unusable(QStringLiteral("larger than %1 bytes").arg(maximumSize));
    } else {
        // The size may change while reading: never take more than the cap.
        QByteArray bytes(static_cast<qsizetype>(qMin<qint64>(info.st_size, maximumSize)) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        int error = 0;
        for (;;) {
            if (total == bytes.size()) {
                // A full buffer of maximumSize + 1 bytes means the file holds more than the cap.
                if (total > maximumSize)
                    break;
                // Doubling is clamped to the cap plus one. With cap 1000 and a file that grew from
                // 100 bytes, the sizes go 101, 202, 404, 808, 1001.
                bytes.resize(qMin<qsizetype>(bytes.size() * 2, maximumSize + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + total, static_cast<size_t>(bytes.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        if (error != 0) {
            result = unusable(qt_error_string(error));
        } else if (total > maximumSize) {
            result = unusable(QStringLiteral("larger than %1 bytes").arg(maximumSize));
        } else {
            // Without a copy: an index file can be large.
            bytes.truncate(total);
            result = RegularFileRead {RegularFileRead::Status::read, std::move(bytes), {}};
        }
    }
    ::close(fd);
    return result;
}

} // namespace velkin
