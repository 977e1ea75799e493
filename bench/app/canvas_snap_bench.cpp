// The vector canvas's snapping and Free Hand, each beside a peer in the
// same run:
// - gathering what a move snaps to on a 10,000-element layer (page, the
//   layer's boxes, guides, anchors) and each move step of the drag with
//   smart guides and point snapping on, beside rsvg-convert drawing the same
//   drawing once;
// - committing a 2,000-point Free Hand stroke as a fitted path, beside
//   Inkscape's path-simplify of the same points as a polyline (its figure
//   includes its start-up and reading the file).
// Each reports its peak resident memory (the peers: their own).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// Stands in for a window with fixed answers: in a window, visible, 1920 × 1080 at scale 1. Showing
// a frame does nothing, so the figures hold the canvas's work and no cost of presenting to a
// screen.
class Host : public WexoSkiaViewHost {
 public:
  double hostBoundsWidth() const override { return 1920; }
  double hostBoundsHeight() const override { return 1080; }
  double hostWindowBackingScale() const override { return 1; }
  bool hostIsInWindow() const override { return true; }
  bool hostWindowIsVisible() const override { return true; }
  void hostShowFrame() override {}
};

void report_peak(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

std::string fixed(double v) { return platform::format_fixed(v, 1); }

// `count` rects and curved paths over a 1920 × 1080 page, one layer.
std::string layer_drawing(int count) {
  // The fixed seed gives the canvas and rsvg-convert the same drawing for the same count.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> x(0, 1900), y(0, 1060), r(3, 18);
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1920' height='1080' viewBox='0 0 1920 1080'>\n"
                    "<g id='layer1'><title>Layer 1</title>\n";
  for (int i = 0; i < count; ++i) {
    const double cx = x(rng), cy = y(rng), s = r(rng);
    // Even numbers become rects and odd ones open curves, so 10,000 elements are 5,000 of each.
    // Element e0 is thus a rect with x, y, width and height, which firstObject() relies on. A
    // count of 0 leaves an empty layer, as the Free Hand benchmark wants.
    if (i % 2 == 0) {
      svg += "<rect id='e" + std::to_string(i) + "' x='" + fixed(cx) + "' y='" + fixed(cy) + "' width='" + fixed(s) +
             "' height='" + fixed(s) + "' fill='#48a'/>\n";
    } else {
      svg += "<path id='e" + std::to_string(i) + "' fill='none' stroke='#222' d='M" + fixed(cx - s) + " " + fixed(cy) +
             "C" + fixed(cx - s) + " " + fixed(cy - s) + " " + fixed(cx + s) + " " + fixed(cy - s) + " " +
             fixed(cx + s) + " " + fixed(cy) + "'/>\n";
    }
  }
  return svg + "</g>\n</svg>\n";
}

korvi::testing::TempDir& folder() {
  static korvi::testing::TempDir dir;
  return dir;
}

// Member order matters: the view is created with the host's address, so the host must come first,
// and members are destroyed in reverse, so the view's pointer goes before the model and the host.
// The destructor body runs before that and detaches the model while everything still exists.
struct SnapCanvas {
  Host host;
  WexoSkiaModel model;
  std::shared_ptr<WexoSkiaView> view = WexoSkiaView::create(&host);
  explicit SnapCanvas(int count) {
    model.loadMasterSVG(layer_drawing(count));
    model.masterSeedUnmarkedNids();
    view->setMasterModel(&model);
    view->setFitZoom(1);
    // Runs whatever loading and attaching the model has queued, so it doesn't spill into a
    // measured loop.
    platform::drain_main_queue();
    // One object selected: the press lands on it.
    view->setActiveTool("select");
  }
  ~SnapCanvas() { view->setMasterModel(nullptr); }
  // The view point of the first rect's middle.
  WexoPoint firstObject() const {
    const svgscene::Node* e = find_by_id_attribute(model.masterScene()->root, "e0");
    if (!e) return {};
    // A rect at x 100 with width 10 gives 105. The middle is used so that the press falls inside
    // the shape, clear of its edges.
    double x = e->num_attr("x", 0) + e->num_attr("width", 0) / 2, y = e->num_attr("y", 0) + e->num_attr("height", 0) / 2;
    cairo_matrix_t m = view->cameraMatrix();
    // Changes x and y in place from page units to backing pixels; the division below turns them
    // into the view points that pointer calls take.
    cairo_matrix_transform_point(&m, &x, &y);
    return {x / view->backingScale(), y / view->backingScale()};
  }
};

void BM_SnapPreparation(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  SnapCanvas c(static_cast<int>(state.range(0)));
  const WexoPoint at = c.firstObject();
  // A press and release on the same spot is a click, which selects the object without moving it.
  c.view->pointerDown(at);
  c.view->pointerUp(at);
  // The candidates are gathered for the current selection, so a click that picked none or several
  // would measure something else.
  if (c.view->selection().size() != 1) {
    state.SkipWithError("nothing selected");
    return;
  }
  std::size_t anchors = 0, guides = 0;
  for (auto _ : state) {
    // Gathered anew on each pass; the counters report the sizes from the last one.
    MoveSnapCandidates found = c.view->selectionHost().moveSnapCandidates(c.view->worldFromView(at));
    anchors = found.anchors.size();
    guides = found.xs.size() + found.ys.size();
    // Keeps the optimiser from dropping the result as unused.
    benchmark::DoNotOptimize(found);
  }
  state.counters["anchors"] = static_cast<double>(anchors);
  state.counters["guide_lines"] = static_cast<double>(guides);
  report_peak(state);
}
BENCHMARK(BM_SnapPreparation)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// One drag step with both snaps on: the snapped offset and the frame it
// presents from the cached document picture.
void BM_SnapEachMove(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  SnapCanvas c(static_cast<int>(state.range(0)));
  const WexoPoint at = c.firstObject();
  // The first press and release select the object; the second press begins the drag. The first
  // move, by 6 and 2, is made before the loop, so the timed steps belong to a drag already under
  // way.
  c.view->pointerDown(at);
  c.view->pointerUp(at);
  c.view->pointerDown(at);
  c.view->pointerDragged({at.x + 6, at.y + 2});
  int step = 0;
  for (auto _ : state) {
    ++step;
    // The offsets run from 6 to 45 across and from 2 to 18 down; step 41 gives 7 and 9. As 40 and
    // 17 share no factor, a pair returns only after 680 steps, so no position repeats within the
    // 100 iterations.
    c.view->pointerDragged({at.x + 6 + (step % 40), at.y + 2 + (step % 17)});
  }
  c.view->pointerUp({at.x, at.y});
  report_peak(state);
}
BENCHMARK(BM_SnapEachMove)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

void BM_SnapLayer_RsvgConvert(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) {
    state.SkipWithError("rsvg-convert is not installed");
    return;
  }
  const auto in = folder() / "layer.svg";
  const auto out = folder() / "layer.png";
  platform::write_file_atomically(in, layer_drawing(static_cast<int>(state.range(0))));
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    // The figure takes in the program's start-up, reading the SVG and writing the PNG, and not
    // just the drawing.
    if (!korvi::testing::run_program_with_peak({"rsvg-convert", "-o", out.string(), in.string()}, &run_peak)) {
      state.SkipWithError("rsvg-convert failed");
      return;
    }
    // The highest peak of all runs is reported, not that of the last.
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}
BENCHMARK(BM_SnapLayer_RsvgConvert)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A wavering hand-drawn line of `count` points over the page.
std::vector<svgscene::Point> free_hand_points(int count) {
  std::vector<svgscene::Point> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // t stays below 1, so x runs from 100 to just under 1800. The slow wave of 300 and the ripple
    // of 4 keep y between 236 and 844, on the page. The ripple repeats about every seven points,
    // giving the fitting some jitter to smooth.
    const double t = static_cast<double>(i) / count;
    points.push_back({100 + 1700 * t, 540 + 300 * std::sin(t * 12) + 4 * std::sin(i * 0.9)});
  }
  return points;
}

