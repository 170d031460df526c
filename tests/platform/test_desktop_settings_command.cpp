/*
 * Checks desktopSettingsCommand, which takes a desktop list string and a predicate telling whether
 * a program is installed, and returns the command line for that desktop's settings program, or an
 * empty list when none applies. Each data row gives the desktop string, the installed programs and
 * the expected command. The test turns the installed list into the predicate.
 */
#include "platform/portal/desktop_settings_command.h"

#include <QTest>

using namespace velkin;

// Which settings program the permission notice opens, per desktop.
class TestDesktopSettingsCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commands_data()
    {
        QTest::addColumn<QString>("desktops");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("command");
        // GNOME's command carries an argument after the program name. Plasma's command is the
        // program name alone.
        const QStringList gnome {"gnome-control-center", "applications"};
        const QStringList both {"gnome-control-center", "systemsettings"};
        QTest::newRow("GNOME") << "GNOME" << both << gnome;
        // With colon-separated names, a known desktop named later in the string still decides when
        // the first name is unknown.
        QTest::newRow("a GNOME flavour names itself first") << "ubuntu:GNOME" << both << gnome;
        QTest::newRow("Plasma") << "KDE" << both << QStringList {"systemsettings"};
        QTest::newRow("case and spaces") << " kde " << both << QStringList {"systemsettings"};
        QTest::newRow("sway has none") << "sway" << both << QStringList();
        QTest::newRow("unset") << "" << both << QStringList();
        // A known desktop whose program is not installed yields nothing, not some other installed
        // program.
        QTest::newRow("GNOME without its settings") << "GNOME" << QStringList {"systemsettings"} << QStringList();
        // GNOME comes first but its program is missing, so the KDE name is tried next and its
        // program returned.
        QTest::newRow("the next name that has one")
            << "GNOME:KDE" << QStringList {"systemsettings"} << QStringList {"systemsettings"};
        // Names are matched whole, never run or passed on.
        QTest::newRow("no partial names") << "NOTGNOME;rm -rf ~" << both << QStringList();
    }

    void commands()
    {
        QFETCH(QString, desktops);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, command);
        // The lambda captures the row's list by reference, so the function learns only whether a
        // given program is in it.
        QCOMPARE(desktopSettingsCommand(desktops, [&](const QString &program) { return installed.contains(program); }),
            command);
    }
};

QTEST_GUILESS_MAIN(TestDesktopSettingsCommand)
#include "test_desktop_settings_command.moc"
