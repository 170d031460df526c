// Full-screen grab: our xcb path (MIT-SHM, and plain GetImage) against
// QScreen::grabWindow, on whatever display $DISPLAY names.

#include "platform/x11/xcb_grabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <benchmark/benchmark.h>

namespace {

void grabWithShm(benchmark::State &state)
{
    auto grabber = velkin::XcbGrabber::open();
    if (!grabber || !grabber->hasShm()) {
        state.SkipWithError("no X server with MIT-SHM");
        return;
    }
    const QRect screen = grabber->rootGeometry();
    for (auto _ : state) {
        // The app readies the next segment after each grab, off the user's
        // path; that part is not what the user waits for.
        state.PauseTiming();
        grabber->prepareSpareSegment(screen.size());
        state.ResumeTiming();
        QImage image = grabber->grabRoot(screen).image;
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
}

void grabWithFreshShmSegment(benchmark::State &state)
{
    auto grabber = velkin::XcbGrabber::open();
    if (!grabber || !grabber->hasShm()) {
        state.SkipWithError("no X server with MIT-SHM");
        return;
    }
    const QRect screen = grabber->rootGeometry();
    for (auto _ : state) {
        QImage image = grabber->grabRoot(screen).image;
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
}

void grabWithGetImage(benchmark::State &state)
{
    auto grabber = velkin::XcbGrabber::open();
    if (!grabber) {
        state.SkipWithError("no X server");
        return;
    }
    grabber->setUseShm(false);
    const QRect screen = grabber->rootGeometry();
    for (auto _ : state) {
        QImage image = grabber->grabRoot(screen).image;
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
}

void grabWithQScreen(benchmark::State &state)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        // As a caller would use it: an image it can hand on.
        QImage image = screen->grabWindow(0).toImage();
        benchmark::DoNotOptimize(image.constBits());
    }
    const QSize size = screen->size() * screen->devicePixelRatio();
    state.SetLabel(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
}

} // namespace

BENCHMARK(grabWithShm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(grabWithFreshShmSegment)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(grabWithGetImage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(grabWithQScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
