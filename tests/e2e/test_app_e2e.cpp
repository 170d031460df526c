#include "e2e/app_session.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// A caller that connects to the instance's socket and says nothing; -1 when
// it could not connect.
int connectSilently(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

int openDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// One message over the instance's socket and its answer line; empty when
// there was none within ten seconds.
QByteArray exchange(const QString &socketPath, const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(10000))
        return {};
    socket.write(message);
    if (!socket.waitForBytesWritten(10000))
        return {};
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(10000))
            return {};
    }
    return socket.readLine();
}

// The soft limit of open files of a running process, from /proc.
QString openFileLimitOf(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : limits.readAll().split('\n')) {
        if (line.startsWith("Max open files"))
            return QString::fromLatin1(line.mid(26).simplified().split(' ').value(0));
    }
    return {};
}

} // namespace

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
        // A pid of 0 would signal this test's whole process group.
        const auto pid = static_cast<pid_t>(session.app().processId());
        QVERIFY2(pid > 0, "the instance ended before the signal");
        QCOMPARE(::kill(pid, signal), 0);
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

    // Settings that cannot be read: defaults apply, the log says so, and the
    // start never waits on them (a FIFO would wait for a writer for ever).
    // VELKIN_PLATFORM forces a platform bundle whatever the session is: the
    // log names the bundle, and captures go through it (the null one refuses
    // them, saying why). A name it does not know leaves the choice to the session.
    void forcedPlatformIsTheOneLoaded_data()
    {
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<int>("captureStatus");
        QTest::addColumn<QString>("captureError");
        QTest::newRow("x11") << QStringLiteral("x11")
                             << QStringList {QStringLiteral("VelkinSnap: platform bundle: x11")} << 0 << QString();
        QTest::newRow("null") << QStringLiteral("null")
                              << QStringList {QStringLiteral("VelkinSnap: platform bundle: none")} << 1
                              << QStringLiteral("no platform (VELKIN_PLATFORM=null)");
        QTest::newRow("unknown name")
            << QStringLiteral("mir")
            << QStringList {QStringLiteral("VelkinSnap: VELKIN_PLATFORM=mir names no platform (x11, portal or null); "
                                           "the session decides"),
                   QStringLiteral("VelkinSnap: platform bundle: x11")}
            << 0 << QString();
    }

    void forcedPlatformIsTheOneLoaded()
    {
        QFETCH(QString, forced);
        QFETCH(QStringList, logged);
        QFETCH(int, captureStatus);
        QFETCH(QString, captureError);
        AppSession session(true);
        session.setEnvironmentVariable(QStringLiteral("VELKIN_PLATFORM"), forced);
        QVERIFY(session.start());
        QString error;
        QCOMPARE(session.run({"capture", "screen", "--no-editor"}, &error), captureStatus);
        QVERIFY2(error.contains(captureError), qPrintable(error));
        QCOMPARE(session.run({"quit"}), 0);
        QVERIFY(session.app().waitForFinished(10000));
        const QString log = QString::fromLocal8Bit(session.app().readAllStandardError());
        for (const QString &line : logged)
            QVERIFY2(log.contains(line), qPrintable(log));
    }

    void unreadableSettingsAreLogged_data()
    {
        QTest::addColumn<QString>("make"); // shell command making $1, the settings file
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder in its place") << QStringLiteral("mkdir \"$1\"") << QStringLiteral("it cannot be read");
        QTest::newRow("not settings text")
            << QStringLiteral("printf '\\000\\377[General\\nkeepOriginals=\\001' > \"$1\"")
            << QStringLiteral("it is not a settings file");
        QTest::newRow("FIFO in its place")
            << QStringLiteral("mkfifo \"$1\"") << QStringLiteral("it is a FIFO, not a regular file");
        QTest::newRow("link to a device")
            << QStringLiteral("ln -s /dev/zero \"$1\"") << QStringLiteral("it is a device, not a regular file");
    }

    void unreadableSettingsAreLogged()
    {
        QFETCH(QString, make);
        QFETCH(QString, reason);
        AppSession session(true);
        QVERIFY(QFile::remove(session.settingsFile()));
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {"-c", make, "sh", session.settingsFile()}), 0);
        QVERIFY(session.start());
        QCOMPARE(session.run({"quit"}), 0);
        QVERIFY(session.app().waitForFinished(10000));
        const QString errors = QString::fromLocal8Bit(session.app().readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("VelkinSnap: cannot read settings from ") + session.settingsFile()
                     + QStringLiteral(": ") + reason),
            qPrintable(errors));
    }

    // Callers that connect and stay, more of them than the instance has file
    // descriptors or serves at once: newer ones are turned away or kept
    // waiting while it lasts, and afterwards the instance answers as ever,
    // `quit` included.
    void commandSocketOutlastsItsCallers_data()
    {
        QTest::addColumn<int>("descriptorLimit"); // the instance's; 0: what the system gives
        QTest::addColumn<int>("callers");
        QTest::addColumn<QString>("logged");
        QTest::newRow("more callers than descriptors")
            << 64 << 400 << QStringLiteral("VelkinSnap: cannot take a command connection: Too many open files");
        QTest::newRow("more callers than are served")
            << 0 << 300 << QStringLiteral("64 command connections are open; newer callers wait");
    }

    void commandSocketOutlastsItsCallers()
    {
        QFETCH(int, descriptorLimit);
        QFETCH(int, callers);
        QFETCH(QString, logged);
        AppSession session(false);
        if (descriptorLimit > 0) {
            session.setChildProcessModifier([descriptorLimit] {
                const rlimit limit {rlim_t(descriptorLimit), rlim_t(descriptorLimit)};
                setrlimit(RLIMIT_NOFILE, &limit);
            });
        }
        QVERIFY(session.start());
        const QString socketPath = session.runtimeDir() + QStringLiteral("/velkin-snap.socket");
        const qint64 pid = session.app().processId();
        QCOMPARE(exchange(socketPath, "ping\n"), QByteArray("ok\n"));
        const int idle = openDescriptors(pid);

        std::vector<int> held;
        const auto hangUp = [&held] {
            for (int fd : held)
                ::close(fd);
            held.clear();
        };
        auto hangUpWhatever = qScopeGuard(hangUp);
        for (int i = 0; i < callers; ++i) {
            if (const int fd = connectSilently(socketPath); fd >= 0)
                held.push_back(fd);
        }
        // Until the instance has turned callers away (it logs that once).
        QByteArray log;
        (void)QTest::qWaitFor(
            [&] { return (log += session.app().readAllStandardError()).contains(logged.toUtf8()); }, 10000);
        QVERIFY2(openDescriptors(pid) <= idle + 64 + 2, qPrintable(QString::number(openDescriptors(pid))));
        hangUp();

        // Callers still queued from the crowd are taken and dropped first;
        // one asking meanwhile may be dropped with them.
        QByteArray answer;
        const QDeadlineTimer patience(30000);
        while (answer != "ok\n" && !patience.hasExpired())
            answer = exchange(socketPath, "ping\n");
        QCOMPARE(answer, QByteArray("ok\n"));
        QCOMPARE(session.run({"quit"}), 0);
        QVERIFY(session.app().waitForFinished(10000));
        QCOMPARE(session.app().exitCode(), 0);
        log += session.app().readAllStandardError();
        QVERIFY2(log.contains(logged.toUtf8()), log.constData());
    }

    // A caller that connects and never sends its line is hung up on.
    void silentCallerIsHungUpOn()
    {
        AppSession session(false);
        QVERIFY(session.start());
        const int fd = connectSilently(session.runtimeDir() + QStringLiteral("/velkin-snap.socket"));
        QVERIFY(fd >= 0);
        auto closeIt = qScopeGuard([fd] { ::close(fd); });
        char byte = 0;
        // read() gives 0 once the instance has closed its end.
        QTRY_COMPARE_WITH_TIMEOUT(::read(fd, &byte, 1), ssize_t(0), 10000);
    }

    // The instance takes every descriptor the system lets it have.
    void openFileLimitIsRaisedToTheHardLimit()
    {
        AppSession session(false);
        session.setChildProcessModifier([] {
            const rlimit limit {256, 2048};
            setrlimit(RLIMIT_NOFILE, &limit);
        });
        QVERIFY(session.start());
        QCOMPARE(openFileLimitOf(session.app().processId()), QStringLiteral("2048"));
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
