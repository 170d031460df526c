#include "recognition/worker_text_recognizer.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

namespace {

struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the real executable without a display or a session bus, as a script on
// a server would.
Outcome runVelkinSnap(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("VELKIN_SNAP_BINARY"), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError())};
}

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
        if (qEnvironmentVariable("VELKIN_SNAP_BINARY").isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    void printsWhatTheAppWouldStore()
    {
        const QString image = sample("dialog.png");
        const WorkerTextRecognizer recognizer({QStringLiteral(VELKIN_OCR_WORKER), {}});
        const auto stored = recognizer.recognizeText(QImage(image));
        QVERIFY(stored);
        QVERIFY2(stored->contains(QLatin1String("Close without Saving Cancel Save")), qPrintable(*stored));

        const Outcome outcome = runVelkinSnap({QStringLiteral("ocr"), image});
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.err, QString());
        QCOMPARE(outcome.out, *stored + QLatin1Char('\n'));
    }

    void printsNothingForAnImageWithoutText()
    {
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
        const QString missing = dir.filePath(QStringLiteral("missing.png"));

        const Outcome outcome
            = runVelkinSnap({QStringLiteral("ocr"), missing, sample("table.png"), notAnImage, dir.path()});
        QCOMPARE(outcome.status, 2);
        QVERIFY2(outcome.err.contains(QStringLiteral("cannot read image '%1': no such file").arg(missing)),
            qPrintable(outcome.err));
        QVERIFY2(
            outcome.err.contains(QStringLiteral("cannot read image '%1'").arg(notAnImage)), qPrintable(outcome.err));
        QVERIFY2(outcome.err.contains(QStringLiteral("cannot read image '%1': is a folder").arg(dir.path())),
            qPrintable(outcome.err));
        QVERIFY2(outcome.out.contains(QLatin1String("holiday.jpg 2.4 MB Image 12 May")), qPrintable(outcome.out));
    }
};

QTEST_GUILESS_MAIN(TestOcrCommand)
#include "test_ocr_command.moc"
