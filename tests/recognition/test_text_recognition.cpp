/*
 * Runs recognition the way the app does, in a worker process fed one image at a time, and checks
 * it from several sides. The sample test runs the engine in this process and scores each half of
 * the sample set against its expected text. Other tests drive real and shell-script workers
 * through the line protocol: a byte-count line, then the grey PGM bytes, answered by "ok N" and N
 * lines, where anything else means no text. They also cover the worker's lifetime: reuse, restart,
 * reaping, the time limit and cancelling. The last test follows texts from the store through
 * background tasks to the editors and the index. OMP_THREAD_LIMIT and MARK are environment
 * variables that the tests set and clear, and the workers they start inherit them.
 */
#include "app/recognition_wiring.h"
#include "fakes/fake_editor_handoff.h"
#include "fakes/recording_log_sink.h"
#include "library/snap_store.h"
#include "recognition/tesseract/tesseract_text_recognizer.h"
#include "recognition/worker_text_recognizer.h"
#include "support/background_tasks.h"
#include "tools/ocr_scoring.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

using namespace velkin;

// Registered so that an optional text can be a QTest data column, read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Holds the tuning and validation folders, each with PNG images and a .txt of the same base name
// holding the text a reader sees; an empty .txt marks an image with no text.
const QString samplesFolder = QStringLiteral(VELKIN_OCR_SAMPLES);

// Program only, no arguments, and the default time limit.
WorkerTextRecognizer realWorker()
{
    return WorkerTextRecognizer({QStringLiteral(VELKIN_OCR_WORKER), {}});
}

// A stand-in worker written in shell, for what the real one cannot be made to do.
WorkerTextRecognizer shellWorker(const QString &script, int timeoutMilliseconds = 120000)
{
    // The third field is the time limit in milliseconds; the generous default means only
    // runawayWorkerIsKilled, with 800, ever reaches it.
    return WorkerTextRecognizer({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, timeoutMilliseconds});
}

