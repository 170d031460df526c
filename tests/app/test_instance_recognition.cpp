/*
 * Checks that `ocr` and `redact` give the same exit status, standard output, standard error and
 * written image whether they recognise an image themselves or hand it to a running instance. Each
 * check first runs the real program in a Session with no instance to get the expected Outcome. It
 * then runs again in a fresh Session, against either a started instance or a QLocalServer
 * listening on that Session's socket path and giving unusable answers. Session points the XDG
 * folders into its own temporary directory, so runs never share an instance, a socket or settings.
 * compareOutcomes then checks every field.
 */
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// status stays -1 when run could not bring the process to a normal exit, because run then returns
// a default Outcome; the tests reject such runs by checking status >= 0.
struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
    QByteArray written; // the image a redaction wrote, if any
};

// The private folders of one user session: with an instance running in it,
// or none.
class Session
{
public:
    // The runtime folder is made owner-only before it is named as XDG_RUNTIME_DIR. The config and
    // data folders are only named, not created. Display and session-bus variables are dropped and
    // the offscreen platform is forced, so child processes need no window system.
    Session()
    {
        QDir root(m_dir.path());
        root.mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            m_env.remove(QString::fromLatin1(name));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    }

    // Only a Session whose instance was started has something to stop. It is asked to stop with
    // the `quit` command and given ten seconds, then killed if it is still running. The last wait
    // reaps it in either case.
    ~Session()
    {
        if (m_instance.state() == QProcess::NotRunning)
            return;
        run(QStringLiteral(VELKIN_SNAP), {QStringLiteral("quit")});
        if (!m_instance.waitForFinished(10000))
            m_instance.kill();
        m_instance.waitForFinished();
    }

    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("runtime")); }
    // startInstance waits for this path to appear. In unusableAnswerFallsBack a fake server
    // listens here instead, with no instance started.
    QString socketPath() const { return runtimeDir() + QStringLiteral("/velkin-snap.socket"); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // The instance's own output is discarded. It counts as ready once its socket file exists,
    // which is waited for up to 20 seconds. If the file never appears this returns false, and the
    // destructor still stops the process.
    bool startInstance()
    {
        m_instance.setProcessEnvironment(m_env);
        m_instance.setStandardOutputFile(QProcess::nullDevice());
        m_instance.setStandardErrorFile(QProcess::nullDevice());
        m_instance.start(QStringLiteral(VELKIN_SNAP), {QStringLiteral("--instance")});
        return QTest::qWaitFor([this] { return QFile::exists(socketPath()); }, 20000);
    }

    // Runs `program`; "OUT" among the arguments is a fresh output file, read
    // back afterwards. Waits in the event loop, so that a fake instance of
    // the test's own can answer meanwhile.
    Outcome run(const QString &program, QStringList arguments)
    {
        // Each run gets its own numbered name (out-1.png, out-2.png, …), so a file left by an
        // earlier run in the same Session cannot be read back as this run's output.
        const QString output = file(QStringLiteral("out-%1.png").arg(++m_runs));
        // The pattern is anchored at both ends, so only an argument that is exactly OUT is
        // replaced, and a path that merely contains those letters is left alone.
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), output);
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(program, arguments);
        // If the program fails to start or has not exited within 100 seconds, it is killed and
        // reaped, and the default Outcome with status -1 is returned.
        if (!process.waitForStarted()
            || !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 100000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        // A crash is treated like a timeout, so only runs that exited normally are ever compared.
        if (process.exitStatus() != QProcess::NormalExit)
            return {};
        Outcome outcome {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError(), {}};
        // If the program wrote nothing, open fails and written stays empty, which matches an
        // expected run that also wrote nothing.
        QFile written(output);
        if (written.open(QIODevice::ReadOnly))
            outcome.written = written.readAll();
        return outcome;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_instance;
    int m_runs = 0;
};

// QCOMPARE returns from this helper at the first mismatching field. The failure is still recorded
// for the running test, but the caller carries on with its next line.
void compareOutcomes(const Outcome &actual, const Outcome &expected)
{
    QCOMPARE(actual.status, expected.status);
    QCOMPARE(actual.out, expected.out);
    QCOMPARE(actual.err, expected.err);
    QCOMPARE(actual.written, expected.written);
}