void BM_FreeHandCommit(benchmark::State& state) {
  korvi::testing::reset_peak_rss();
  const std::vector<svgscene::Point> points = free_hand_points(static_cast<int>(state.range(0)));
  std::vector<double> times;
  // Evenly spaced times, 120 points to the unit: the last of 2,000 falls at about 16.66. There
  // must be one for each point.
  for (std::size_t i = 0; i < points.size(); ++i) times.push_back(static_cast<double>(i) / 120);
  WexoSkiaModel model;
  model.loadMasterSVG(layer_drawing(0));
  model.masterSeedUnmarkedNids();
  for (auto _ : state) {
    if (!model.brushes().pencilStroke(points, times, std::nullopt, 1)) {
      state.SkipWithError("no stroke");
      return;
    }
    state.PauseTiming();
    // Takes the stroke back outside the timing, so each pass commits to the same empty layer and
    // not to one that grows.
    model.undo();
    state.ResumeTiming();
  }
  report_peak(state);
}
BENCHMARK(BM_FreeHandCommit)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_FreeHandCommit_InkscapePathSimplify(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed");
    return;
  }
  std::string d;
  for (const svgscene::Point& p : free_hand_points(static_cast<int>(state.range(0)))) {
    // Builds "M100.0 540.0 L…": the empty string marks the first point, and the later ones are
    // joined by lines. Coordinates are rounded to one decimal here, while the canvas gets them
    // unrounded.
    d += (d.empty() ? "M" : " L") + fixed(p.x) + " " + fixed(p.y);
  }
  const auto in = folder() / "stroke.svg";
  const auto out = folder() / "simplified.svg";
  // The id 's' is the one select-by-id names in the actions below.
  platform::write_file_atomically(
      in, "<svg xmlns='http://www.w3.org/2000/svg' width='1920' height='1080'><path id='s' fill='none' stroke='#000' d='" +
              d + "'/></svg>");
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak({"inkscape", "--actions=select-by-id:s;path-simplify;export-filename:" +
                                                                out.string() + ";export-plain-svg;export-do",
                                                in.string()},
                                               &run_peak)) {
      state.SkipWithError("inkscape failed");
      return;
    }
    peak = std::max(peak, run_peak);
  }
  report_peak(state, peak);
}
// Real time again, since the work is done in the child process.
BENCHMARK(BM_FreeHandCommit_InkscapePathSimplify)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

}  // namespace skiabridge
