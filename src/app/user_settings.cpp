/*
 * Opens the user's QSettings. When the usual path holds anything other than nothing, a regular
 * file or a folder, it falls back to a settings file in a temporary folder. settingsInPlace picks
 * the file, and openUserSettings then passes it to logUnreadableSettings, which logs when that
 * file cannot be read.
 */
#include "app/user_settings.h"

#include "support/log.h"
#include "support/path_kind.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace velkin {

namespace {

// Where QSettings keeps the user's settings.
QString userSettingsPath()
{
    // The path is inspected before any QSettings opens it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
        + QStringLiteral(".conf");
}

// Unreadable settings leave the defaults in force; the log says why.
void logUnreadableSettings(QSettings &settings)
{
    (void)settings.contains(QStringLiteral("keepOriginals")); // reads the file
    // status() reflects the read that the line above forced; NoError leaves nothing to log.
    if (settings.status() == QSettings::NoError)
        return;
    const QString reason = settings.status() == QSettings::AccessError ? QStringLiteral("it cannot be read")
                                                                       : QStringLiteral("it is not a settings file");
    logLine(QStringLiteral("VelkinSnap: cannot read settings from ") + settings.fileName() + QStringLiteral(": ")
        + reason + QStringLiteral("; defaults apply"));
}

std::unique_ptr<QSettings> settingsInPlace(std::optional<QTemporaryDir> &scratch)
{
    const QString path = userSettingsPath();
    const PathKind kind = pathKind(path);
    // Only these kinds go to the default QSettings; every other kind gets a scratch file instead.
    if (kind == PathKind::nothing || kind == PathKind::regularFile || kind == PathKind::folder)
        return std::make_unique<QSettings>();
    logLine(QStringLiteral("VelkinSnap: cannot read settings from ") + path + QStringLiteral(": it is ")
        + describePathKind(kind) + QStringLiteral(", not a regular file; defaults apply"));
    // The caller owns scratch, and it must outlive the returned QSettings, whose file lies inside
    // it.
    scratch.emplace();
    return std::make_unique<QSettings>(scratch->filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
}

} // namespace

std::unique_ptr<QSettings> openUserSettings(std::optional<QTemporaryDir> &scratch)
{
    std::unique_ptr<QSettings> settings = settingsInPlace(scratch);
    logUnreadableSettings(*settings);
    return settings;
}

} // namespace velkin
