/*
 * Manages one desktop autostart entry file in a given folder. turnOn creates the folder and
 * writes, atomically, the template with its Exec placeholder replaced by the quoted executable.
 * turnOff removes the file, a dangling link included, and isOn reads whether the file exists and
 * is not marked Hidden=true. Failures come back as message strings, and an empty string means
 * success.
 */
#include "app/autostart_entry.h"

#include "support/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace velkin {

namespace {

// One Exec argument: quoted when it holds a space or a reserved character,
// with the backslash doubled again because Exec is itself a string value.
QString execArgument(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = path;
    // Percent signs are doubled first so they stay literal rather than being read as field codes;
    // "a%b" has nothing reserved and comes back unquoted as "a%%b".
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    bool needsQuotes = false;
    for (const QChar c : path)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return quoted;
    QString escaped;
    for (const QChar c : std::as_const(quoted)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

AutostartEntry::AutostartEntry(QString autostartFolder, QString desktopEntryTemplate, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_template(std::move(desktopEntryTemplate))
    , m_executable(std::move(executable))
{
}

QString AutostartEntry::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString AutostartEntry::filePath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(fileName);
}

bool AutostartEntry::isOn() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Hidden=true is how a user (or a settings dialog) switches an entry off.
    while (!file.atEnd()) {
        // Reads lines of up to 4096 bytes. Only the [Desktop Entry] group counts; scanning stops
        // at any other group header.
        QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith('[') && line != "[Desktop Entry]")
            break;
        // Spaces are removed first, so "Hidden = true" also counts; any other value, or no Hidden
        // key, leaves the entry on.
        if (line.replace(' ', "") == "Hidden=true")
            return false;
    }
    // A readable file without Hidden=true counts as on, while a missing or unreadable file counts
    // as off.
    return true;
}

QString AutostartEntry::turnOn() const
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("cannot create %1").arg(m_folder);
    if (const auto failure = writeFileAtomically(filePath(), entryText(m_template, m_executable).toUtf8()))
        return QStringLiteral("cannot write %1: %2").arg(filePath(), *failure);
    return {};
}

QString AutostartEntry::turnOff() const
{
    QFile file(filePath());
    // exists() follows links, so a link whose target is gone reports false; the isSymLink check
    // still lets such a link be removed. Nothing there at all counts as success.
    if (!file.exists() && !QFileInfo(filePath()).isSymLink())
        return {};
    if (!file.remove())
        return QStringLiteral("cannot remove %1: %2").arg(filePath(), file.errorString());
    return {};
}

QString AutostartEntry::entryText(const QString &desktopEntryTemplate, const QString &executable)
{
    // Every occurrence of the placeholder in the template is replaced.
    return QString(desktopEntryTemplate).replace(QLatin1String(execPlaceholder), execArgument(executable));
}

} // namespace velkin
