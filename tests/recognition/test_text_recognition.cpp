#include "fakes/fake_editor_handoff.h"
#include "fakes/recording_log_sink.h"
#include "library/snap_store.h"
#include "recognition/recognition_queue.h"
#include "recognition/worker_text_recognizer.h"
#include "support/background_tasks.h"
#include "tools/ocr_scoring.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace velkin;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString samplesFolder = QStringLiteral(VELKIN_OCR_SAMPLES);

WorkerTextRecognizer realWorker()
{
    return WorkerTextRecognizer({QStringLiteral(VELKIN_OCR_WORKER), {}});
}

// A stand-in worker written in shell, for what the real one cannot be made to do.
WorkerTextRecognizer shellWorker(const QString &script, int timeoutMilliseconds = 120000)
{
    return WorkerTextRecognizer({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, timeoutMilliseconds});
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Snap snapOf(const QImage &image)
{
    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTimeUtc();
    snap.image = image;
    snap.scale = 1;
    snap.kind = Snap::Kind::area;
    return snap;
}

} // namespace

// Recognition as the app runs it: in the worker process, on screen-like images.
class TestTextRecognition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sampleSetStaysUnderTheErrorCeiling()
    {
        const WorkerTextRecognizer recognizer = realWorker();
        ocrscore::Errors total;
        QStringList report;
        const QStringList images = QDir(samplesFolder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        QVERIFY(images.size() >= 20);
        for (const QString &name : images) {
            const QString expected = readText(samplesFolder + QLatin1Char('/') + name.chopped(4) + ".txt");
            const std::optional<QString> text = recognizer.recognizeText(QImage(samplesFolder + '/' + name));
            if (expected.isEmpty()) {
                QVERIFY2(!text, qPrintable(name + ": " + text.value_or(QString())));
                continue;
            }
            QVERIFY2(text, qPrintable(name + ": no text"));
            // The stored form: no empty line, no line feed at the end.
            QVERIFY2(!text->isEmpty() && !text->contains("\n\n") && !text->endsWith('\n') && !text->startsWith('\n'),
                qPrintable(name));
            const ocrscore::Errors errors = ocrscore::score(*text, expected);
            report.append(QStringLiteral("%1 %2%").arg(name).arg(100 * errors.characterErrorRate(), 0, 'f', 1));
            total += errors;
        }
        qInfo("character error rate %.2f%%, word error rate %.2f%% (%s)", 100 * total.characterErrorRate(),
            100 * total.wordErrorRate(), qPrintable(report.join(", ")));
        QVERIFY2(total.characterErrorRate() < 0.03, qPrintable(report.join(", ")));
        QVERIFY2(total.wordErrorRate() < 0.12, qPrintable(report.join(", ")));
    }

    void twoLinesComeInReadingOrder()
    {
        QImage image(360, 110, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(16, 40), QStringLiteral("Quarterly report"));
        painter.drawText(QPointF(16, 80), QStringLiteral("Draft for review"));
        painter.end();
        QCOMPARE(realWorker().recognizeText(image), std::optional<QString>("Quarterly report\nDraft for review"));
    }

    void workerContract_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("the image arrives on standard input")
            << QStringLiteral("head -c 2; cat >/dev/null") << std::optional<QString>("P6");
        QTest::newRow("thread limit set from the start, low priority")
            << QStringLiteral("cat >/dev/null; echo \"$OMP_THREAD_LIMIT\"; nice") << std::optional<QString>("1\n10");
        QTest::newRow("lines joined, blank ones dropped")
            << QStringLiteral("cat >/dev/null; printf 'one\\n\\n  two  \\n\\n'") << std::optional<QString>("one\ntwo");
        QTest::newRow("no lines: none") << QStringLiteral("cat >/dev/null") << std::optional<QString>();
        QTest::newRow("failure after printing: none")
            << QStringLiteral("cat >/dev/null; echo half; exit 3") << std::optional<QString>();
        QTest::newRow("crash: none") << QStringLiteral("cat >/dev/null; echo half; kill -SEGV $$")
                                     << std::optional<QString>();
        QTest::newRow("worker that does not read its input: none")
            << QStringLiteral("exit 1") << std::optional<QString>();
    }

    void workerContract()
    {
        QFETCH(QString, script);
        QFETCH(std::optional<QString>, text);
        // The worker must get the limit even when the app was started without it.
        qunsetenv("OMP_THREAD_LIMIT");
        RecordingLogSink log;
        QImage image(1200, 800, QImage::Format_RGB32); // more than a pipe holds
        image.fill(Qt::white);
        QCOMPARE(shellWorker(script).recognizeText(image), text);
        QCOMPARE(log.lines(), QStringList());
        qputenv("OMP_THREAD_LIMIT", "1");
    }

    void runawayWorkerIsKilled()
    {
        RecordingLogSink log;
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QElapsedTimer timer;
        timer.start();
        const auto text = shellWorker(QStringLiteral("echo $$ > '%1'; cat >/dev/null; exec sleep 60").arg(pidFile), 800)
                              .recognizeText(image);
        QCOMPARE(text, std::optional<QString>());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        const QString pid = readText(pidFile).trimmed();
        QVERIFY(!pid.isEmpty());
        QVERIFY2(!QFile::exists(QStringLiteral("/proc/") + pid), "the worker still runs");
        QCOMPARE(log.lines(), QStringList());
    }

    // Quitting ends recognitions under way instead of waiting for them.
    void cancellingEndsRecognitionsUnderWay()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("pid"));
        const QString startedAgain = dir.filePath(QStringLiteral("again"));
        WorkerTextRecognizer recognizer
            = shellWorker(QStringLiteral("[ -e '%1' ] && touch '%2'; echo $$ > '%1'; cat >/dev/null; exec sleep 60")
                              .arg(pidFile, startedAgain));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);

        std::optional<QString> text = QStringLiteral("not finished");
        QElapsedTimer timer;
        timer.start();
        std::thread recognition([&] { text = recognizer.recognizeText(image); });
        QTRY_VERIFY_WITH_TIMEOUT(!readText(pidFile).trimmed().isEmpty(), 5000);
        recognizer.cancelAll();
        recognition.join();
        QCOMPARE(text, std::optional<QString>());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(!QFile::exists(QStringLiteral("/proc/") + readText(pidFile).trimmed()), "the worker still runs");

        QCOMPARE(recognizer.recognizeText(image), std::optional<QString>());
        QVERIFY2(!QFile::exists(startedAgain), "a worker started after cancelling");
    }

    void missingWorkerGivesNoneQuietly()
    {
        RecordingLogSink log;
        const WorkerTextRecognizer recognizer({QStringLiteral("/nonexistent/velkin-snap-ocr-worker"), {}});
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::black);
        QCOMPARE(recognizer.recognizeText(image), std::optional<QString>());
        QCOMPARE(recognizer.recognizeText(QImage()), std::optional<QString>());
        QCOMPARE(log.lines(), QStringList());
    }

    // Two captures in quick succession: both are recognised in the background
    // while the main thread goes on, and both texts reach the recent list, the
    // index and the editors.
    void storeGetsTextOfSeveralSnapsInFlight()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("keepOriginals"), true);
        FakeEditorHandoff editors;
        const WorkerTextRecognizer recognizer = realWorker();
        SnapStore store({&settings, dir.filePath(QStringLiteral("snaps"))});
        RecognitionQueue recognition(&recognizer, &store);
        connect(&store, &SnapStore::recognizedTextApplied, &store,
            [&editors](const QString &text, const QUuid &id) { editors.updateRecognizedText(text, id); });

        const Snap dialog = snapOf(QImage(samplesFolder + QStringLiteral("/dialog.png")));
        const Snap table = snapOf(QImage(samplesFolder + QStringLiteral("/table.png")));
        const Snap blank = snapOf(QImage(samplesFolder + QStringLiteral("/no-text-solid.png")));
        QElapsedTimer timer;
        timer.start();
        store.add(dialog);
        store.add(table);
        store.add(blank);
        QVERIFY2(timer.elapsed() < 150, "adding waited for recognition");
        QVERIFY(!store.snaps().at(0).ocrText && !store.snaps().at(1).ocrText && !store.snaps().at(2).ocrText);

        QTRY_COMPARE_WITH_TIMEOUT(editors.textUpdates.size(), 2, 30000);
        waitForBackgroundTasks();
        QCoreApplication::processEvents();
        QCOMPARE(editors.textUpdates.size(), 2); // none for the blank snap

        const auto textOf = [&store](const QUuid &id) {
            for (const Snap &snap : store.snaps()) {
                if (snap.id == id)
                    return snap.ocrText;
            }
            return std::optional<QString>();
        };
        QVERIFY(textOf(dialog.id) && textOf(dialog.id)->contains(QLatin1String("Unsaved Changes")));
        QVERIFY(textOf(table.id) && textOf(table.id)->contains(QLatin1String("Name Size Type Modified")));
        QCOMPARE(textOf(blank.id), std::optional<QString>());
        for (const auto &[text, id] : editors.textUpdates)
            QCOMPARE(std::optional<QString>(text), textOf(id));

        QCOMPARE(store.index().size(), 3);
        for (const IndexEntry &entry : store.index())
            QCOMPARE(entry.ocrText, textOf(QUuid::fromString(entry.id)));
        const QString onDisk = readText(store.indexFilePath());
        QVERIFY(onDisk.contains(QLatin1String("Unsaved Changes")));
        QVERIFY(onDisk.contains(QLatin1String("holiday.jpg")));
    }
};

QTEST_MAIN(TestTextRecognition)
#include "test_text_recognition.moc"
