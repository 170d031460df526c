#include "platform/portal/desktop_settings_command.h"

namespace velkin {

QStringList desktopSettingsCommand(
    const QString &currentDesktops, const std::function<bool(const QString &program)> &isInstalled)
{
    // GNOME keeps the apps' permissions on its "applications" page; Plasma's
    // settings have no page name that holds across its versions.
    const struct
    {
        const char *desktop;
        QStringList command;
    } known[] = {
        {"GNOME", {QStringLiteral("gnome-control-center"), QStringLiteral("applications")}},
        {"KDE", {QStringLiteral("systemsettings")}},
    };
    for (const QString &name : currentDesktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const auto &entry : known) {
            if (name.trimmed().compare(QLatin1String(entry.desktop), Qt::CaseInsensitive) == 0
                && isInstalled(entry.command.first()))
                return entry.command;
        }
    }
    return {};
}

} // namespace velkin
