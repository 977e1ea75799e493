// The vector canvas, each against its aim or peer in the same run:
// - panning a 10,000-path drawing on a 3840 × 2160 canvas with marching ants
//   running (a marquee in progress): milliseconds per frame, aim 30 fps;
// - the first frame of a 5 MB drawing (read, bind, draw) against
//   rsvg-convert rendering the same file at the same size, start-up
//   included.
// - Document Setup's grid preview at a 1 pt step over a Letter page, fitted
//   and at 400 %: milliseconds per redraw, aim 16 ms.
// Each reports its peak resident memory (rsvg-convert: its own).
// CanvasLook writes a picture of a small drawing with a selection, grid and
// guides at 400 %, panned, for a person to look at: canvas_look.png beside
// the program, or the file KORVI_CANVAS_LOOK names; its label names it.
#include <benchmark/benchmark.h>

#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/select_tool.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "bench/app/bench_qt_app.h"
#include "platform/atomic_file.h"
#include "platform/numbers.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

std::string num(double v) { return platform::format_fixed(v, 1); }

// `count` closed curved shapes with fills and strokes over a w × h page,
// each with a nid as the editor's documents have.
std::string drawing(int count, int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(0, w), y(0, h), r(4, 40), c(0, 255);
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 " + std::to_string(w) + " " +
                    std::to_string(h) + "' width='" + std::to_string(w) + "' height='" + std::to_string(h) +
                    "'>\n<g id='layer1'>\n";
  for (int i = 0; i < count; ++i) {
    const double cx = x(rng), cy = y(rng), s = r(rng);
    svg += "<path data-wexo-nid='" + std::to_string(i + 1) + "' fill='rgb(" + std::to_string(int(c(rng))) + "," +
           std::to_string(int(c(rng))) + "," + std::to_string(int(c(rng))) + ")' stroke='#222' stroke-width='1.5' d='M" +
           num(cx - s) + " " + num(cy) + "C" + num(cx - s) + " " + num(cy - s) + " " + num(cx + s) + " " +
           num(cy - s) + " " + num(cx + s) + " " + num(cy) + "S" + num(cx - s * 0.3) + " " + num(cy + s * 1.2) + " " +
           num(cx - s) + " " + num(cy) + "Z'/>\n";
  }
  return svg + "</g>\n</svg>\n";
}

void BM_PanTenThousandPathsWithAnts(benchmark::State& state) {
  app();
  korvi::testing::reset_peak_rss();
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(drawing(10000, 3840, 2160, 11));
  skiabridge::WexoSkiaViewWidget widget;
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.resize(3840, 2160);
  widget.show();
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  canvas.setMasterModel(&model);
  canvas.setFitZoom(1);
  canvas.applySelectionNids({"1", "2", "3"});
  canvas.toolAs<skiabridge::SelectTool>()->marquee().set(true, {100, 100}, {900, 700});
  canvas.renderNow();
  int frame = 0;
  double worst = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // A hand drag: a few pixels a frame, turning every 60 frames.
    const double dir = (frame++ / 60) % 2 == 0 ? 1 : -1;
    canvas.navigation().panByViewDelta({-6 * dir, -3 * dir});
    canvas.renderNow();
    widget.repaint();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["worst_frame_ms"] = worst;
  report_rss(state);
  canvas.setMasterModel(nullptr);
}
BENCHMARK(BM_PanTenThousandPathsWithAnts)->Unit(benchmark::kMillisecond)->Iterations(120)->UseRealTime();

korvi::testing::TempDir& temp() {
  static korvi::testing::TempDir dir;
  return dir;
}

const std::string& five_megabytes() {
  static const std::string svg = [] {
    std::string text = drawing(27000, 1920, 1080, 5);
    platform::write_file_atomically(temp() / "five.svg", text);
    return text;
  }();
  return svg;
}

