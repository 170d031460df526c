#include "support/runtime_dir.h"

#include <QByteArray>
#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace velkin {

bool isPrivateDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info
    {
    };
    const QByteArray native = QFile::encodeName(path);
    if (lstat(native.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool ensurePrivateDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateDirectory(path);
}

namespace {

QString fallbackRuntimeDir()
{
    const char *tmp = std::getenv("TMPDIR");
    const QString base = (tmp && *tmp) ? QString::fromLocal8Bit(tmp) : QStringLiteral("/tmp");
    return QDir::cleanPath(base) + QStringLiteral("/velkin-snap-") + QString::number(getuid());
}

} // namespace

QString privateRuntimeDir()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateDirectory(xdg))
        return xdg;
    const QString fallback = fallbackRuntimeDir();
    return ensurePrivateDirectory(fallback) ? fallback : QString();
}

void ensureRuntimeDirEnvironment()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString fallback = fallbackRuntimeDir();
    if (ensurePrivateDirectory(fallback))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fallback));
}

} // namespace velkin
