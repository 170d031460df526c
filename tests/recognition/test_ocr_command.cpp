/*
 * Tests the ocr subcommand from the outside. It runs the built executable named in
 * VELKIN_SNAP_BINARY without a display or session bus and compares the output with what a
 * WorkerTextRecognizer started directly gives for the same sample. Several tests give each run a
 * private XDG_RUNTIME_DIR, count the worker processes mentioning that folder after each run, and
 * use that count to see whether a worker is shared and stays; a scope guard kills such workers
 * when the function returns. The last test calls runOcrCommand in this process with a shell script
 * as the worker, to cover timeouts and crashes.
 */
#include "fakes/process_scan.h"
#include "recognition/ocr_command.h"
#include "recognition/worker_text_recognizer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace velkin;

namespace {

// Outcome of one run; the defaults (status -1, empty texts) mean the run timed out or did not exit
// normally, which fails any status check.
struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the real executable without a display or a session bus, as a script on
// a server would.
// `environment` is added to the caller's.
Outcome runVelkinSnap(const QStringList &arguments, const QStringList &environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these, the run has no display to open and no session bus to reach.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("VELKIN_SNAP_BINARY"), arguments);
    // A run that takes longer than a minute is killed and reported as the default Outcome.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crashed run is reported the same way as a hung one.
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    // Standard output is decoded as UTF-8 and the error stream in the local encoding.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError())};
}

// Path of a sample image under VELKIN_OCR_SAMPLES.
QString sample(const char *name)
{
    return QStringLiteral(VELKIN_OCR_SAMPLES "/") + QLatin1String(name);
}

} // namespace