void BM_FirstFrameFiveMegabytes(benchmark::State& state) {
  app();
  const std::string& svg = five_megabytes();
  state.counters["svg_MB"] = static_cast<double>(svg.size()) / 1e6;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    skiabridge::WexoSkiaModel model;
    skiabridge::WexoSkiaViewWidget widget;
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(1920, 1080);
    widget.show();
    model.loadMasterSVG(svg);
    widget.canvas().setMasterModel(&model);
    widget.canvas().setFitZoom(1);
    widget.canvas().renderNow();
    widget.repaint();
    widget.canvas().setMasterModel(nullptr);
  }
  report_rss(state);
}
BENCHMARK(BM_FirstFrameFiveMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FirstFrameFiveMegabytes_RsvgConvert(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) {
    state.SkipWithError("rsvg-convert is not installed");
    return;
  }
  five_megabytes();
  const std::string in = (temp() / "five.svg").string();
  const std::string out = (temp() / "five.png").string();
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak({"rsvg-convert", "-w", "1920", "-h", "1080", "-o", out, in},
                                               &run_peak)) {
      state.SkipWithError("rsvg-convert failed");
      return;
    }
    peak = std::max(peak, run_peak);
  }
  report_rss(state, peak);
}
BENCHMARK(BM_FirstFrameFiveMegabytes_RsvgConvert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Document Setup's grid preview at a 1 pt step over a Letter page of 500
// shapes in a 1600 × 1000 canvas, fitted (arg 0: lines under 2 px apart are
// not drawn, so this grid hides) or at 400 % (every line drawn): each step a
// changed grid and the redraw it asks for, the step taking turns between 1
// and 1.0001 pt so each is a change (aim under 16 ms).
void BM_GridPreviewAt1pt(benchmark::State& state) {
  app();
  korvi::testing::reset_peak_rss();
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(drawing(500, 612, 792, 5));
  skiabridge::WexoSkiaViewWidget widget;
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.resize(1600, 1000);
  widget.show();
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  canvas.setMasterModel(&model);
  canvas.fitPage();
  if (state.range(0) > 0) canvas.navigation().setZoomPercent(static_cast<double>(state.range(0)));
  skiabridge::WexoCanvasViewOptions options = canvas.options().values();
  options.grid_visible = true;
  canvas.options().setValues(options);
  canvas.renderNow();
  skiabridge::WexoGridConfig grid = canvas.options().values().grid;
  int turn = 0;
  for (auto _ : state) {
    grid.step = turn++ % 2 ? 1.0001 : 1;
    canvas.options().setGridConfig(grid);
    canvas.renderNow();
  }
  state.counters["grid_step_pt"] = canvas.options().values().grid.step;
  report_rss(state);
  canvas.setMasterModel(nullptr);
}
BENCHMARK(BM_GridPreviewAt1pt)
    ->ArgName("zoom")
    ->Arg(0)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60)
    ->UseRealTime();

// Not timed: the picture for a person to look at.
void BM_CanvasLook(benchmark::State& state) {
  const char* named = std::getenv("KORVI_CANVAS_LOOK");
  const std::string path =
      named && *named ? std::string(named)
                      : (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "canvas_look.png").string();
  app();
  skiabridge::WexoSkiaModel model;
  model.loadMasterSVG(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 300'>"
      "<g id='layer1'><rect data-wexo-nid='1' x='40' y='40' width='120' height='80' fill='#e8a33d' stroke='#333'/>"
      "<circle data-wexo-nid='2' cx='230' cy='90' r='45' fill='#3d8be8'/>"
      "<path data-wexo-nid='3' d='M60 200 C120 140 200 260 300 190' fill='none' stroke='#c0392b' stroke-width='6'/>"
      "</g><g id='wexo_guides_layer'><line id='g1' data-wexo-guide='v' x1='100' y1='0' x2='100' y2='300'/>"
      "<line id='g2' data-wexo-guide='h' x1='0' y1='60' x2='400' y2='60'/></g></svg>");
  skiabridge::WexoSkiaViewWidget widget;
  widget.resize(900, 600);
  widget.show();
  skiabridge::WexoSkiaView& canvas = widget.canvas();
  canvas.setMasterModel(&model);
  skiabridge::WexoCanvasViewOptions options = canvas.options().values();
  options.grid_visible = true;
  options.grid.subdiv_x = options.grid.subdiv_y = 4;
  canvas.options().setValues(options);
  canvas.applySelectionNids({"1", "2"});
  canvas.navigation().setZoomPercent(400);
  canvas.navigation().centerViewOnContentPoint({120, 70});
  canvas.navigation().panByViewDelta({60, 40});
  canvas.toolAs<skiabridge::SelectTool>()->marquee().set(true, {70, 50}, {115, 95});
  for (auto _ : state) {
    canvas.renderNow();
    widget.repaint();
  }
  const bool saved = widget.grab().save(QString::fromStdString(path));
  canvas.setMasterModel(nullptr);
  if (!saved) return state.SkipWithError(("the picture could not be written to " + path).c_str());
  state.SetLabel(path);
  report_rss(state);
}
BENCHMARK(BM_CanvasLook)->Iterations(1);

}  // namespace

}  // namespace brenlow
