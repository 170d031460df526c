/*
 * Finds a folder private to this user: XDG_RUNTIME_DIR if it already passes the check, otherwise a
 * per-uid folder under TMPDIR or /tmp, created 0700 when missing. Each candidate is checked with
 * lstat, so a link to a directory fails. privateRuntimeDirProblem reruns the lookup to explain a
 * failure in words.
 */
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
    // 077 masks the group and other permission bits, and any of them set fails; a mode of 0750,
    // for example, fails.
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool ensurePrivateDirectory(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // EEXIST is accepted because whatever already sits there is judged by the check that follows,
    // never by mkdir.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateDirectory(path);
}

namespace {

QString fallbackRuntimeDir()
{
    const char *tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. cleanPath drops a trailing slash, so /tmp/ and
    // uid 1000 give /tmp/velkin-snap-1000.
    const QString base = (tmp && *tmp) ? QString::fromLocal8Bit(tmp) : QStringLiteral("/tmp");
    return QDir::cleanPath(base) + QStringLiteral("/velkin-snap-") + QString::number(getuid());
}

// Why `path` is not a private folder of ours; empty when it is.
QString privacyProblem(const QString &path)
{
    struct stat info
    {
    };
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("cannot create the folder %1: %2").arg(path, qt_error_string(errno));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != getuid())
        return QStringLiteral("the folder %1 belongs to another user").arg(path);
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("the folder %1 is open to other users").arg(path);
    return {};
}

} // namespace

QString privateRuntimeDirProblem()
{
    if (!privateRuntimeDir().isEmpty())
        return {};
    const QString fallback = fallbackRuntimeDir();
    QString problem = privacyProblem(fallback);
    // The folder may pass every check by now; the message then names it without a cause.
    if (problem.isEmpty())
        problem = QStringLiteral("the folder %1 cannot be used").arg(fallback);
    return QStringLiteral("no private runtime folder: ") + problem
        + QStringLiteral(" (set XDG_RUNTIME_DIR to a folder only you can enter)");
}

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
    // A value that is already set is left as it is, even one privateRuntimeDir would reject.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString fallback = fallbackRuntimeDir();
    if (ensurePrivateDirectory(fallback))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fallback));
}

} // namespace velkin
