// The editor's preview widget while a draft moves over a 3840 x 2160 snap:
// each step changes the draft and lets the window repaint what it marked for
// repainting, into its backing store (offscreen platform).

#include "editor/editor_model.h"
#include "editor/main_thread_scheduler.h"
#include "editor/widgets/composition_layer.h"
#include "editor/widgets/editor_preview.h"
#include "editor/widgets/editor_view.h"

#include <QApplication>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include "desktop_like_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

using velkin::AnnotationTool;

// Repaints the preview of a 3840 x 2160 snap (annotations of every drawn kind,
// the rectangle tool selected) after each `step`, and reports the median time.
// state.range(0): the snap's scale (1: a 4K screen at ratio 1, 2: at ratio 2).
// state.range(1): the window's content width (880: as opened, 1800: enlarged,
// 3840: as wide as a 4K screen). `zoom`: none fitted, as opened. `centreMark`
// adds a rectangle of 300 x 200 points in the middle of the snap.
template <typename Step>
void measurePreviewRepaints(
    benchmark::State &state, Step step, std::optional<double> zoom = std::nullopt, bool centreMark = false)
{
    velkin::Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTime();
    snap.image = desktopLikeImage(3840, 2160);
    snap.scale = double(state.range(0));
    velkin::EditorModel model(snap);
    const double points = 3840 / snap.scale;
    const auto mark = [&model](AnnotationTool tool, QPointF from, QPointF to) {
        if (model.activeTool() != tool)
            model.selectTool(tool);
        model.dragChanged(from, to);
        model.dragEnded(from, to);
    };
    for (int i = 0; i < 6; ++i) {
        const double x = points * (0.05 + 0.15 * i);
        mark(AnnotationTool::arrow, QPointF(x, 60), QPointF(x + 120, 300));
        mark(AnnotationTool::highlight, QPointF(x, 400), QPointF(x + 200, 440));
        mark(AnnotationTool::redact, QPointF(x, 500), QPointF(x + 150, 560));
    }
    const QPointF middle(points / 2, 2160 / snap.scale / 2);
    if (centreMark)
        mark(AnnotationTool::rectangle, middle - QPointF(150, 100), middle + QPointF(150, 100));
    if (model.activeTool() != AnnotationTool::rectangle)
        model.selectTool(AnnotationTool::rectangle);

    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
    velkin::QtMainThreadScheduler scheduler;
    velkin::EditorView view(model, scheduler, settings);
    view.resize(int(state.range(1)), int(state.range(1) * 620 / 880));
    view.show();
    QApplication::processEvents();
    view.preview()->setZoom(zoom);
    QApplication::processEvents();
    velkin::CompositionLayer *layer = view.preview()->compositionLayer();
    layer->repaint(); // the shadow of this size, made once

    // Counts the paints, so that a step that painted nothing shows.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    layer->installEventFilter(&counter);

    std::vector<double> milliseconds;
    int steps = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        step(model, steps);
        // The window's own update of what the step marked for repainting.
        QApplication::processEvents();
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        ++steps;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds.empty() ? 0 : milliseconds[milliseconds.size() / 2];
    state.counters["fit"] = view.preview()->geometry().fit;
    state.counters["blurs"] = layer->view().shadow().blurCount();
    state.counters["paints_per_step"] = steps ? double(counter.paints) / steps : 0;
}

void previewWidgetRepaintWhileDragging(benchmark::State &state)
{
    measurePreviewRepaints(state, [](velkin::EditorModel &model, int step) {
        // A large draft: what is repainted is the area it covered and covers.
        model.dragChanged(QPointF(100, 100), QPointF(1200 + step % 500, 800 + step % 300));
    });
}

// A selected mark (the rectangle in the middle, picked up on its top edge)
// dragged about. state.range(2): the zoom in percent, 0 fitted.
void previewWidgetRepaintWhileMovingASelectedMark(benchmark::State &state)
{
    const double points = 3840 / double(state.range(0));
    const QPointF grab(points / 2, 2160 / double(state.range(0)) / 2 - 100);
    measurePreviewRepaints(
        state,
        [grab](velkin::EditorModel &model, int step) {
            model.dragChanged(grab, grab + QPointF(step % 200 - 100, step % 120 - 60));
        },
        state.range(2) ? std::optional<double>(state.range(2) / 100.0) : std::nullopt, true);
}

// The "Padding" slider moving: everything is painted again each step (the fit
// changes with the canvas).
void previewWidgetRepaintWhilePaddingMoves(benchmark::State &state)
{
    measurePreviewRepaints(state, [](velkin::EditorModel &model, int step) { model.setPadding(40 + step % 16); });
}

} // namespace

BENCHMARK(previewWidgetRepaintWhileDragging)
    ->Args({1, 880})
    ->Args({2, 880})
    ->Args({1, 1800})
    ->Args({1, 3840})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK(previewWidgetRepaintWhileMovingASelectedMark)
    ->Args({1, 880, 0})
    ->Args({1, 880, 100})
    ->Args({2, 880, 0})
    ->Args({2, 880, 100})
    ->Args({1, 1800, 100})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK(previewWidgetRepaintWhilePaddingMoves)
    ->Args({1, 880})
    ->Args({2, 880})
    ->Args({1, 1800})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
