// Moving and saving with the vector canvas, each against Inkscape in the
// same run:
// - release to idle of a drag moving 1,000 and 10,000 selected paths (the
//   commit, the master's refresh and the next frame) against Inkscape
//   moving the same selection with transform-translate and writing it;
// - saving a 10 MB drawing (serialise and write in place) against
//   Inkscape's --export-plain-svg of the same file.
// Inkscape's figures include its start-up and reading the file. Each
// reports its peak resident memory (Inkscape: its own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "bench/app/bench_qt_app.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// The default argument is evaluated at each call, so a canvas benchmark gets this process's peak
// as it stands at that moment, while the Inkscape benchmarks pass the child's figure instead. The
// value comes in KiB and is shown in MiB: 2048 becomes 2.0.
void report_peak(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

std::string fixed(double v) { return platform::format_fixed(v, 1); }

// `count` filled and stroked paths over a 1920 × 1080 page, one layer.
std::string moving_drawing(int count, unsigned seed) {
  // A fixed seed makes the drawing repeatable: both move benchmarks ask for seed 3 with the same
  // count and so work on the same paths.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(0, 1920), y(0, 1080), r(4, 30);
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1920' height='1080' viewBox='0 0 1920 1080'>\n"
                    "<g id='layer1'><title>Layer 1</title>\n";
  for (int i = 0; i < count; ++i) {
    const double cx = x(rng), cy = y(rng), s = r(rng);
    // With cx 100, cy 50 and s 10 the data reads "M90.0 50.0C90.0 40.0 110.0 40.0 110.0 50.0Z".
    // The move benchmark parses its press point from this form, so the one letter in front and the
    // single space between the first two numbers must stay.
    svg += "<path id='p" + std::to_string(i) + "' fill='#4a8' stroke='#222' stroke-width='1.5' d='M" + fixed(cx - s) +
           " " + fixed(cy) + "C" + fixed(cx - s) + " " + fixed(cy - s) + " " + fixed(cx + s) + " " + fixed(cy - s) +
           " " + fixed(cx + s) + " " + fixed(cy) + "Z'/>\n";
  }
  return svg + "</g>\n</svg>\n";
}

korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

// Only the stretch from ResumeTiming to the end of the loop body is timed; finding the press
// point, the press and the drag itself stay outside.
void BM_ReleaseToIdleMovingPaths(benchmark::State& state) {
  // Qt needs its application object before the first widget is made.
  app();
  const int count = static_cast<int>(state.range(0));
  korvi::testing::reset_peak_rss();
  // Declared before the widget, so it is destroyed after it and the canvas never outlives its
  // model.
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(moving_drawing(count, 3));
  model.masterSeedUnmarkedNids();
  skiabridge::WexoSkiaViewWidget widget;
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.resize(1920, 1080);
  widget.show();
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  canvas.setMasterModel(&model);
  canvas.setFitZoom(1);
  canvas.selectionHost().menuSelectAll();
  canvas.renderNow();
  state.counters["selected"] = static_cast<double>(canvas.selection().size());
  for (auto _ : state) {
    state.PauseTiming();
    // Press where a selected path starts: every object is selected, so
    // whatever lies on top there is too.
    skiabridge::WexoPoint down;
    // Searched afresh on each pass, because the previous release has moved the paths. At most the
    // first 64 selected objects are tried.
    bool found = false;
    for (std::size_t i = 0; i < canvas.selection().size() && i < 64 && !found; ++i) {
      const svgscene::Node* path = model.masterScene()->find(canvas.selection()[i]);
      double x = 0, y = 0;
      const std::string d = path ? path->attr("d") : std::string();
      const char* end = d.data() + d.size();
      // For "M90.0 50.0C…" this skips the M, reads 90.0 and stops at the space; the next call
      // starts one past the space and reads 50.0. A node that isn't found gives an empty string,
      // hence a null `at`, and the loop goes on to the next object.
      const char* at = d.size() > 1 ? platform::parse_double_prefix(d.data() + 1, end, &x) : nullptr;
      if (!at || at == end || !platform::parse_double_prefix(at + 1, end, &y)) continue;
      cairo_matrix_t m = canvas.cameraMatrix();
      cairo_matrix_transform_point(&m, &x, &y);
      // The camera matrix yields backing pixels while pointer events take view points: at a
      // backing scale of 2, pixel 200 is point 100.
      down = {x / canvas.backingScale(), y / canvas.backingScale()};
      found = canvas.picking().hitAt(canvas.worldFromView(down), true, true) != 0;
    }
    if (!found) {
      state.SkipWithError("no object under the press");
      break;
    }
    canvas.pointerDown(down);
    // Two untimed moves bring the drag to its final offset, so the release at that same point adds
    // no further movement to the figure.
    canvas.pointerDragged({down.x + 5, down.y + 2});
    canvas.pointerDragged({down.x + 10, down.y + 4});
    state.ResumeTiming();
    canvas.pointerUp({down.x + 10, down.y + 4});
    // Work the release has queued for the main thread is run here, inside the timing, as no event
    // loop is turning to do it.
    platform::drain_main_queue();
    canvas.renderNow();
    widget.repaint();
  }
  report_peak(state);
  canvas.setMasterModel(nullptr);
}
// The iteration count is fixed because each pass shifts the drawing further: five passes add up to
// 50 by 20 view points.
BENCHMARK(BM_ReleaseToIdleMovingPaths)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ReleaseToIdleMovingPaths_Inkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  const auto in = folder() / ("move" + std::to_string(count) + ".svg");
  const auto out = folder() / ("moved" + std::to_string(count) + ".svg");
  platform::write_file_atomically(in, moving_drawing(count, 3));
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    // The actions run in order, so the selection must come before the translate, and the file name
    // and format before export-do.
    if (!korvi::testing::run_program_with_peak(
            {"inkscape", "--actions=select-all:all;transform-translate:10,4;export-filename:" + out.string() +
                             ";export-plain-svg;export-do",
             in.string()},
            &run_peak)) {
      state.SkipWithError("inkscape failed");
      return;
    }
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}
// Wall time is what counts here: the work happens in a child process, which this process's own CPU
// time would leave out.
BENCHMARK(BM_ReleaseToIdleMovingPaths_Inkscape)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