// The folder comes from a build-time macro, and name is appended after a slash.
QString ocrSample(const char *name)
{
    return QStringLiteral(VELKIN_OCR_SAMPLES "/") + QLatin1String(name);
}

QString sensitiveSample(const char *name)
{
    return QStringLiteral(VELKIN_SENSITIVE_SAMPLES "/") + QLatin1String(name);
}

} // namespace

// `ocr` and `redact` while an instance runs: the image goes to the
// instance's worker, and what the command prints or writes is exactly what
// it does on its own.
class TestInstanceRecognition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A copy of the program with no worker beside it: its answers can
        // only come from the instance's worker.
        QVERIFY(m_bin.isValid());
        // m_bin is a new, empty temporary folder, so nothing already sits at the copy's path and
        // the copy can succeed.
        QVERIFY(QFile::copy(QStringLiteral(VELKIN_SNAP), workerlessProgram()));
        // One byte over what a command reads of an image file.
        QFile big(oversized());
        QVERIFY(big.open(QIODevice::WriteOnly));
        // resize grows the empty file to (256 << 20) + 1 = 268,435,457 bytes without writing any
        // data. The same file serves both oversized rows.
        QVERIFY(big.resize((qint64(256) << 20) + 1));
    }

    // The rows cover one image, several images, a missing file among present ones, an oversized
    // file for each command, --list with and without --kinds, and a redaction written to OUT,
    // whose bytes are compared as well.
    void answersAsOnItsOwn_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("ocr code, dark") << QStringList {QStringLiteral("ocr"), ocrSample("code-dark-dejavu-9.png")};
        QTest::newRow("ocr several, one without text")
            << QStringList {QStringLiteral("ocr"), ocrSample("dialog-dark-noto-12-scale2.png"),
                   ocrSample("blank-swatches-light.png"), ocrSample("sheet-light-liberation-10.png")};
        QTest::newRow("ocr a missing file among others")
            << QStringList {QStringLiteral("ocr"), ocrSample("menu-dark-dejavu-10.png"), file("missing.png")};
        QTest::newRow("ocr oversized") << QStringList {QStringLiteral("ocr"), oversized()};
        QTest::newRow("redact --list browser") << QStringList {
            QStringLiteral("redact"), sensitiveSample("browser-dark-liberation-13.png"), QStringLiteral("--list")};
        QTest::newRow("redact --list form, scale 2") << QStringList {
            QStringLiteral("redact"), sensitiveSample("form-light-noto-12-scale2.png"), QStringLiteral("--list")};
        QTest::newRow("redact --list terminal, some kinds")
            << QStringList {QStringLiteral("redact"), sensitiveSample("terminal-dark-liberation-13.png"),
                   QStringLiteral("--list"), QStringLiteral("--kinds"), QStringLiteral("email,token,ip")};
        QTest::newRow("redact --list text-free") << QStringList {
            QStringLiteral("redact"), sensitiveSample("textfree-dark-dejavu-12-scale2.png"), QStringLiteral("--list")};
        QTest::newRow("redact to a file") << QStringList {QStringLiteral("redact"),
            sensitiveSample("chat-light-liberation-13.png"), QStringLiteral("-o"), QStringLiteral("OUT")};
        QTest::newRow("redact oversized")
            << QStringList {QStringLiteral("redact"), oversized(), QStringLiteral("--list")};
    }

    // The program copied into m_bin runs against a started instance. Rows that fail, such as a
    // missing or oversized file, must also match in exit status and messages.
    void answersAsOnItsOwn()
    {
        QFETCH(QStringList, arguments);
        Session alone;
        const Outcome expected = alone.run(QStringLiteral(VELKIN_SNAP), arguments);
        // Without this check, two runs that both failed would return equal default Outcomes and
        // pass the comparison.
        QVERIFY(expected.status >= 0);
        Session served;
        QVERIFY(served.startInstance());
        compareOutcomes(served.run(workerlessProgram(), arguments), expected);
    }

    // An older instance refuses the request, a broken one garbles or drops
    // it: the command recognises on its own and prints what it always does.
    void unusableAnswerFallsBack_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("answer"); // empty: hangs up without one

        const QStringList ocr {QStringLiteral("ocr"), ocrSample("notice-dark-dejavu-11.png")};
        const QStringList redact {
            QStringLiteral("redact"), sensitiveSample("email-dark-liberation-13.png"), QStringLiteral("--list")};
        // The answers are a refusal, a malformed payload, a reply of the other kind, a reported
        // failure and a hang-up. None of them may change the command's outcome.
        QTest::newRow("ocr, refused") << ocr << QByteArray("error");
        QTest::newRow("ocr, garbled") << ocr << QByteArray("text %%%not base64");
        QTest::newRow("ocr, answered for words") << ocr << QByteArray("words ");
        QTest::newRow("ocr, recognition failed there") << ocr << QByteArray("failed");
        QTest::newRow("ocr, no answer") << ocr << QByteArray();
        QTest::newRow("redact, refused") << redact << QByteArray("error");
        QTest::newRow("redact, garbled words") << redact << QByteArray("words " + QByteArray("0\t1\t2").toBase64());
        QTest::newRow("redact, answered for text") << redact << QByteArray("no-text");
    }

    // The expected outcome comes from a run with no instance. The second run has no instance
    // either: only the fake server listens on the socket path.
    void unusableAnswerFallsBack()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, answer);
        Session alone;
        const Outcome expected = alone.run(QStringLiteral(VELKIN_SNAP), arguments);
        QVERIFY(expected.status >= 0);

        Session faulty;
        QLocalServer fake;
        // Listening on this Session's socket path makes the command find the fake where an
        // instance's socket would be.
        QVERIFY(fake.listen(faulty.socketPath()));
        QStringList requests;
        // Each socket answers one line only. The "answered" property makes later readyRead signals
        // do nothing, and the socket is closed after the reply.
        connect(&fake, &QLocalServer::newConnection, this, [&] {
            QLocalSocket *caller = fake.nextPendingConnection();
            connect(caller, &QLocalSocket::readyRead, caller, [&, caller] {
                // readyRead can arrive before a whole line has, so nothing happens until
                // canReadLine is true.
                if (!caller->canReadLine() || caller->property("answered").toBool())
                    return;
                caller->setProperty("answered", true);
                const QByteArray line = caller->readLine().trimmed();
                // The byte count left out.
                const QString words = QString::fromUtf8(line);
                // section(' ', 0, 0) keeps the first word and section(' ', 2) keeps everything
                // from the third word on. A line "with-bytes N recognize-text" is therefore
                // recorded as "with-bytes recognize-text", and a bare "ping" as "ping " with a
                // trailing space.
                requests.append(words.section(u' ', 0, 0) + u' ' + words.section(u' ', 2));
                // A ping always gets "ok", so the command goes on to send the image. The request
                // after it gets the row's answer, or no reply at all when answer is empty.
                if (line == "ping")
                    caller->write("ok\n");
                else if (!answer.isEmpty())
                    caller->write(answer + '\n');
                caller->flush();
                // The connection is closed after every reply, so each request arrives on a
                // connection of its own.
                caller->disconnectFromServer();
            });
        });
        // requests is filled by the slots above while this run is going on.
        compareOutcomes(faulty.run(QStringLiteral(VELKIN_SNAP), arguments), expected);
        // It did ask, with the image, before recognising on its own.
        const QString asked = arguments.first() == QLatin1String("ocr") ? QStringLiteral("recognize-text")
                                                                        : QStringLiteral("recognize-words");
        // Exactly two requests must arrive, a ping followed by one image request, which shows the
        // command neither skipped the instance nor retried after the bad answer.
        QCOMPARE(requests, (QStringList {QStringLiteral("ping "), QStringLiteral("with-bytes ") + asked}));
    }

private:
    // The copy keeps the program's file name but sits alone in m_bin.
    QString workerlessProgram() const { return m_bin.filePath(QStringLiteral("velkin-snap")); }
    QString oversized() const { return m_bin.filePath(QStringLiteral("oversized.png")); }
    // Used for missing.png, which nothing creates in m_bin.
    QString file(const QString &name) const { return m_bin.filePath(name); }

    // Created once for the whole test case; it holds the copied program and the oversized file for
    // every row.
    QTemporaryDir m_bin;
};

// The test itself needs no GUI. The programs it starts get the offscreen platform from Session.
QTEST_GUILESS_MAIN(TestInstanceRecognition)
#include "test_instance_recognition.moc"
