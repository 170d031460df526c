// The finished image of a large snap: export to PNG bytes against rendering
// the same composition and saving it with QImage's PNG writer, and one
// preview repaint while a drag moves the draft.

#include "editor/beautified_snap_painter.h"
#include "editor/editor_model.h"
#include "editor/finished_image.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

#include "desktop_like_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using velkin::AnnotationTool;

// Builds a fresh model on each call, before any timing loop: a 3024 x 1964 image at scale 2 (so
// 1512 x 982 points), padding 48 and the shadow on, then 20 marks through the same calls a drag
// would make, so every benchmark below starts from the same composition.
std::unique_ptr<velkin::EditorModel> benchmarkModel()
{
    velkin::Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTime();
    snap.image = desktopLikeImage(3024, 1964);
    snap.scale = 2;
    auto model = std::make_unique<velkin::EditorModel>(snap);
    model->setPadding(48);
    model->setShadowEnabled(true);

    // 20 annotations, 3 of them redactions, spread over the 1512 x 982 points.
    auto mark = [&model](AnnotationTool tool, QPointF from, QPointF to) {
        // The tool is selected only when it changes, so a run of marks of one kind keeps a single
        // selection.
        if (model->activeTool() != tool)
            model->selectTool(tool);
        // One mark is one drag: a movement to the end point, then the end at those same points.
        model->dragChanged(from, to);
        model->dragEnded(from, to);
    };
    for (int i = 0; i < 7; ++i)
        mark(AnnotationTool::arrow, QPointF(100 + 150 * i, 80), QPointF(180 + 150 * i, 300));
    for (int i = 0; i < 4; ++i)
        mark(AnnotationTool::rectangle, QPointF(80 + 320 * i, 400), QPointF(300 + 320 * i, 560));
    for (int i = 0; i < 3; ++i)
        mark(AnnotationTool::highlight, QPointF(100 + 400 * i, 620), QPointF(420 + 400 * i, 660));
    for (int i = 0; i < 3; ++i)
        mark(AnnotationTool::redact, QPointF(120 + 420 * i, 700), QPointF(420 + 420 * i, 820));
    for (int i = 0; i < 3; ++i) {
        // A text mark is a drag that does not move; the next line dereferences editingTextID()
        // unchecked, so the drag end must leave the new text being edited.
        mark(AnnotationTool::text, QPointF(150 + 450 * i, 880), QPointF(150 + 450 * i, 880));
        model->textBinding(*model->editingTextID())->set(QStringLiteral("Label number %1").arg(i + 1));
    }
    // Ends the editing left open by the last text mark, so no text is being edited when the model
    // is measured.
    model->commitTextEditing();
    // The editor computed the blocks when the first redaction was drawn.
    model->pixelatedImage();
    return model;
}

void exportPngData(benchmark::State &state)
{
    auto model = benchmarkModel();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> png = velkin::pngData(*model);
        // A failed export counts as 0 bytes rather than ending the run.
        bytes = png ? size_t(png->size()) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    // Reports the size of the last iteration's PNG; 1,048,576 bytes shows as 1024 kB.
    state.counters["kB"] = double(bytes) / 1024;
}

void renderAndSaveWithQImageWriter(benchmark::State &state)
{
    auto model = benchmarkModel();
    size_t bytes = 0;
    for (auto _ : state) {
        const QImage image = velkin::renderFinishedImage(*model);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The result of save() is not checked; a failed write leaves the array empty and the
        // counter at 0.
        image.save(&buffer, "PNG");
        bytes = size_t(png.size());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["kB"] = double(bytes) / 1024;
}

// The same rendering as the benchmark above without the PNG writer, so the difference between the
// two is the encoding time.
void renderOnly(benchmark::State &state)
{
    auto model = benchmarkModel();
    for (auto _ : state) {
        const QImage image = velkin::renderFinishedImage(*model);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A preview widget keeps its view (and so the shadow's blur) between paints;
// each paint here follows one movement of a rectangle drag.
void previewRepaintWhileDragging(benchmark::State &state)
{
    auto model = benchmarkModel();
    model->selectTool(AnnotationTool::rectangle);
    // The preview is painted at 40% of the canvas: a canvas of 1000 x 500 gives a 400 x 200
    // surface.
    constexpr double fit = 0.4;
    const QSizeF canvas = model->canvasSize();
    // The surface is never cleared, so each paint goes over the previous one, as the preview's own
    // repaints do.
    QImage surface(qRound(canvas.width() * fit), qRound(canvas.height() * fit), QImage::Format_ARGB32_Premultiplied);
    velkin::BeautifiedSnapPainter view(*model);
    std::vector<double> milliseconds;
    int step = 0;
    for (auto _ : state) {
        // Each paint is also timed here so a median can be reported next to the framework's mean.
        const auto begin = std::chrono::steady_clock::now();
        // The end corner moves each step so no two neighbouring paints see the same draft: step 0
        // ends at (300, 250), step 499 at (799, 449).
        model->dragChanged(QPointF(200, 200), QPointF(300 + step % 500, 250 + step % 300));
        QPainter painter(&surface);
        painter.scale(fit, fit);
        view.paint(painter);
        // Ending the painter inside the measured span counts any work QPainter leaves until the
        // end.
        painter.end();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        ++step;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    // The element at size / 2 of the sorted times: for 4 values the third smallest.
    state.counters["median_ms"] = milliseconds.empty() ? 0 : milliseconds[milliseconds.size() / 2];
    // How many times the shadow was blurred over the whole run, all paints included.
    state.counters["blurs"] = view.shadow().blurCount();
}

} // namespace

// Reported times are wall-clock; the CPU column covers every thread of the process, not just the
// timing thread.
BENCHMARK(exportPngData)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(renderAndSaveWithQImageWriter)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(renderOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(previewRepaintWhileDragging)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char **argv)
{
    // Painting only: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