const std::string& ten_megabytes() {
  // The lambda runs once, on the first call, and also writes ten.svg. A path takes about 120
  // bytes, so 84,000 of them come to roughly 10 MB.
  static const std::string svg = [] {
    std::string text = moving_drawing(84000, 7);
    platform::write_file_atomically(folder() / "ten.svg", text);
    return text;
  }();
  return svg;
}

void BM_SaveTenMegabytes(benchmark::State& state) {
  const std::string& svg = ten_megabytes();
  state.counters["svg_MB"] = static_cast<double>(svg.size()) / 1e6;
  // Reset after the text is built, so that building it doesn't set the peak, but before loading,
  // so that the model's memory counts.
  korvi::testing::reset_peak_rss();
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(svg);
  model.masterSeedUnmarkedNids();
  const auto out = folder() / "ten_saved.svg";
  for (auto _ : state) {
    // Serialising is repeated on every pass along with the write; loading the model is not timed.
    const std::optional<std::string> text = model.serializeMasterForSave();
    if (!text || !platform::write_file_atomically(out, *text)) {
      state.SkipWithError("the save failed");
      return;
    }
  }
  report_peak(state);
}
BENCHMARK(BM_SaveTenMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SaveTenMegabytes_InkscapePlainSVG(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed");
    return;
  }
  // Called for its side effect: ten.svg must exist even when this benchmark is run on its own.
  ten_megabytes();
  const auto in = folder() / "ten.svg";
  const auto out = folder() / "ten_inkscape.svg";
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak(
            {"inkscape", "--export-plain-svg", "--export-filename=" + out.string(), in.string()}, &run_peak)) {
      state.SkipWithError("inkscape failed");
      return;
    }
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}
BENCHMARK(BM_SaveTenMegabytes_InkscapePlainSVG)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

}  // namespace brenlow
