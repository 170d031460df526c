// A burst of kept snaps with text recognition running, as the store sees it:
// how long each original takes to reach the disk after its snap was added.
//
// Usage: originals_burst_bench WORKER SAMPLES_FOLDER [COUNT] [INTERVAL_MS]
// WORKER is velkin-snap-ocr-worker; the screen-sized snaps are tiled from the
// images in SAMPLES_FOLDER, so that both PNG encoding and recognition see
// real interface text.

#include "library/snap_store.h"
#include "recognition/recognition_queue.h"
#include "recognition/worker_text_recognizer.h"
#include "support/background_tasks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velkin;

namespace {

// Tiles every PNG in the samples folder, in name order, left to right into a grey 1920x1080 frame.
// When the next tile would cross the right edge, it starts a new row below the tallest tile of the
// row before. It stops once a row would start at or below the bottom edge. `variant` rotates which
// file comes first, so with four files variant 1 starts at the second and ends with the first. An
// empty folder leaves a plain grey frame, since the modulo is only reached inside the loop.
QImage screenLikeImage(const QString &samples, int variant)
{
    QImage screen(1920, 1080, QImage::Format_RGB32);
    screen.fill(QColor(90, 90, 90));
    QPainter painter(&screen);
    const QFileInfoList files = QDir(samples).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    int x = 0, y = 0, rowHeight = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QImage tile(files.at((i + variant) % files.size()).filePath());
        if (x + tile.width() > screen.width()) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (y >= screen.height())
            break;
        painter.drawImage(x, y, tile);
        x += tile.width();
        rowHeight = std::max(rowHeight, tile.height());
    }
    return screen;
}

// Sorts a copy, leaving the caller's values alone. For an even count it returns the upper of the
// two middle values (four values give index 2), and 0 when there are none.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: originals_burst_bench WORKER SAMPLES_FOLDER [COUNT] [INTERVAL_MS]\n");
        return 2;
    }
    const QString worker = QString::fromLocal8Bit(argv[1]);
    const QString samples = QString::fromLocal8Bit(argv[2]);
    // COUNT and INTERVAL_MS both default to 50; atoi turns text that is not a number into 0.
    const int count = argc > 3 ? std::atoi(argv[3]) : 50;
    const int intervalMs = argc > 4 ? std::atoi(argv[4]) : 50;

    std::vector<QImage> images;
    // The adder cycles through these frames, so snap i uses image i % 4.
    for (int i = 0; i < 4; ++i)
        images.push_back(screenLikeImage(samples, i));

    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    // The store reads this temporary settings file with keepOriginals on, which is what makes it
    // write the PNG originals the watcher waits for.
    settings.setValue(QStringLiteral("keepOriginals"), true);
    WorkerTextRecognizer recognizer({worker, {}});
    SnapStore store({&settings, dir.filePath(QStringLiteral("snaps"))});
    RecognitionQueue recognition(&recognizer, &store);

    QElapsedTimer clock;
    clock.start();
    // Times are milliseconds since the clock started; -1 marks a time not yet seen.
    std::vector<double> added(count, -1), written(count, -1);
    std::vector<QString> files(count);
    int next = 0;

    QTimer adder;
    QObject::connect(&adder, &QTimer::timeout, [&] {
        if (next >= count) {
            adder.stop();
            return;
        }
        Snap snap;
        snap.id = QUuid::createUuid();
        snap.createdAt = QDateTime::currentDateTimeUtc();
        snap.image = images[next % images.size()];
        snap.scale = 1;
        snap.kind = Snap::Kind::fullScreen;
        // The expected original path is recorded before add(): the snaps folder, the snap id as a
        // string, then ".png". The watcher takes the appearance of this file as the original being
        // on disk.
        files[next] = store.snapsFolder() + QLatin1Char('/') + uuidString(snap.id) + QStringLiteral(".png");
        // The time is taken just before add(), so each lag also counts whatever add() itself does
        // synchronously.
        added[next] = clock.nsecsElapsed() / 1e6;
        store.add(snap);
        ++next;
    });
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The loop quits only after every snap has been added and every expected file has been
        // seen, so a file that never appears keeps the event loop running.
        bool all = next >= count;
        for (int i = 0; i < next; ++i) {
            if (written[i] < 0 && QFileInfo::exists(files[i]))
                written[i] = clock.nsecsElapsed() / 1e6;
            all = all && written[i] >= 0;
        }
        if (all)
            QCoreApplication::quit();
    });
    adder.start(intervalMs);
    // Polling every 2 ms means a write is noticed a little after it lands, so each lag reads
    // slightly high.
    watcher.start(2);
    QCoreApplication::exec();
    const double lastWritten = *std::max_element(written.begin(), written.end());

    std::vector<double> lags;
    for (int i = 0; i < count; ++i)
        lags.push_back(written[i] - added[i]);
    std::printf("%d snaps, one every %d ms, recognition running\n", count, intervalMs);
    std::printf("original on disk after its snap was added: median %.0f ms, max %.0f ms\n", median(lags),
        *std::max_element(lags.begin(), lags.end()));
    // Measured from the last add only. For example, a last add at 2450 ms and a last file at 2900
    // ms print 450 ms.
    std::printf("last original on disk %.0f ms after the last snap was added\n", lastWritten - added.back());
    // Outstanding recognition is cancelled and background tasks are drained before the store,
    // queue and recognizer go out of scope.
    recognizer.cancelAll();
    waitForBackgroundTasks();
    return 0;
}