// `velkin-snap ocr IMAGE...` from the outside.
class TestOcrCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping in initTestCase skips every function of the class, including the in-process
        // one.
        if (qEnvironmentVariable("VELKIN_SNAP_BINARY").isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    void printsWhatTheAppWouldStore()
    {
        const QString image = sample("dialog.png");
        // Recognizer on the worker from VELKIN_OCR_WORKER with no extra arguments; its text is
        // what the app would store.
        const WorkerTextRecognizer recognizer({QStringLiteral(VELKIN_OCR_WORKER), {}});
        const auto stored = recognizer.recognizeText(QImage(image));
        QVERIFY(stored);
        QVERIFY2(stored->contains(QLatin1String("Close without Saving Cancel Save")), qPrintable(*stored));

        const Outcome outcome = runVelkinSnap({QStringLiteral("ocr"), image});
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.err, QString());
        // The command prints that same text plus one newline, with nothing on the error stream.
        QCOMPARE(outcome.out, *stored + QLatin1Char('\n'));
    }

    // Commands run one after another share a worker that stays for the next
    // one (60 s unless VELKIN_OCR_WORKER_IDLE_SECONDS says otherwise), and
    // print what a worker of their own prints. The worker holds nothing of
    // the command's: a pipe from the command ends with the command.
    void commandsShareAWorkerThatStays_data()
    {
        // workersLeft is the number of workers found after each run. With 0 the worker ends with
        // its command; a value that cannot be parsed prints the warning and keeps the 60-second
        // default.
        QTest::addColumn<QString>("idleSeconds"); // empty: not set
        QTest::addColumn<int>("workersLeft");
        QTest::addColumn<QString>("warning");
        QTest::newRow("default") << QString() << 1 << QString();
        QTest::newRow("10 s") << QStringLiteral("10") << 1 << QString();
        QTest::newRow("0: a worker of its own") << QStringLiteral("0") << 0 << QString();
        QTest::newRow("not a number")
            << QStringLiteral("soon") << 1
            << QStringLiteral("velkin-snap: VELKIN_OCR_WORKER_IDLE_SECONDS is not a number of seconds from 0 to "
                              "86400; 60 seconds apply\n");
    }

    void commandsShareAWorkerThatStays()
    {
        QFETCH(QString, idleSeconds);
        QFETCH(int, workersLeft);
        QFETCH(QString, warning);
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // Kills the workers left in this runtime folder however the function ends.
        auto endWorkers = qScopeGuard([&runtime] { killProcessesMentioning(QFile::encodeName(runtime.path())); });
        QStringList environment {QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()};
        if (!idleSeconds.isEmpty())
            environment.append(QStringLiteral("VELKIN_OCR_WORKER_IDLE_SECONDS=") + idleSeconds);
        const QString image = sample("dialog.png");
        const auto expected
            = WorkerTextRecognizer({QStringLiteral(VELKIN_OCR_WORKER), {}}).recognizeText(QImage(image));
        QVERIFY(expected);

        QList<qint64> workers;
        for (int call = 0; call < 2; ++call) {
            const Outcome outcome = runVelkinSnap({QStringLiteral("ocr"), image}, environment);
            QCOMPARE(outcome.status, 0);
            QCOMPARE(outcome.out, *expected + QLatin1Char('\n'));
            QCOMPARE(outcome.err, warning);
            // Counted after each run, so one worker that lingers through both runs appears twice.
            workers += processesMentioning(QFile::encodeName(runtime.path()));
        }
        // 2 × workersLeft: 2 for a shared worker that stays, 0 when each run's worker ends with
        // it.
        QCOMPARE(workers.size(), 2 * workersLeft);
        if (workersLeft)
            QCOMPARE(workers.first(), workers.last());
    }

    // The worker runs at the priority of the command that started it, and a
    // command at another priority does not use it but starts its own.
    void workerKeepsTheCallersPriority()
    {
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        auto endWorkers = qScopeGuard([&runtime] { killProcessesMentioning(QFile::encodeName(runtime.path())); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QSet<int> priorities;
        // Niceness 7, then 3, then 7: the third command finds the first command's worker at its
        // own priority and uses it, so two workers remain.
        for (const QString &niceness : {QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("7")}) {
            QProcess command;
            command.setProcessEnvironment(env);
            command.start(QStringLiteral("nice"),
                {QStringLiteral("-n"), niceness, qEnvironmentVariable("VELKIN_SNAP_BINARY"), QStringLiteral("ocr"),
                    sample("dialog.png")});
            QVERIFY(command.waitForFinished(60000));
            QVERIFY(command.readAllStandardOutput().contains("Close without Saving"));
        }
        const QList<qint64> workers = processesMentioning(QFile::encodeName(runtime.path()));
        QCOMPARE(workers.size(), 2);
        for (const qint64 worker : workers) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(worker));
            QVERIFY(stat.open(QIODevice::ReadOnly));
            // The command name in parentheses may contain spaces, so the split starts after the
            // last ')'; nice is field 19 of the whole line, index 16 after that cut.
            const QByteArray fields = stat.readAll();
            // After the command name: state is the first field, nice the 17th.
            priorities.insert(fields.mid(fields.lastIndexOf(')') + 2).split(' ').value(16).toInt());
        }
        const int own = getpriority(PRIO_PROCESS, 0);
        // nice adds to the test's own niceness and the kernel caps the result at 19, so the
        // workers are expected at own + 7 and own + 3, each capped.
        QCOMPARE(priorities, (QSet<int> {std::min(own + 7, 19), std::min(own + 3, 19)}));
    }

    // The worker a command starts holds nothing of the command's: a pipe from
    // the command ends with the command, not with the worker (60 s later).
    void pipeEndsWithTheCommand()
    {
        QTemporaryDir runtime;
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        auto endWorkers = qScopeGuard([&runtime] { killProcessesMentioning(QFile::encodeName(runtime.path())); });
        QProcess pipeline;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Unset so that the default idle time applies and the worker outlives the command by far
        // more than the 30-second wait below.
        env.remove(QStringLiteral("VELKIN_OCR_WORKER_IDLE_SECONDS"));
        pipeline.setProcessEnvironment(env);
        // $0 is the binary and $1 the image. cat reads until every holder of the pipe's write end
        // has closed it, so a worker that kept the write end would hold the pipeline open.
        pipeline.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("\"$0\" ocr \"$1\" | cat"),
                qEnvironmentVariable("VELKIN_SNAP_BINARY"), sample("dialog.png")});
        // A worker holding the pipe would keep cat running and make this wait fail.
        QVERIFY2(pipeline.waitForFinished(30000), "the pipe stayed open after the command");
        QVERIFY(pipeline.readAllStandardOutput().contains("Close without Saving"));
        // The worker is still alive afterwards, so the pipeline did not end because the worker
        // exited.
        QCOMPARE(processesMentioning(QFile::encodeName(runtime.path())).size(), 1);
    }

    void printsNothingForAnImageWithoutText()
    {
        // An image with no text prints nothing and still exits 0.
        const Outcome outcome = runVelkinSnap({QStringLiteral("ocr"), sample("no-text-gradient.png")});
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.out, QString());
    }

    void unreadableFilesExitWithTwoAndTheRestIsStillRead()
    {
        QTemporaryDir dir;
        const QString notAnImage = dir.filePath(QStringLiteral("notes.png"));
        QFile file(notAnImage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are not pixels");
        file.close();
        // Never created.
        const QString missing = dir.filePath(QStringLiteral("missing.png"));
        // Drawing text needs a GUI application; the command reads pixels only.
        const QString drawing = dir.filePath(QStringLiteral("label.svg"));
        QFile svg(drawing);
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="40">)"
                  R"(<text x="5" y="30" font-size="24">Hello</text></svg>)");
        svg.close();

        // Unreadable inputs surround table.png. Each unreadable one gets its own message,
        // table.png is still recognized, and any unreadable input makes the exit status 2.
        const Outcome outcome
            = runVelkinSnap({QStringLiteral("ocr"), missing, sample("table.png"), notAnImage, dir.path(), drawing});
        QCOMPARE(outcome.status, 2);
        QVERIFY2(outcome.err.contains(QStringLiteral("cannot read image '%1': no such file").arg(missing)),
            qPrintable(outcome.err));
        QVERIFY2(
            outcome.err.contains(QStringLiteral("cannot read image '%1'").arg(notAnImage)), qPrintable(outcome.err));
        QVERIFY2(outcome.err.contains(QStringLiteral("cannot read image '%1': is a folder").arg(dir.path())),
            qPrintable(outcome.err));
        QVERIFY2(outcome.err.contains(QStringLiteral("cannot read image '%1': not a raster image").arg(drawing)),
            qPrintable(outcome.err));
        // Text expected from table.png.
        QVERIFY2(outcome.out.contains(QLatin1String("holiday.jpg 2.4 MB Image 12 May")), qPrintable(outcome.out));
    }

    // Only regular files are read, each once: a FIFO would wait for a writer
    // (and a second opening for a second one), a device could go on for
    // ever. The command names the problem, reads the other files and exits
    // with 2.
    void inputThatIsNotAFileIsRefused_data()
    {
        QTest::addColumn<QString>("make"); // shell command making $1, the input
        QTest::addColumn<QString>("writer"); // shell command feeding $1 meanwhile; empty: none
        QTest::addColumn<QString>("problem");
        QTest::newRow("FIFO without a writer")
            << QStringLiteral("mkfifo \"$1\"") << QString() << QStringLiteral("is a FIFO, not a regular file");
        QTest::newRow("FIFO with a writer") << QStringLiteral("mkfifo \"$1\"") << QStringLiteral("cat \"$2\" > \"$1\"")
                                            << QStringLiteral("is a FIFO, not a regular file");
        QTest::newRow("link to a device") << QStringLiteral("ln -s /dev/zero \"$1\"") << QString()
                                          << QStringLiteral("is a device, not a regular file");
        QTest::newRow("link to a folder")
            << QStringLiteral("ln -s / \"$1\"") << QString() << QStringLiteral("is a folder");
    }

    void inputThatIsNotAFileIsRefused()
    {
        QFETCH(QString, make);
        QFETCH(QString, writer);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("input.png"));
        // make runs with $1 set to the input path; the extra "sh" fills $0.
        QCOMPARE(QProcess::execute(QStringLiteral("sh"), {"-c", make, "sh", input}), 0);
        QProcess feeding;
        if (!writer.isEmpty()) {
            // The writer gets the input as $1 and table.png as $2; it blocks on the FIFO until a
            // reader opens it.
            feeding.start(QStringLiteral("sh"), {"-c", writer, "sh", input, sample("table.png")});
            QVERIFY(feeding.waitForStarted());
        }
        // Stops the writer however the function ends.
        auto stopFeeding = qScopeGuard([&feeding] {
            feeding.kill();
            feeding.waitForFinished();
        });

        // The refused input comes first, and table.png after it must still be read.
        const Outcome outcome = runVelkinSnap({QStringLiteral("ocr"), input, sample("table.png")});
        QCOMPARE(outcome.status, 2);
        QVERIFY2(outcome.err.contains(QStringLiteral("cannot read image '%1': %2").arg(input, problem)),
            qPrintable(outcome.err));
        QVERIFY2(outcome.out.contains(QLatin1String("holiday.jpg 2.4 MB Image 12 May")), qPrintable(outcome.out));
    }

    // A recognition that ends without an answer is not "no text": the command
    // says so and fails.
    void workerThatTimesOutOrFailsIsAnError_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("says");
        // Reads every request and never answers.
        QTest::newRow("runs past the limit") << QStringLiteral("cat >/dev/null") << QStringLiteral("timed out");
        QTest::newRow("crashes") << QStringLiteral("exit 3") << QStringLiteral("failed");
    }

    void workerThatTimesOutOrFailsIsAnError()
    {
        QFETCH(QString, script);
        QFETCH(QString, says);
        // A shell script stands in for the worker, with 500 as the limit that the reading-only
        // script runs past.
        const WorkerTextRecognizer recognizer({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, 500});
        QByteArray out, err;
        QBuffer outBuffer(&out), errBuffer(&err);
        outBuffer.open(QIODevice::WriteOnly);
        errBuffer.open(QIODevice::WriteOnly);
        // Runs in this process, with buffers as the output and error streams and two images to
        // read.
        const int status
            = runOcrCommand({sample("dialog.png"), sample("table.png")}, recognizer, &outBuffer, &errBuffer);
        // Status 1 when recognition itself fails, unlike the 2 for unreadable input; nothing is
        // printed on the output stream.
        QCOMPARE(status, 1);
        QCOMPARE(out, QByteArray());
        // One error line per image, each naming the image and saying whether it timed out or
        // failed.
        const QList<QByteArray> lines = err.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        for (const QByteArray &line : lines) {
            QVERIFY2(line.startsWith("velkin-snap: text recognition of '"), line.constData());
            QVERIFY2(line.contains(says.toUtf8()), line.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestOcrCommand)
#include "test_ocr_command.moc"
