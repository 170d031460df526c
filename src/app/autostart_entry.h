#pragma once

#include <QString>

namespace velkin {

// The user's XDG autostart entry: a copy of the app's desktop entry, in
// $XDG_CONFIG_HOME/autostart, whose Exec lines start the executable given.
class AutostartEntry
{
public:
    static constexpr const char *fileName = "org.velkinsnap.VelkinSnap.desktop";
    // Stands for the executable in the desktop entry template.
    static constexpr const char *execPlaceholder = "@VELKIN_EXEC@";

    AutostartEntry(QString autostartFolder, QString desktopEntryTemplate, QString executable);

    // $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset).
    static QString defaultFolder();

    QString filePath() const;
    // An entry exists and is not switched off with Hidden=true.
    bool isOn() const;
    // Both return an error for a person to read, or an empty string.
    QString turnOn() const;
    QString turnOff() const;

    // The template with every placeholder replaced by `executable`, quoted as
    // Exec lines need it.
    static QString entryText(const QString &desktopEntryTemplate, const QString &executable);

private:
    QString m_folder;
    QString m_template;
    QString m_executable;
};

} // namespace velkin
