/*
 * Classifies paths with lstat and, for links only, stat, so nothing is opened.
 * replaceableFileProblem turns the kind into a message through describePathKind, and renameEntry
 * wraps rename(2), reporting errno as text.
 */
#include "support/path_kind.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace velkin {

PathKind pathKindOfMode(unsigned mode)
{
    if (S_ISREG(mode))
        return PathKind::regularFile;
    if (S_ISDIR(mode))
        return PathKind::folder;
    if (S_ISFIFO(mode))
        return PathKind::fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return PathKind::device;
    if (S_ISSOCK(mode))
        return PathKind::socket;
    // A link's own mode lands here, which pathKind avoids by following links first.
    return PathKind::other;
}

PathKind pathKind(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    // Any lstat failure reads as nothing, not only ENOENT; a permission error on a parent folder
    // also gives nothing.
    if (lstat(name.constData(), &info) != 0)
        return PathKind::nothing;
    // Only a link is followed, and stat overwrites info with the target's mode. ENOENT then means
    // the target is missing; any other error, such as ELOOP or EACCES, gives other.
    if (S_ISLNK(info.st_mode) && stat(name.constData(), &info) != 0)
        return errno == ENOENT ? PathKind::brokenLink : PathKind::other;
    return pathKindOfMode(info.st_mode);
}

bool anythingAt(const QString &path)
{
    struct stat info
    {
    };
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::optional<QString> renameEntry(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return std::nullopt;
    return qt_error_string(errno);
}

QString describePathKind(PathKind kind)
{
    switch (kind) {
    case PathKind::nothing:
        return QStringLiteral("nothing");
    case PathKind::regularFile:
        return QStringLiteral("a regular file");
    case PathKind::folder:
        return QStringLiteral("a folder");
    case PathKind::fifo:
        return QStringLiteral("a FIFO");
    case PathKind::device:
        return QStringLiteral("a device");
    case PathKind::socket:
        return QStringLiteral("a socket");
    case PathKind::brokenLink:
        return QStringLiteral("a link to nothing");
    case PathKind::other:
        return QStringLiteral("something that cannot be read as a file");
    }
    return {};
}

QString replaceableFileProblem(const QString &path)
{
    const PathKind kind = pathKind(path);
    // A missing path may be written. A broken link, for example, is refused with "it is a link to
    // nothing, not a regular file".
    if (kind == PathKind::nothing || kind == PathKind::regularFile)
        return {};
    return QStringLiteral("it is %1, not a regular file").arg(describePathKind(kind));
}

} // namespace velkin
