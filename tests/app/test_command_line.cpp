#include "app/command_line.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

Q_DECLARE_METATYPE(velkin::Command::Kind)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Command::Kind>("kind");
        QTest::addColumn<QString>("errorPart");

        using K = Command::Kind;
        QTest::newRow("nothing") << QStringList {} << K::launch << QString();
        QTest::newRow("capture screen") << QStringList {"capture", "screen"} << K::captureScreen << QString();
        QTest::newRow("capture area") << QStringList {"capture", "area"} << K::captureArea << QString();
        QTest::newRow("capture window") << QStringList {"capture", "window"} << K::captureWindow << QString();
        QTest::newRow("panel") << QStringList {"panel"} << K::panel << QString();
        QTest::newRow("quit") << QStringList {"quit"} << K::quit << QString();
        QTest::newRow("--help") << QStringList {"--help"} << K::help << QString();
        QTest::newRow("-h") << QStringList {"-h"} << K::help << QString();
        QTest::newRow("--version") << QStringList {"--version"} << K::version << QString();
        QTest::newRow("--instance") << QStringList {"--instance"} << K::instance << QString();
        QTest::newRow("beautify passes the rest on")
            << QStringList {"beautify", "a.png", "-o", "b.png"} << K::beautify << QString();
        QTest::newRow("ocr with images") << QStringList {"ocr", "a.png", "b.png"} << K::ocr << QString();
        QTest::newRow("ocr without images")
            << QStringList {"ocr"} << K::invalid << QStringLiteral("'ocr' needs at least one image file");
        QTest::newRow("capture without mode") << QStringList {"capture"} << K::invalid << QStringLiteral("exactly one");
        QTest::newRow("capture unknown mode")
            << QStringList {"capture", "desk"} << K::invalid << QStringLiteral("unknown capture mode 'desk'");
        QTest::newRow("capture two modes")
            << QStringList {"capture", "area", "window"} << K::invalid << QStringLiteral("exactly one");
        QTest::newRow("unknown verb") << QStringList {"snap"} << K::invalid << QStringLiteral("unknown command 'snap'");
        QTest::newRow("unknown option") << QStringList {"--frobnicate"} << K::invalid
                                        << QStringLiteral("unknown option '--frobnicate'");
        QTest::newRow("quit with extra") << QStringList {"quit", "now"} << K::invalid << QStringLiteral("no arguments");
        QTest::newRow("--version with extra")
            << QStringList {"--version", "x"} << K::invalid << QStringLiteral("no arguments");
    }

    void parsing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Command::Kind, kind);
        QFETCH(QString, errorPart);
        const Command command = parseCommandLine(arguments);
        QCOMPARE(command.kind, kind);
        if (errorPart.isEmpty())
            QVERIFY(command.error.isEmpty());
        else
            QVERIFY2(command.error.contains(errorPart), qPrintable(command.error));
    }

    void onlyKnownVerbsCrossTheSocket_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("capture screen") << QStringLiteral("capture screen") << true;
        QTest::newRow("capture area") << QStringLiteral("capture area") << true;
        QTest::newRow("capture window") << QStringLiteral("capture window") << true;
        QTest::newRow("panel") << QStringLiteral("panel") << true;
        QTest::newRow("quit") << QStringLiteral("quit") << true;
        QTest::newRow("ocr is local only") << QStringLiteral("ocr /etc/passwd") << false;
        QTest::newRow("beautify is local only") << QStringLiteral("beautify /etc/passwd") << false;
        QTest::newRow("padded") << QStringLiteral("capture  screen") << false;
        QTest::newRow("case") << QStringLiteral("QUIT") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void onlyKnownVerbsCrossTheSocket()
    {
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        const auto command = commandForInstanceMessage(message);
        QCOMPARE(command.has_value(), accepted);
        if (command)
            QCOMPARE(instanceMessage(*command), std::optional<QString>(message));
    }

    void executableExitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stdoutPart");
        QTest::addColumn<QString>("stderrPart");
        QTest::newRow("help") << QStringList {"--help"} << 0 << QStringLiteral("capture screen|area|window")
                              << QString();
        QTest::newRow("version") << QStringList {"--version"} << 0 << QStringLiteral("Velkin Snap 0.") << QString();
        QTest::newRow("unknown verb") << QStringList {"explode"} << 2 << QString()
                                      << QStringLiteral("velkin-snap: unknown command 'explode'");
        QTest::newRow("bad capture mode")
            << QStringList {"capture", "everything"} << 2 << QString() << QStringLiteral("unknown capture mode");
        QTest::newRow("quit when nothing runs") << QStringList {"quit"} << 0 << QString() << QString();
    }

    void executableExitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, stdoutPart);
        QFETCH(QString, stderrPart);
        const QString binary = qEnvironmentVariable("VELKIN_SNAP_BINARY");
        if (binary.isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(
            runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(env);
        process.start(binary, arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        QVERIFY(QString::fromLocal8Bit(process.readAllStandardOutput()).contains(stdoutPart));
        QVERIFY(QString::fromLocal8Bit(process.readAllStandardError()).contains(stderrPart));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