// A file that cannot be opened reads as an empty string, which the tests take as "not written yet"
// or "no text expected".
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A new snap with no ocrText, so the store starts without text for it and recognition has to
// supply it.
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
    // Both halves of the sample set: the one the page preparation was tuned
    // on and the one it never was. Recognition runs here in this process
    // (the worker prints exactly textLines of the engine's lines), so that
    // every line the line rule leaves out can be checked against the text a
    // reader sees: no word of it may be lost.
    void sampleHalvesStayUnderTheirCeilings_data()
    {
        QTest::addColumn<QString>("half");
        QTest::newRow("tuning") << QStringLiteral("tuning");
        QTest::newRow("validation") << QStringLiteral("validation");
    }

    void sampleHalvesStayUnderTheirCeilings()
    {
        // The row name is also the subfolder name.
        QFETCH(QString, half);
        const QDir folder(samplesFolder + QLatin1Char('/') + half);
        const TesseractTextRecognizer recognizer;
        ocrscore::Errors total;
        QStringList report;
        const QStringList images = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        // A floor on the sample count, so that a folder that moved or emptied cannot pass with an
        // error rate over nothing.
        QVERIFY(images.size() >= 25);
        int textFree = 0;
        for (const QString &name : images) {
            // chopped(4) drops ".png", so "dialog.png" pairs with "dialog.txt".
            const QString expected = readText(folder.filePath(name.chopped(4) + ".txt"));
            const auto read = recognizer.readLines(QImage(folder.filePath(name)));
            QVERIFY2(read, qPrintable(name));
            const QStringList kept = textLines(*read);
            const std::optional<QString> text = joinRecognizedLines(kept);
            // With no expected text, the line rule must leave nothing, so the joined result has to
            // be none; such images are not scored.
            if (expected.isEmpty()) {
                ++textFree;
                QVERIFY2(!text, qPrintable(name + ": " + text.value_or(QString())));
                continue;
            }
            QVERIFY2(text, qPrintable(name + ": no text"));
            const QStringList expectedWords = expected.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            // Kept lines are joined and split on single spaces into a set of words, which every
            // word the engine read is checked against.
            const QStringList keptList = kept.join(' ').split(' ');
            const QSet<QString> keptWords(keptList.begin(), keptList.end());
            for (const RecognizedLine &line : *read) {
                for (const RecognizedWord &word : line) {
                    const QString w = word.text.trimmed();
                    // A word left out only fails when the reader's text holds it; noise the line
                    // rule drops is allowed to go.
                    QVERIFY2(keptWords.contains(w) || !expectedWords.contains(w),
                        qPrintable(QStringLiteral("%1: \"%2\" was left out").arg(name, w)));
                }
            }
            // The errors are summed over the half before the rates are taken, so the ceilings
            // apply to the whole half, not to each image; the report lists each image's own rate,
            // such as "dialog.png 1.2%".
            const ocrscore::Errors errors = ocrscore::score(*text, expected);
            report.append(QStringLiteral("%1 %2%").arg(name).arg(100 * errors.characterErrorRate(), 0, 'f', 1));
            total += errors;
        }
        // Both halves must include a few text-free images, so the "none" path is always exercised.
        QVERIFY(textFree >= 3);
        qInfo("%s: character error rate %.2f%%, word error rate %.2f%% (%s)", qPrintable(half),
            100 * total.characterErrorRate(), 100 * total.wordErrorRate(), qPrintable(report.join(", ")));
        QVERIFY2(total.characterErrorRate() < 0.03, qPrintable(report.join(", ")));
        QVERIFY2(total.wordErrorRate() < 0.15, qPrintable(report.join(", ")));
    }

    void twoLinesComeInReadingOrder()
    {
        // Two lines drawn 40 px apart; the answer must list the upper one first, joined by a line
        // feed.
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
        // Only the grey of each pixel is sent, as one byte.
        QTest::newRow("the grey image follows its byte count")
            << QStringLiteral("read n; m=$(head -c 2); head -c $((n - 2)) >/dev/null; printf 'ok 1\n%s\n' \"$m\"")
            << std::optional<QString>("P5");
        QTest::newRow("thread limit set from the start, lowest priority")
            << QStringLiteral("read n; head -c $n >/dev/null; printf 'ok 2\n%s\n%s\n' \"$OMP_THREAD_LIMIT\" $(nice)")
            << std::optional<QString>("1\n19");
        QTest::newRow("lines joined, blank ones dropped")
            << QStringLiteral("read n; head -c $n >/dev/null; printf 'ok 4\none\n\n  two  \n\n'")
            << std::optional<QString>("one\ntwo");
        QTest::newRow("no lines: none") << QStringLiteral("read n; head -c $n >/dev/null; echo 'ok 0'")
                                        << std::optional<QString>();
        QTest::newRow("the worker says it failed: none")
            << QStringLiteral("read n; head -c $n >/dev/null; echo failed") << std::optional<QString>();
        QTest::newRow("crash in the middle of the answer: none")
            << QStringLiteral("read n; head -c $n >/dev/null; printf 'ok 2\nhalf\n'; kill -SEGV $$")
            << std::optional<QString>();
        QTest::newRow("garbled answer: none")
            << QStringLiteral("read n; head -c $n >/dev/null; echo hello") << std::optional<QString>();
        QTest::newRow("worker that does not read its input: none")
            << QStringLiteral("exit 1") << std::optional<QString>();
    }

    void workerContract()
    {
        QFETCH(QString, script);
        QFETCH(std::optional<QString>, text);
        // The worker must get the limit even when the app was started without it.
        qunsetenv("OMP_THREAD_LIMIT");
        // Every failure row must still give none without writing to the log.
        RecordingLogSink log;
        QImage image(1200, 800, QImage::Format_RGB32); // more than a socket buffer holds
        image.fill(Qt::white);
        // In the "exit 1" row the worker ends without reading, so the write of this large image
        // meets a closed pipe and must end as none.
        QCOMPARE(shellWorker(script).recognizeText(image), text);
        QCOMPARE(log.lines(), QStringList());
        qputenv("OMP_THREAD_LIMIT", "1");
    }

    // One worker serves image after image; one that crashed, or ended
    // itself while idle, is started again for the next image.
    void workerLivesOnAndIsStartedAgain_data()
    {
        // Each script answers with its own pid ($$), so equal texts mean the same process served
        // both images.
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("firstGivesText");
        QTest::addColumn<bool>("samePid");
        QTest::newRow("long-lived") << QStringLiteral(
            "while read n; do head -c $n >/dev/null; printf 'ok 1\n%s\n' $$; done")
                                    << true << true;
        // The worker ends after one answer, so each of the three images starts a new one.
        QTest::newRow("ends after each image")
            << QStringLiteral("read n; head -c $n >/dev/null; printf 'ok 1\n%s\n' $$; exit 0") << true << false;
        // The first start finds no MARK file, creates it and crashes; the restarted worker finds
        // it and answers, so only the first image gives none.
        QTest::newRow("crashes on the first image") << QStringLiteral(
            "read n; head -c $n >/dev/null; [ -e \"$MARK\" ] || { touch \"$MARK\"; kill -SEGV $$; }; "
            "printf 'ok 1\n%s\n' $$") << false << false;
    }

    void workerLivesOnAndIsStartedAgain()
    {
        QFETCH(QString, script);
        QFETCH(bool, firstGivesText);
        QFETCH(bool, samePid);
        QTemporaryDir dir;
        // The path does not exist yet; the worker inherits it through the environment.
        qputenv("MARK", dir.filePath(QStringLiteral("crashed")).toLocal8Bit());
        const WorkerTextRecognizer recognizer = shellWorker(script);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        const std::optional<QString> first = recognizer.recognizeText(image);
        QThread::msleep(100); // a worker that ends has ended by now
        const std::optional<QString> second = recognizer.recognizeText(image);
        const std::optional<QString> third = recognizer.recognizeText(image);
        qunsetenv("MARK");
        QCOMPARE(bool(first), firstGivesText);
        QVERIFY(second && third);
        // For one-shot workers, second and third come from different processes, so their pids
        // differ.
        QCOMPARE(second == third, samePid);
        // When the first call crashed, there is no pid to compare with the later ones.
        if (first)
            QCOMPARE(first == second, samePid);
    }

    // A worker that ends itself (idle for long) does not stay behind as a
    // zombie until the next image comes.
    void workerThatEndsIsReapedAtOnce()
    {
        // The answer is the worker's pid, which is then looked for under /proc.
        const WorkerTextRecognizer recognizer
            = shellWorker(QStringLiteral("read n; head -c $n >/dev/null; printf 'ok 1\n%s\n' $$; exit 0"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        const std::optional<QString> pid = recognizer.recognizeText(image);
        QVERIFY(pid && !pid->isEmpty());
        // A zombie keeps its /proc entry until it is reaped.
        QTRY_VERIFY2_WITH_TIMEOUT(
            !QFile::exists(QStringLiteral("/proc/") + *pid), "the ended worker is a zombie", 3000);
    }

    // Calls from several threads take turns on the one worker, each getting
    // its own answer.
    void concurrentCallsTakeTurns()
    {
        QTemporaryDir dir;
        const QString busy = dir.filePath(QStringLiteral("busy"));
        // The worker answers with n, the byte count it read, so each thread can tell its own
        // answer. The busy file is held for 0.1 s per image; finding it already there means two
        // images overlapped, and "overlap" is then written to the worker's stderr.
        const WorkerTextRecognizer recognizer = shellWorker(
            QStringLiteral("while read n; do head -c $n >/dev/null; [ -e '%1' ] && echo overlap >&2; touch '%1'; "
                           "sleep 0.1; rm '%1'; printf 'ok 1\\n%s\\n' $n; done")
                .arg(busy));
        std::vector<std::optional<QString>> results(3);
        std::vector<QByteArray> sizes;
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            // Widths of 20, 30 and 40 give three PGM files of different sizes, so the answers
            // cannot be swapped without notice.
            QImage image(20 + 10 * i, 20, QImage::Format_RGB32);
            image.fill(Qt::white);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // Encoded the way the first contract row shows the recognizer encodes, so the byte
            // count matches the n the worker reads.
            image.convertToFormat(QImage::Format_Grayscale8).save(&buffer, "PGM");
            sizes.push_back(QByteArray::number(bytes.size()));
            threads.emplace_back(
                [&recognizer, &results, image, i] { results[size_t(i)] = recognizer.recognizeText(image); });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(results[size_t(i)], std::optional<QString>(QString::fromLatin1(sizes[size_t(i)])));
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
        // exec swaps the shell for sleep under the same pid, so the pid in the file is the process
        // that has to be killed once the 800 ms limit runs out.
        const WorkerTextRecognizer recognizer = shellWorker(
            QStringLiteral("echo $$ > '%1'; read n; head -c $n >/dev/null; exec sleep 60").arg(pidFile), 800);
        QCOMPARE(recognizer.recognizeText(image), std::optional<QString>());
        // Well under the 60 s sleep: the limit ended the call, not the worker's own exit.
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
        // The first start writes the pid file; any later start finds it and creates the "again"
        // file.
        WorkerTextRecognizer recognizer = shellWorker(
            QStringLiteral("[ -e '%1' ] && touch '%2'; echo $$ > '%1'; read n; head -c $n >/dev/null; exec sleep 60")
                .arg(pidFile, startedAgain));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);

        std::optional<QString> text = QStringLiteral("not finished");
        QElapsedTimer timer;
        timer.start();
        std::thread recognition([&] { text = recognizer.recognizeText(image); });
        // Cancel only once the worker is running, so that a recognition is really under way.
        QTRY_VERIFY_WITH_TIMEOUT(!readText(pidFile).trimmed().isEmpty(), 5000);
        recognizer.cancelAll();
        recognition.join();
        QCOMPARE(text, std::optional<QString>());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(!QFile::exists(QStringLiteral("/proc/") + readText(pidFile).trimmed()), "the worker still runs");

        // After cancelAll, calls give none at once and start no new worker.
        QCOMPARE(recognizer.recognizeText(image), std::optional<QString>());
        QVERIFY2(!QFile::exists(startedAgain), "a worker started after cancelling");
    }

    void missingWorkerGivesNoneQuietly()
    {
        RecordingLogSink log;
        const WorkerTextRecognizer recognizer({QStringLiteral("/nonexistent/velkin-snap-ocr-worker"), {}});
        QImage image(40, 40, QImage::Format_RGB32);
        // Both an ordinary image and a null one give none, and nothing is logged.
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
        // Set in the settings file the store reads.
        settings.setValue(QStringLiteral("keepOriginals"), true);
        FakeEditorHandoff editors;
        const WorkerTextRecognizer recognizer = realWorker();
        SnapStore store({&settings, dir.filePath(QStringLiteral("snaps"))});
        // Connects the store's new snaps to the recognizer and sends the results to the store and
        // the editors.
        wireRecognition(&recognizer, &store, &editors);

        const Snap dialog = snapOf(QImage(samplesFolder + QStringLiteral("/tuning/dialog.png")));
        const Snap table = snapOf(QImage(samplesFolder + QStringLiteral("/tuning/table.png")));
        const Snap blank = snapOf(QImage(samplesFolder + QStringLiteral("/tuning/no-text-solid.png")));
        store.add(dialog);
        store.add(table);
        store.add(blank);
        // Adding does not wait for recognition; all three snaps start without text.
        QVERIFY(!store.snaps().at(0).ocrText && !store.snaps().at(1).ocrText && !store.snaps().at(2).ocrText);

        QTRY_COMPARE_WITH_TIMEOUT(editors.textUpdates.size(), 2, 30000);
        // Lets any late third update finish and be delivered before the count is checked again.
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
        // Each editor update is a (text, id) pair, and its text must match what the store kept for
        // that snap.
        for (const auto &[text, id] : editors.textUpdates)
            QCOMPARE(std::optional<QString>(text), textOf(id));

        // The blank snap is indexed too, with no text.
        QCOMPARE(store.index().size(), 3);
        for (const IndexEntry &entry : store.index())
            QCOMPARE(entry.ocrText, textOf(QUuid::fromString(entry.id)));
        // Both recognised texts must also reach the index file on disk, not only the index in
        // memory.
        const QString onDisk = readText(store.indexFilePath());
        QVERIFY(onDisk.contains(QLatin1String("Unsaved Changes")));
        QVERIFY(onDisk.contains(QLatin1String("holiday.jpg")));
    }
};

QTEST_MAIN(TestTextRecognition)
#include "test_text_recognition.moc"
