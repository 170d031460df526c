// The history window with a long history: how fast it shows, how long each
// keystroke's filtering takes on the main thread, how much memory scrolling
// through every thumbnail adds, and how fast `velkin-snap search` answers.
//
//   history_bench make FOLDER COUNT DISTINCT_IMAGES     writes a history folder
//   history_bench window FOLDER                        opens its window (needs a display)
//   history_bench search BINARY DATA_HOME WORD...       times the command
// bench/run_history_window_bench.sh runs all three; results are in bench/README.md.

#include "app/app_state.h"
#include "app/history_model.h"
#include "app/thumbnail_loader.h"
#include "app/tray_controller.h"
#include "app/widgets/history_window.h"
#include "capture/capture_manager.h"
#include "tools/history_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

using namespace velkin;

namespace {

double residentMiB()
{
    // Resident size from the VmRSS line, given in kB: "VmRSS:   123456 kB" gives 123456 / 1024,
    // about 120.6 MiB. 0 when the file cannot be read or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Milliseconds of CPU this thread has used: on a busy machine, the work
// itself, without the waits for a core.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Counts paints of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint reach the widget; the filter only counts.
        return false;
    }
};

// The settings live in a temporary folder, and the capture manager factory returns an empty
// pointer, so this run captures nothing.
int window(int argc, char **argv, const QString &folder)
{
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
    AppState state(
        SnapStore::Dependencies {&settings, folder}, [](SnapStore *) { return std::unique_ptr<CaptureManager>(); });
    TrayController::Services services;
    services.state = &state;
    services.settings = &settings;
    TrayController tray(services);
    // Pending events run once before the entry count and the baseline memory are taken.
    QCoreApplication::processEvents();
    const int entries = static_cast<int>(state.store()->index().size());
    const double before = residentMiB();

    // Shown: from the call until the grid has painted its first thumbnails' cells.
    QElapsedTimer shown;
    shown.start();
    const double shownCpuStart = threadCpuMs();
    tray.showHistory();
    HistoryWindow *history = tray.historyWindow();
    PaintCounter painted;
    history->grid()->viewport()->installEventFilter(&painted);
    // Waits in steps of at most 10 ms with no upper bound, until the grid's viewport has painted
    // once.
    while (painted.paints == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const double shownMs = shown.nsecsElapsed() / 1e6;
    const double shownCpuMs = threadCpuMs() - shownCpuStart;

    // Keystrokes: typed on, deleted, typed anew.
    QStringList typed;
    const QString first = QStringLiteral("invoice total");
    // The typed keys: 13 prefixes of "invoice total", 13 deletions down to empty, then 6 prefixes
    // of "zürich" and 10 of "error code", each followed by an empty field: 44 keys in all.
    for (int i = 1; i <= first.size(); ++i)
        typed << first.left(i);
    for (int i = first.size() - 1; i >= 0; --i)
        typed << first.left(i);
    for (const QString &word : {QStringLiteral("zürich"), QStringLiteral("error code")}) {
        for (int i = 1; i <= word.size(); ++i)
            typed << word.left(i);
        typed << QString();
    }
    QList<double> filterMs, filterCpuMs, filterAndPaintMs;
    for (const QString &text : std::as_const(typed)) {
        QElapsedTimer key;
        key.start();
        const double cpuStart = threadCpuMs();
        // The time up to here is only what setText() does before it returns, on the main thread.
        history->searchField()->setText(text);
        filterMs << key.nsecsElapsed() / 1e6;
        filterCpuMs << threadCpuMs() - cpuStart;
        const int paintsBefore = painted.paints;
        // Waits for the next paint, at most 500 ms, so a keystroke after which nothing repaints
        // shows as about 500 ms.
        while (painted.paints == paintsBefore && key.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        filterAndPaintMs << key.nsecsElapsed() / 1e6;
    }

    // Scrolling through the whole grid, a page at a time, as fast as paints go
    // and a little slower than thumbnails come.
    QScrollBar *scroll = history->grid()->verticalScrollBar();
    double peak = residentMiB();
    QElapsedTimer scrolling;
    scrolling.start();
    int pages = 0;
    // Steps by one page from 0: a maximum of 10000 with a page step of 800 sets 0, 800, … 9600, 13
    // pages.
    for (int value = 0; value <= scroll->maximum(); value += scroll->pageStep()) {
        scroll->setValue(value);
        QElapsedTimer page;
        page.start();
        // Each page keeps the event loop running for at least 15 ms before the memory is read.
        while (page.elapsed() < 15)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        peak = std::max(peak, residentMiB());
        ++pages;
    }
    const double scrollSeconds = scrolling.elapsed() / 1000.0;
    // A last repaint and 3 seconds of events let the work the scrolling started finish before the
    // peak and final memory are read.
    tray.historyWindow()->grid()->viewport()->update();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    peak = std::max(peak, residentMiB());
    const double after = residentMiB();

    std::printf("entries %d\n", entries);
    std::printf("shown in %.1f ms (main thread CPU %.1f ms)\n", shownMs, shownCpuMs);
    std::printf("keystroke filtering (setText): median %.2f ms, max %.2f ms over %lld keys\n", median(filterMs),
        *std::max_element(filterMs.cbegin(), filterMs.cend()), static_cast<long long>(filterMs.size()));
    std::printf("keystroke filtering, main thread CPU: median %.2f ms, max %.2f ms\n", median(filterCpuMs),
        *std::max_element(filterCpuMs.cbegin(), filterCpuMs.cend()));
    std::printf("keystroke to repainted grid: median %.2f ms, max %.2f ms\n", median(filterAndPaintMs),
        *std::max_element(filterAndPaintMs.cbegin(), filterAndPaintMs.cend()));
    std::printf("scrolled %d pages in %.1f s; resident before opening %.1f MiB, peak %.1f MiB (+%.1f), "
                "after %.1f MiB (+%.1f)\n",
        pages, scrollSeconds, before, peak, peak - before, after, after - before);
    return 0;
}

// Runs the command 11 times with XDG_DATA_HOME set to the given folder and DISPLAY removed, so it
// must answer without a display; only the last run's exit code and line count are printed.
int search(int argc, char **argv, const QString &binary, const QString &dataHome, const QStringList &words)
{
    QCoreApplication app(argc, argv);
    QList<double> times;
    int status = -1;
    qsizetype lines = 0;
    for (int run = 0; run < 11; ++run) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.start(binary, QStringList {QStringLiteral("search")} + words);
        // -1: no timeout, each run is waited for until it ends.
        process.waitForFinished(-1);
        times << timer.nsecsElapsed() / 1e6;
        status = process.exitCode();
        lines = process.readAllStandardOutput().count('\n');
    }
    std::printf("search %s: median %.1f ms, max %.1f ms over %lld runs (exit %d, %lld lines)\n",
        qPrintable(words.join(QLatin1Char(' '))), median(times), *std::max_element(times.cbegin(), times.cend()),
        static_cast<long long>(times.size()), status, static_cast<long long>(lines));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("make") && argc == 5) {
        QGuiApplication app(argc, argv);
        // A QGuiApplication exists while the fixture is written; its images are 1920 x 1080.
        historyfixture::write(
            QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), QSize(1920, 1080));
        return 0;
    }
    if (mode == QLatin1String("window") && argc == 3)
        return window(argc, argv, QString::fromLocal8Bit(argv[2]));
    // search needs at least one word after the binary and the data folder; any other arguments
    // print the usage and exit 2.
    if (mode == QLatin1String("search") && argc >= 5) {
        QStringList words;
        for (int i = 4; i < argc; ++i)
            words << QString::fromLocal8Bit(argv[i]);
        return search(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), words);
    }
    std::fprintf(
        stderr, "usage: history_bench make FOLDER COUNT DISTINCT | window FOLDER | search BINARY DATA_HOME WORD...\n");
    return 2;
}
