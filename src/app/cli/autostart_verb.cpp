/*
 * Runs the `autostart on|off|status` verb without a display. It builds an AutostartEntry from
 * three inputs: the default autostart folder, the desktop entry template compiled into the build
 * as a Qt resource, and this process's own executable path. It applies the requested action, then
 * reports the entry's state as it now stands on disk.
 */
#include "app/cli/verbs.h"

#include "app/autostart_entry.h"
#include "app/cli/cli_output.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace velkin {

int runAutostartVerb(int argc, char **argv, const Command &command)
{
    // applicationFilePath() is read from the application object, so the object is made before the
    // entry is built.
    QCoreApplication app(argc, argv);
    // When the build carries no template resource, no entry can be written, and the verb ends with
    // status 1 before touching the folder.
    QFile templateFile(QStringLiteral(":/desktop/velkin-snap.desktop.in"));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        printFailure(QStringLiteral("this build has no desktop entry"));
        return 1;
    }
    const AutostartEntry entry(AutostartEntry::defaultFolder(), QString::fromUtf8(templateFile.readAll()),
        QCoreApplication::applicationFilePath());
    // parseCommandLine only lets on, off and status through. "status" matches neither branch, so
    // it changes nothing and only reports.
    const QString action = command.arguments.value(0);
    QString error;
    if (action == QLatin1String("on"))
        error = entry.turnOn();
    else if (action == QLatin1String("off"))
        error = entry.turnOff();
    // A failed turnOn or turnOff ends with status 1 and prints no state line.
    if (!error.isEmpty()) {
        printFailure(error);
        return 1;
    }
    // isOn() reads the file again after the change, so the line shows what login will see. A
    // successful "off" therefore prints "autostart is off".
    if (entry.isOn())
        std::printf("autostart is on: %s\n", entry.filePath().toLocal8Bit().constData());
    else
        std::printf("autostart is off\n");
    return 0;
}

} // namespace velkin
