/*
 * Writes a file as a hidden temporary beside the target, then fills it part by part, optionally
 * flushes it, closes it and renames it over the target. The first error skips the later steps and
 * removes the temporary.
 */
#include "support/atomic_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkin {

namespace {

mode_t currentUmask()
{
    // The umask can only be read by setting it, so it is set to zero and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Read once, while the program starts and no other thread creates files.
const mode_t processUmask = currentUmask();

QString systemError(int error)
{
    return qt_error_string(error);
}

bool writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Loops over partial writes and EINTR; on failure errno is left for the caller to read.
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    return writeFileAtomically(path, QList<QByteArrayView> {bytes});
}

std::optional<QString> writeFileAtomically(const QString &path, const QList<QByteArrayView> &parts, FileFlush flush)
{
    const QFileInfo info(path);
    // Hidden, in the same folder: the rename stays on one file system.
    QByteArray temporary
        = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp creates the file itself (O_EXCL): it never opens a link.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    // Example: /tmp/a.png gives /tmp/.a.png.XXXXXX, and mkostemp has replaced the X's by the time
    // fd is valid.
    if (fd < 0)
        return systemError(errno);

    int error = 0;
    // mkostemp makes the file readable by its owner only, so the usual mode is set here.
    if (fchmod(fd, 0666 & ~processUmask) != 0)
        error = errno;
    for (const QByteArrayView part : parts) {
        if (error == 0 && !writeAll(fd, part))
            error = errno;
    }
    if (error == 0 && flush == FileFlush::beforeRename && ::fdatasync(fd) != 0)
        error = errno;
    // close runs even after an earlier error; its own error is kept only when it comes first.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    // Any error removes the temporary, so the target stays as it was and no hidden file is left
    // behind.
    if (error != 0) {
        ::unlink(temporary.constData());
        return systemError(error);
    }
    return std::nullopt;
}

} // namespace velkin
