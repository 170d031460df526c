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
#include <vector>

namespace {

using velkin::AnnotationTool;

// Repaints the preview of a 3840 x 2160 snap (annotations of every drawn kind,
// the rectangle tool selected) after each `step`, and reports the median time.
// state.range(0): the snap's scale (1: a 4K screen at ratio 1, 2: at ratio 2).
// state.range(1): the window's content width (880: as opened, 1800: enlarged,
// 3840: as wide as a 4K screen).
template <typename Step> void measurePreviewRepaints(benchmark::State &state, Step step)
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
    model.selectTool(AnnotationTool::rectangle);

    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
    velkin::QtMainThreadScheduler scheduler;
    velkin::EditorView view(model, scheduler, settings);
    view.resize(int(state.range(1)), int(state.range(1) * 620 / 880));
    view.show();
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
