// "Find sensitive text" against the snap's own text recognition, through the
// classes the app runs: a snap store feeding the recognition queue, and the
// editor's search for sensitive text, both on the recognition background
// queue and one long-lived recognition worker (as in the app, warmed up by a
// first snap). The two take turns on every repeat, so that load from
// elsewhere on the machine falls on both alike.
//
//   sensitive_search_bench WORKER IMAGE [REPEATS]
//
// Run with QT_QPA_PLATFORM=offscreen. Prints each time and the medians.

#include "editor/sensitive_text_search.h"
#include "library/snap.h"
#include "library/snap_store.h"
#include "recognition/recognition_queue.h"
#include "recognition/worker_text_recognizer.h"
#include "support/background_tasks.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velkin;

namespace {

// Runs the event loop until `done` holds or `seconds` pass.
bool waitFor(const std::function<bool()> &done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: sensitive_search_bench WORKER IMAGE [REPEATS]\n");
        return 2;
    }
    const QImage image(arguments.at(2));
    const int repeats = arguments.size() > 3 ? std::max(1, arguments.at(3).toInt()) : 5;
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(2)));
        return 2;
    }

    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    SnapStore store(SnapStore::Dependencies {&settings, dir.filePath(QStringLiteral("snaps"))});
    store.setKeepOriginals(false);
    const WorkerTextRecognizer recognizer({arguments.at(1), {}});
    RecognitionQueue queue(&recognizer, &store);
    SensitiveTextSearch search(&recognizer);

    QUuid lastDone;
    QObject::connect(&queue, &RecognitionQueue::snapDone, [&](const QUuid &id) { lastDone = id; });
    int findings = -1;
    bool searchFailed = false;
    QObject::connect(&search, &SensitiveTextSearch::finished,
        [&](const QList<SensitiveFinding> &found) { findings = int(found.size()); });
    QObject::connect(&search, &SensitiveTextSearch::failed, [&] { searchFailed = true; });

    const auto recognise = [&]() -> double {
        Snap snap;
        snap.id = QUuid::createUuid();
        snap.createdAt = QDateTime::currentDateTimeUtc();
        snap.image = image;
        QElapsedTimer timer;
        timer.start();
        store.add(snap);
        if (!waitFor([&] { return lastDone == snap.id; }, 300))
            return -1;
        return timer.nsecsElapsed() / 1e6;
    };
    const auto find = [&]() -> double {
        findings = -1;
        searchFailed = false;
        QElapsedTimer timer;
        timer.start();
        search.start(image);
        if (!waitFor([&] { return findings >= 0 || searchFailed; }, 300) || searchFailed)
            return -1;
        return timer.nsecsElapsed() / 1e6;
    };

    // The app's worker is long-lived: the first snap starts it and loads the
    // model.
    if (recognise() < 0) {
        std::fprintf(stderr, "recognition failed\n");
        return 1;
    }
    std::vector<double> recognised, found;
    for (int i = 0; i < repeats; ++i) {
        const double r = recognise();
        const double f = find();
        if (r < 0 || f < 0) {
            std::fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        recognised.push_back(r);
        found.push_back(f);
        std::printf(
            "run %d: snap recognition %.0f ms, find sensitive text %.0f ms (%d findings)\n", i + 1, r, f, findings);
    }
    const double r = median(recognised), f = median(found);
    std::printf("median of %d: snap recognition %.0f ms, find sensitive text %.0f ms: %.2f x\n", repeats, r, f, f / r);
    waitForBackgroundTasks();
    return 0;
}
