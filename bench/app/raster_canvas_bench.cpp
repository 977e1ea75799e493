// The raster canvas's tools against GIMP in the same run:
// - event to frame of a 300-pixel brush stroke on an 8000 × 6000 document in
//   a 2560 × 1440 view (each drag painted and the frame drawn), reporting the
//   95th percentile beside the mean, against GIMP painting the same stroke
//   with gimp-paintbrush-default in batch mode (its figure includes its
//   start-up and making the image);
// - the marching ants of a noisy magic-wand selection drawn over a frame:
//   ticks of a still view, and frames after a pan that find the edge again.
// Each reports its peak resident memory (GIMP: its own).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "bench/app/bench_qt_app.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace brenlow {

namespace {

constexpr int kStrokeEvents = 60;

void report_peak(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(std::ceil(p * values.size()) - 1))];
}

void BM_RasterStrokeEventToFrame(benchmark::State& state) {
  app();
  korvi::testing::reset_peak_rss();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  if (!model->files().newDocumentWithWidth(8000, 6000, 72, 3, 1, 0xFFFFFF, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  skiabridge::WexoSkiaViewWidget widget;
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.resize(2560, 1440);
  widget.show();
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  model->bindToSkiaView(widget.canvasPtr());
  canvas.setZoom(1 / canvas.fitPointsPerUnit(), {3000, 2500});
  canvas.setActiveTool("bqbrush");
  platform::UserDefaults::shared().set("bq.tool.brush.diameter", 13);
  canvas.renderNow();
  std::vector<double> frames;
  for (auto _ : state) {
    const skiabridge::WexoPoint from = canvas.rasterHost().rasterViewFromDoc({3500, 3000});
    canvas.pointerDown(from, false, false, false, 1, 1);
    for (int i = 1; i <= kStrokeEvents; ++i) {
      const skiabridge::WexoPoint to = canvas.rasterHost().rasterViewFromDoc({3500 + 300.0 * i / kStrokeEvents, 3000});
      const auto start = std::chrono::steady_clock::now();
      canvas.pointerDragged(to, false, false, false, 1);
      canvas.renderNow();
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    canvas.pointerUp(canvas.rasterHost().rasterViewFromDoc({3800, 3000}), false, false, false);
    state.PauseTiming();
    model->undo();
    state.ResumeTiming();
  }
  state.counters["p95_ms"] = percentile(frames, 0.95);
  state.counters["mean_ms"] = frames.empty() ? 0 : [&] {
    double sum = 0;
    for (double f : frames) sum += f;
    return sum / static_cast<double>(frames.size());
  }();
  model->unbindFromSkiaView();
  report_peak(state);
}
BENCHMARK(BM_RasterStrokeEventToFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GimpPaintbrushStroke(benchmark::State& state) {
  if (!korvi::testing::program_on_path("gimp-console-2.10")) {
    state.SkipWithError("gimp-console-2.10 is not installed");
    return;
  }
  const std::string script =
      "(let* ((image (car (gimp-image-new 8000 6000 RGB)))"
      "       (layer (car (gimp-layer-new image 8000 6000 RGB-IMAGE \"Background\" 100 LAYER-MODE-NORMAL))))"
      "  (gimp-image-insert-layer image layer 0 0)"
      "  (gimp-drawable-fill layer FILL-WHITE)"
      "  (gimp-context-set-brush-size 13)"
      "  (gimp-paintbrush-default layer 4 #(3500 3000 3800 3000))"
      "  (gimp-image-delete image))"
      "(gimp-quit 0)";
  long peak = 0;
  for (auto _ : state) {
    if (!korvi::testing::run_program_with_peak({"gimp-console-2.10", "-i", "-n", "-d", "-f", "-b", script}, &peak)) {
      state.SkipWithError("gimp-console-2.10 failed");
      return;
    }
  }
  report_peak(state, peak);
}
BENCHMARK(BM_GimpPaintbrushStroke)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RasterAntsOfANoisyWandSelection(benchmark::State& state) {
  app();
  korvi::testing::reset_peak_rss();
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  if (!model->files().newDocumentWithWidth(2000, 1500, 72, 3, 1, 0xFFFFFF, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  auto& background = static_cast<photodoc::PixelLayer&>(*doc.background_layer());
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(0, 255);
  for (photodoc::Plane8& plane : background.planes) {
    for (int y = 0; y < plane.rows; ++y) {
      for (int x = 0; x < plane.cols; ++x) plane.row(y)[x] = static_cast<std::uint8_t>(noise(rng));
    }
  }
  skiabridge::WexoSkiaViewWidget widget;
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.resize(2560, 1440);
  widget.show();
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  model->bindToSkiaView(widget.canvasPtr());
  if (!model->selection().selectWandAt(1000, 750, 64, false, 0, false, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2560, 1440);
  cairo_t* cr = cairo_create(surface);
  const cairo_matrix_t camera = canvas.cameraMatrix();
  // The edge is found once per selection and camera; a frame paints the phase.
  const bool moving = state.range(0) != 0;
  cairo_matrix_t moved = camera;
  moved.x0 += 1;
  canvas.painter().drawDivuzSelectionAnts(cr, camera);
  bool flip = false;
  for (auto _ : state) {
    flip = moving && !flip;
    canvas.painter().drawDivuzSelectionAnts(cr, flip ? moved : camera);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  model->unbindFromSkiaView();
  report_peak(state);
}
// 0: ticks of a still view; 1: every frame after a one-pixel pan.
BENCHMARK(BM_RasterAntsOfANoisyWandSelection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
