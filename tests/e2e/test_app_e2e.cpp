#include "e2e/app_session.h"

#include <QImage>
#include <QLocalSocket>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

// The app as a person or a script uses it: the real executable on the test
// display, driven from the command line.
class TestAppEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    void captureScreenStartsTheAppAndKeepsTheOriginal()
    {
        PatternWindowProcess pattern({"--rect", "200,150,400,300", "--frameless"});
        QVERIFY(pattern.ready());
        AppSession session(true);
        // Nothing runs yet: the command starts the instance, then asks it.
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);

        const QJsonObject entry = session.index().first().toObject();
        QCOMPARE(entry.value("kind").toString(), QStringLiteral("fullScreen"));
        const QString png = session.snapsFolder() + QLatin1Char('/') + entry.value("file").toString();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(png), 10000);
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(image.load(png), 5000);
        QCOMPARE(image.size(), QSize(1920, 1080));
        QCOMPARE(image.pixelColor(300, 225).rgb(), QColor(255, 0, 0).rgb());
        QCOMPARE(image.pixelColor(500, 375).rgb(), QColor(0, 0, 255).rgb());

        // The instance that was started stays and takes further commands.
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 2, 10000);
        QCOMPARE(session.run({"quit"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            session.run({"quit"}) == 0 && !QFile::exists(session.runtimeDir() + "/velkin-snap.socket"), 10000);
    }

    void keepOriginalsOffWritesNothing()
    {
        AppSession session(false);
        QVERIFY(session.start());
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTest::qWait(1500);
        QVERIFY(!QFile::exists(session.snapsFolder()));
        QCOMPARE(session.app().state(), QProcess::Running);
    }

    void onlyKnownVerbsAreAccepted_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("unknown") << QByteArray("rm -rf /\n") << QByteArray("error\n");
        QTest::newRow("beautify") << QByteArray("beautify /etc/passwd -o /tmp/x.png\n") << QByteArray("error\n");
        QTest::newRow("known") << QByteArray("panel\n") << QByteArray("ok\n");
    }

    void onlyKnownVerbsAreAccepted()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, answer);
        AppSession session(false);
        QVERIFY(session.start());
        QLocalSocket socket;
        socket.connectToServer(session.runtimeDir() + QStringLiteral("/velkin-snap.socket"));
        QVERIFY(socket.waitForConnected(3000));
        socket.write(message);
        QVERIFY(socket.waitForBytesWritten(3000));
        QTRY_VERIFY_WITH_TIMEOUT(socket.canReadLine() || socket.waitForReadyRead(100), 5000);
        QCOMPARE(socket.readLine(), answer);
        QCOMPARE(session.app().state(), QProcess::Running);
    }

    // A logout sends SIGTERM: the originals already listed in the index are
    // written before the app goes.
    void quitSignalsFinishPendingOriginals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void quitSignalsFinishPendingOriginals()
    {
        QFETCH(int, signal);
        AppSession session(true);
        QVERIFY(session.start());
        for (int i = 0; i < 10; ++i)
            QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 10, 20000);
        QCOMPARE(::kill(static_cast<pid_t>(session.app().processId()), signal), 0);
        QVERIFY(session.app().waitForFinished(15000));
        QCOMPARE(session.app().exitStatus(), QProcess::NormalExit);
        QCOMPARE(session.app().exitCode(), 0);

        const QJsonArray index = session.index();
        QCOMPARE(index.size(), 10);
        for (const QJsonValue &entry : index) {
            QImage image;
            QVERIFY2(image.load(session.snapsFolder() + QLatin1Char('/') + entry.toObject().value("file").toString()),
                qPrintable(entry.toObject().value("file").toString()));
            QCOMPARE(image.size(), QSize(1920, 1080));
        }
    }

    // Starts racing each other with nothing running: one instance stays, and
    // every command reaches it.
    void simultaneousStartsLeaveOneInstance()
    {
        AppSession session(true);
        constexpr int callers = 10;
        for (int round = 1; round <= 3; ++round) {
            std::vector<std::unique_ptr<QProcess>> calls;
            for (int i = 0; i < callers; ++i) {
                calls.push_back(std::make_unique<QProcess>());
                calls.back()->setProcessEnvironment(session.environment());
                calls.back()->start(AppSession::binary(), {"capture", "screen"});
            }
            for (auto &call : calls) {
                QVERIFY(call->waitForFinished(30000));
                QCOMPARE(call->exitCode(), 0);
            }
            QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), callers * round, 20000);
            // Starts that lost the race end on their own.
            QTRY_COMPARE_WITH_TIMEOUT(session.runningProcesses(), 1, 10000);
            QTest::qWait(500);
            QCOMPARE(session.runningProcesses(), 1);
            QCOMPARE(session.run({"quit"}), 0);
            QTRY_COMPARE_WITH_TIMEOUT(session.runningProcesses(), 0, 15000);
        }
    }

    // Nowhere to listen: the instance says why and ends; a command-line call
    // fails at once and leaves nothing running.
    void instanceThatCannotListenEnds()
    {
        AppSession session(false);
        const QString socket = session.runtimeDir() + QStringLiteral("/velkin-snap.socket");
        QVERIFY(QDir().mkdir(socket));
        QString errors;
        QCOMPARE(session.run({}, &errors), 1);
        QVERIFY2(errors.contains(QStringLiteral("cannot listen for commands at ") + socket
                     + QStringLiteral(": a folder is in its place")),
            qPrintable(errors));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(session.run({"capture", "screen"}, &errors), 1);
        QVERIFY2(errors.contains(QStringLiteral("Velkin Snap did not start")), qPrintable(errors));
        QCOMPARE(session.runningProcesses(), 0);
    }

    // Without XDG_RUNTIME_DIR the app makes its own folder under the
    // temporary folder; one it did not make safely is refused.
    void unsafeFallbackRuntimeFolderIsRefused_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::newRow("open to others") << QStringLiteral("open to other users");
        QTest::newRow("another user's") << QStringLiteral("belongs to another user");
    }

    void unsafeFallbackRuntimeFolderIsRefused()
    {
        QFETCH(QString, problem);
        AppSession session(false);
        QTemporaryDir temporary;
        const QString fallback = temporary.filePath(QStringLiteral("velkin-snap-") + QString::number(getuid()));
        QVERIFY(QDir().mkdir(fallback));
        QVERIFY(QFile::setPermissions(fallback, QFileDevice::Permissions(0x7777)));
        if (problem == QLatin1String("belongs to another user")) {
            if (geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QFile::setPermissions(fallback, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QCOMPARE(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
        }
        session.setEnvironmentVariable(QStringLiteral("TMPDIR"), temporary.path());
        session.removeEnvironmentVariable(QStringLiteral("XDG_RUNTIME_DIR"));

        for (const QStringList &arguments : {QStringList {}, QStringList {"capture", "screen"}}) {
            QString errors;
            QCOMPARE(session.run(arguments, &errors), 1);
            QVERIFY2(errors.contains(fallback) && errors.contains(problem), qPrintable(errors));
        }
        QCOMPARE(session.runningProcesses(), 0);
    }

    // Settings that cannot be read: defaults apply, and the log says so.
    void unreadableSettingsAreLogged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder in its place") << QStringLiteral("folder");
        QTest::newRow("not settings text") << QStringLiteral("garbage");
    }

    void unreadableSettingsAreLogged()
    {
        QFETCH(QString, kind);
        AppSession session(true);
        QVERIFY(QFile::remove(session.settingsFile()));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(session.settingsFile()));
        } else {
            QFile file(session.settingsFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            const char garbage[] = "\x00\xff[General\nkeepOriginals=\x01";
            file.write(garbage, sizeof garbage - 1);
        }
        QVERIFY(session.start());
        QCOMPARE(session.run({"quit"}), 0);
        QVERIFY(session.app().waitForFinished(10000));
        const QString errors = QString::fromLocal8Bit(session.app().readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("VelkinSnap: cannot read settings from ") + session.settingsFile()),
            qPrintable(errors));
    }

    void secondStartHandsOverToTheRunningInstance()
    {
        AppSession session(false);
        QVERIFY(session.start());
        // A plain second start opens the panel of the first and ends.
        QCOMPARE(session.run({}), 0);
        QCOMPARE(session.app().state(), QProcess::Running);
        QCOMPARE(session.run({"quit"}), 0);
        QVERIFY(session.app().waitForFinished(5000));
        QCOMPARE(session.app().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppEndToEnd)
#include "test_app_e2e.moc"
