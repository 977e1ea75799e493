// The vector facade's Pathfinder against Inkscape in the same run:
// - Unite of 1,000 overlapping circles, against Inkscape's path-union;
// - Divide of two overlapping outlines of 5,000 segments each, against
//   Inkscape's path-division;
// Inkscape's start-up, load, selection and save (the same run without the
// action) subtracted. Each reports its peak resident memory (the Inkscape
// ones the peak of the Inkscape process).
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/pathfinder.h"
#include "bench/vector-geometry/inkscape_peer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "vector-engine/geometry/number_format.h"

namespace {

// Generates an SVG text, loads it into a WexoSkiaModel and times one Pathfinder operation on all
// its circles or paths, with an undo after each pass. Operands are named by the `data-wexo-nid`
// attribute rather than by node id; all_nids collects them once per run, so the undo must bring
// the shapes back under the same nids. The peer driver hands the same operation to the Inkscape
// helper as a callback and writes the same text to a file for Inkscape.
constexpr int kCircles = 1000;
constexpr int kSegments = 5000;

// 40 columns 24 apart and 25 rows 26 apart. With a diameter of 30, each circle overlaps its
// neighbours by 6 across and 4 down, which links all of them into one connected area. The last
// one, 999, is centred at 956,644, so the grid stays inside the canvas.
std::string circles_document() {
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="700" viewBox="0 0 1000 700">)";
  out += "<g id=\"layer1\">";
  for (int i = 0; i < kCircles; ++i) {
    const double x = 20 + i % 40 * 24;
    const double y = 20 + i / 40 * 26;
    out += "<circle cx=\"" + svgscene::format_number(x) + "\" cy=\"" + svgscene::format_number(y) +
           "\" r=\"15\" fill=\"#3060c0\"/>";
  }
  return out + "</g></svg>";
}

// A wavy ring of `kSegments` lines around (cx, cy).
std::string wavy_path(double cx, double cy, double phase) {
  std::string d;
  for (int i = 0; i < kSegments; ++i) {
    const double t = 2 * std::numbers::pi * i / kSegments;
    // The radius swings between 275 and 325 in 37 waves, about 135 segments to a wave; `phase`
    // turns the waves, so that two rings do not have the same outline.
    const double r = 300 + 25 * std::sin(37 * t + phase);
    d += (i == 0 ? "M" : "L") + svgscene::format_number(cx + r * std::cos(t)) + " " +
         svgscene::format_number(cy + r * std::sin(t)) + " ";
  }
  // The loop writes one M and 4,999 L commands; Z draws the last of the 5,000 segments, back to
  // the start.
  return d + "Z";
}

std::string two_shapes_document() {
  // The centres are 300 apart and each radius is at least 275, so the rings cross. Together they
  // span x from 125 to 1075 at most, within the width of 1200.
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="1200" height="800" viewBox="0 0 1200 800"><g id="layer1">)"
         "<path d=\"" + wavy_path(450, 400, 0) + "\" fill=\"#c04020\"/><path d=\"" + wavy_path(750, 400, 1) +
         "\" fill=\"#2040c0\"/></g></svg>";
}

using Operation = std::function<std::size_t(skiabridge::WexoSkiaModel&, const std::vector<std::string>&)>;

std::size_t unite(skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
  return model.pathfinder().pathfinder(nids, "unite").size();
}

std::size_t divide(skiabridge::WexoSkiaModel& model, const std::vector<std::string>& nids) {
  // Divide goes through pathfinderEx, unite through pathfinder; the size of what either returns
  // becomes the `results` counter.
  return model.pathfinder().pathfinderEx(nids, "divide").size();
}

// The nids of the shapes, wherever loading put their layer.
std::vector<std::string> all_nids(skiabridge::WexoSkiaModel& model) {
  // The generated documents carry no nids, so this has to come before the walk that reads them.
  model.masterSeedUnmarkedNids();
  std::vector<std::string> nids;
  std::vector<const svgscene::Node*> stack{&model.masterScene()->root};
  while (!stack.empty()) {
    const svgscene::Node* node = stack.back();
    stack.pop_back();
    // These are the only shape tags the two documents use; another kind of shape would need its
    // tag added here.
    if (node->type == svgscene::NodeType::element && (node->tag == "circle" || node->tag == "path")) {
      nids.push_back(node->attr("data-wexo-nid"));
    }
    // Pushed in reverse, so that the first child is popped first and the nids come out in document
    // order: children A, B, C go on as C, B, A.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(&*it);
  }
  return nids;
}

// The operation, then its undo outside the timing.
void run_korvi(benchmark::State& state, const std::string& text, const Operation& operation) {
  skiabridge::WexoSkiaModel model;
  if (!model.loadMasterSVG(text)) {
    state.SkipWithError("the document did not load");
    return;
  }
  const std::vector<std::string> nids = all_nids(model);
  korvi::testing::reset_peak_rss();
  std::size_t made = 0;
  for (auto _ : state) {
    made = operation(model, nids);
    state.PauseTiming();
    // Without the undo the next pass would be given the nids of shapes that the operation had
    // already combined or cut.
    model.undo();
    state.ResumeTiming();
  }
  state.counters["operands"] = static_cast<double>(nids.size());
  state.counters["results"] = static_cast<double>(made);
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

// Manual time: Inkscape's action alone. Counters: both times, their ratio
// (Korvi over Inkscape) and Inkscape's peak memory.
void run_against_inkscape(benchmark::State& state, const std::string& text, const Operation& operation,
                          const std::string& action) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  skiabridge::WexoSkiaModel model;
  if (!model.loadMasterSVG(text)) {
    state.SkipWithError("the document did not load");
    return;
  }
  const std::vector<std::string> nids = all_nids(model);
  const korvi::bench::PeerSvgFile file("korvi-bench-pathfinder", text);
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  korvi::bench::PeerRun run;
  for (auto _ : state) {
    // The operation's count is dropped here; the helper needs only the call itself, and a false
    // result ends the benchmark before any counter is set.
    if (!korvi::bench::run_against_inkscape(state, file, "select-all", action, file.dir / "result.svg",
                                            [&] { operation(model, nids); }, run)) {
      return;
    }
    state.PauseTiming();
    model.undo();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_ms"] = run.korvi_seconds / n * 1000;
  // Both sums cover the same iterations, so the ratio needs no n; below 1 means that Korvi was
  // faster.
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  // A peak in kB, not a sum, so it is turned into MiB without dividing by n.
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

// The document is built and loaded before the timed loop, so neither step counts towards the
// result.
void BM_UniteCircles_Korvi(benchmark::State& state) { run_korvi(state, circles_document(), unite); }
void BM_UniteCircles_VsInkscape(benchmark::State& state) {
  run_against_inkscape(state, circles_document(), unite, "path-union");
}
void BM_DivideOutlines_Korvi(benchmark::State& state) { run_korvi(state, two_shapes_document(), divide); }
void BM_DivideOutlines_VsInkscape(benchmark::State& state) {
  run_against_inkscape(state, two_shapes_document(), divide, "path-division");
}

}  // namespace

BENCHMARK(BM_UniteCircles_Korvi)->Unit(benchmark::kMillisecond);
// UseManualTime makes the library report the time set for each iteration instead of the wall clock
// around the loop, which would include Inkscape's start-up and load.
BENCHMARK(BM_UniteCircles_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_DivideOutlines_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideOutlines_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
