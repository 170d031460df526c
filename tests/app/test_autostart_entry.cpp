/*
 * Tests how AutostartEntry builds the autostart desktop entry from a template, and how it turns
 * that entry on, off and reports its state in a given folder. A last test runs the real binary's
 * autostart command under a rewritten HOME and XDG_CONFIG_HOME. The command test is skipped unless
 * VELKIN_SNAP_BINARY names the binary.
 */
#include "app/autostart_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

namespace {

// The placeholder appears twice, in the main Exec and in the action's Exec, and entryText must
// replace both.
const QString entryTemplate = QStringLiteral("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Name=Velkin Snap\n"
                                             "Exec=@VELKIN_EXEC@\n"
                                             "Actions=CaptureArea;\n"
                                             "\n"
                                             "[Desktop Action CaptureArea]\n"
                                             "Name=Capture Area\n"
                                             "Exec=@VELKIN_EXEC@ capture area\n");

// An unreadable or missing file yields an empty string, which never equals a real entry text.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A failing QVERIFY returns only from this helper; the calling test carries on but is already
// marked failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestAutostartEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void execLinesNameTheExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec"); // as the Exec value is written in the file
        // A path with nothing special is written bare, without quotes.
        QTest::newRow("plain path") << "/usr/bin/velkin-snap"
                                    << "/usr/bin/velkin-snap";
        QTest::newRow("space") << "/opt/My Apps/velkin-snap"
                               << "\"/opt/My Apps/velkin-snap\"";
        // Under desktop-entry quoting, $ and " inside quotes get a backslash, and string escaping
        // then doubles that backslash: $ becomes \\$ and " becomes \\" in the file, the whole
        // value wrapped in quotes.
        QTest::newRow("dollar and quote") << "/home/a$b/\"v\"/velkin-snap"
                                          << "\"/home/a\\\\$b/\\\\\"v\\\\\"/velkin-snap\"";
        // A lone % would start a field code, so it is doubled and no quotes are needed.
        QTest::newRow("percent") << "/srv/100%/velkin-snap"
                                 << "/srv/100%%/velkin-snap";
    }

    void execLinesNameTheExecutable()
    {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        const QString text = AutostartEntry::entryText(entryTemplate, executable);
        QVERIFY(!text.contains(QLatin1String("@VELKIN_EXEC@")));
        // On failure the whole generated text is printed to show what was written instead.
        QVERIFY2(text.contains(QStringLiteral("\nExec=") + exec + QLatin1Char('\n')), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\nExec=") + exec + QStringLiteral(" capture area\n")));
    }

    void onOffAndStatus()
    {
        QTemporaryDir dir;
        // turnOn must create every missing folder on the way to the entry.
        const QString folder = dir.filePath(QStringLiteral("config/autostart")); // not there yet
        const AutostartEntry entry(folder, entryTemplate, QStringLiteral("/usr/bin/velkin-snap"));
        // The file name is fixed by the entry, whatever executable is given.
        QCOMPARE(entry.filePath(), folder + QStringLiteral("/org.velkinsnap.VelkinSnap.desktop"));
        QVERIFY(!entry.isOn());
        // An empty string means success; anything else is the reason for failing.
        QCOMPARE(entry.turnOff(), QString()); // nothing to remove is fine

        QCOMPARE(entry.turnOn(), QString());
        QVERIFY(entry.isOn());
        QCOMPARE(readAll(entry.filePath()), AutostartEntry::entryText(entryTemplate, "/usr/bin/velkin-snap"));

        // Switched off by hand the desktop's way: off, and `on` rewrites it.
        writeFile(entry.filePath(), "[Desktop Entry]\nType=Application\nExec=/old/velkin-snap\nHidden=true\n");
        QVERIFY(!entry.isOn());
        QCOMPARE(entry.turnOn(), QString());
        QVERIFY(entry.isOn());
        // The old Exec and the Hidden line are replaced, not kept, so the entry names the current
        // executable again.
        QVERIFY(readAll(entry.filePath()).contains(QLatin1String("Exec=/usr/bin/velkin-snap\n")));

        // Hidden in an action group does not count.
        writeFile(entry.filePath(), "[Desktop Entry]\nExec=x\n[Desktop Action A]\nHidden=true\n");
        QVERIFY(entry.isOn());

        QCOMPARE(entry.turnOff(), QString());
        // Turning off deletes the file rather than marking it hidden.
        QVERIFY(!QFileInfo::exists(entry.filePath()));
        QVERIFY(!entry.isOn());
    }

    void unwritableFolderSaysWhy()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("autostart"));
        // A plain file sitting at the folder's path makes creating the folder fail.
        writeFile(blocker, "a file where the folder should be");
        const AutostartEntry entry(blocker, entryTemplate, QStringLiteral("/usr/bin/velkin-snap"));
        // The failure message names the path that could not be created.
        QCOMPARE(entry.turnOn(), QStringLiteral("cannot create ") + blocker);
        QVERIFY(!entry.isOn());
    }

    // The command, with the entry it writes for the executable that ran it.
    void commandFollowsXdgConfigHome_data()
    {
        QTest::addColumn<bool>("configHomeSet");
        QTest::newRow("XDG_CONFIG_HOME") << true;
        QTest::newRow("HOME/.config") << false;
    }

    void commandFollowsXdgConfigHome()
    {
        QFETCH(bool, configHomeSet);
        const QString binary = qEnvironmentVariable("VELKIN_SNAP_BINARY");
        if (binary.isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        QTemporaryDir home, config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        if (configHomeSet)
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        else
            env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("DISPLAY")); // needs no display
        // With XDG_CONFIG_HOME unset and HOME at /tmp/h, the entry is expected at
        // /tmp/h/.config/autostart/org.velkinsnap.VelkinSnap.desktop.
        const QString expectedFile = (configHomeSet ? config.path() : home.path() + QStringLiteral("/.config"))
            + QStringLiteral("/autostart/org.velkinsnap.VelkinSnap.desktop");

        // Returns -1 when the command takes more than ten seconds; `out` is only set once the
        // process has finished.
        auto run = [&](const QString &action, QString *out) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(binary, {QStringLiteral("autostart"), action});
            if (!process.waitForFinished(10000))
                return -1;
            *out = QString::fromLocal8Bit(process.readAllStandardOutput());
            return process.exitCode();
        };
        QString out;
        QCOMPARE(run(QStringLiteral("status"), &out), 0);
        QCOMPARE(out, QStringLiteral("autostart is off\n"));
        QCOMPARE(run(QStringLiteral("on"), &out), 0);
        QCOMPARE(out, QStringLiteral("autostart is on: ") + expectedFile + QLatin1Char('\n'));
        const QString text = readAll(expectedFile);
        // Symlinks are resolved, so the entry must name the binary's real file, not the path the
        // test was given.
        const QString executable = QFileInfo(binary).canonicalFilePath();
        QVERIFY2(text.contains(QStringLiteral("\nExec=") + executable + QLatin1Char('\n')), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\nExec=") + executable + QStringLiteral(" capture area\n")));
        // The desktop-file validator checks the written entry only where it is installed; without
        // it this check is skipped.
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (!validator.isEmpty()) {
            QProcess validate;
            validate.start(validator, {expectedFile});
            QVERIFY(validate.waitForFinished(10000));
            QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
        }
        // Status reads the entry back and must report the same file that `on` wrote.
        QCOMPARE(run(QStringLiteral("status"), &out), 0);
        QCOMPARE(out, QStringLiteral("autostart is on: ") + expectedFile + QLatin1Char('\n'));
        QCOMPARE(run(QStringLiteral("off"), &out), 0);
        QCOMPARE(out, QStringLiteral("autostart is off\n"));
        QVERIFY(!QFileInfo::exists(expectedFile));
    }
};

// No GUI application is created, so these tests run without a display.
QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "test_autostart_entry.moc"
