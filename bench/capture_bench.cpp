// Full-screen grab: our xcb path (MIT-SHM, and plain GetImage) against
// QScreen::grabWindow, on whatever display $DISPLAY names.

#include "platform/x11/xcb_grabber.h"
#include "support/screen_pixels.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

enum class Transfer
{
    reusedShmSegment,
    freshShmSegment,
    getImage
};

// Whole-screen grabs through our xcb path. With a reused segment the next one
// is readied outside the timing: the app does that after each grab, off the
// user's path.
void grabWithXcb(benchmark::State &state, Transfer transfer)
{
    auto grabber = velkin::XcbGrabber::open();
    if (!grabber || (transfer != Transfer::getImage && !grabber->hasShm())) {
        state.SkipWithError("no X server with MIT-SHM");
        return;
    }
    grabber->setUseShm(transfer != Transfer::getImage);
    const QRect screen = grabber->rootGeometry();
    for (auto _ : state) {
        if (transfer == Transfer::reusedShmSegment) {
            state.PauseTiming();
            grabber->prepareSpareSegment(screen.size());
            state.ResumeTiming();
        }
        QImage image = grabber->grabRoot(screen).image;
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
}

void grabWithShm(benchmark::State &state)
{
    grabWithXcb(state, Transfer::reusedShmSegment);
}

void grabWithFreshShmSegment(benchmark::State &state)
{
    grabWithXcb(state, Transfer::freshShmSegment);
}

void grabWithGetImage(benchmark::State &state)
{
    grabWithXcb(state, Transfer::getImage);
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

// The pass every grab makes over its pixels (fourth byte to 0xff), alone, on
// a buffer the size of the screen just written as a grab leaves it.
void opaquePass(benchmark::State &state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    std::vector<quint32> pixels(size_t(width) * size_t(height), 0x002b4a63u);
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(pixels.begin(), pixels.end(), 0x002b4a63u);
        state.ResumeTiming();
        velkin::setFourthByteOpaque(reinterpret_cast<uchar *>(pixels.data()), width, height, qsizetype(width) * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The editor's check of an image that is already opaque (every capture).
void editorOpaqueCheck(benchmark::State &state)
{
    QImage image(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32);
    image.fill(qRgb(0x2b, 0x4a, 0x63));
    for (auto _ : state) {
        QImage checked = velkin::withOpaqueRgb32Bytes(image);
        benchmark::DoNotOptimize(checked.constBits());
    }
}

} // namespace

BENCHMARK(opaquePass)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(editorOpaqueCheck)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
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
