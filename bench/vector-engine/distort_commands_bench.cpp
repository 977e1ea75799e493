// The distortions and Flatten Transparency on 10,000 shapes of a document of
// about 100,000 nodes (the rest are gradient definitions), every shape
// selected:
// - Twirl and Zig Zag against Inkscape's object-to-path of the same shapes,
//   the nearest rewrite of every selected shape into a path that Inkscape
//   runs from the command line, in the same run (its start-up, load,
//   selection and save, the same run without the action, subtracted);
// - Flatten Transparency of 10,000 translucent shapes.
// Each reports its peak resident memory (the Inkscape ones the peak of the
// Inkscape process).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/vector-geometry/inkscape_peer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/objects/distortions.h"
#include "vector-engine/objects/flatten_transparency.h"
#include "vector-engine/scene/scene.h"

namespace {

constexpr int kShapes = 10000;
constexpr int kGradients = 30000;  // three nodes each, plus the shapes: about 100,000

std::string document() {
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000" viewBox="0 0 2000 2000"><defs>)";
  for (int i = 0; i < kGradients; ++i) {
    out += "<linearGradient id=\"lg" + std::to_string(i) +
           "\"><stop offset=\"0\" stop-color=\"#000\"/><stop offset=\"1\" stop-color=\"#fff\"/></linearGradient>";
  }
  out += "</defs><g id=\"layer1\">";
  for (int i = 0; i < kShapes; ++i) {
    const std::string id = "o" + std::to_string(i);
    const double x = i % 100 * 20;
    const double y = i / 100 * 20;
    const std::string X = svgscene::format_number(x), Y = svgscene::format_number(y);
    const std::string X2 = svgscene::format_number(x + 15), Y2 = svgscene::format_number(y + 12);
    const std::string paint = " fill=\"#c04020\" opacity=\"0.6\" stroke=\"#203040\" stroke-opacity=\"0.5\"";
    switch (i % 4) {
      case 0: out += "<rect id=\"" + id + "\" x=\"" + X + "\" y=\"" + Y + "\" width=\"15\" height=\"12\"" + paint + "/>"; break;
      case 1: out += "<circle id=\"" + id + "\" cx=\"" + X + "\" cy=\"" + Y + "\" r=\"7\"" + paint + "/>"; break;
      case 2: out += "<path id=\"" + id + "\" d=\"M" + X + " " + Y + " C" + X2 + " " + Y + " " + X + " " + Y2 + " " + X2 + " " + Y2 + "\"" + paint + "/>"; break;
      default: out += "<polygon id=\"" + id + "\" points=\"" + X + "," + Y + " " + X2 + "," + Y + " " + X2 + "," + Y2 + "\"" + paint + "/>"; break;
    }
  }
  return out + "</g></svg>";
}

const std::string& shared_document() {
  static const std::string text = document();
  return text;
}

std::vector<std::uint64_t> all_shapes(const svgscene::Scene& scene) {
  std::vector<std::uint64_t> ids;
  for (const svgscene::Node& top : scene.svg_root()->children) {
    if (top.attr("id") != "layer1") continue;
    for (const svgscene::Node& child : top.children) {
      if (child.type == svgscene::NodeType::element) ids.push_back(child.id);
    }
  }
  return ids;
}

using Command = std::function<std::size_t(svgscene::Scene&, const std::vector<std::uint64_t>&)>;

std::size_t twirl(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  return static_cast<std::size_t>(svgscene::twirl_selection(scene, ids, 120).changed);
}

std::size_t zigzag(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  return static_cast<std::size_t>(svgscene::zigzag_selection(scene, ids, 2, 4, false).changed);
}

std::size_t flatten(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  return static_cast<std::size_t>(svgscene::flatten_transparency(scene, ids, "white").flattened);
}

// The command, then its undo outside the timing.
void run_korvi(benchmark::State& state, const Command& command) {
  svgscene::Scene scene(svgscene::parse_svg(shared_document()));
  const std::vector<std::uint64_t> ids = all_shapes(scene);
  korvi::testing::reset_peak_rss();
  std::size_t made = 0;
  for (auto _ : state) {
    made = command(scene, ids);
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  state.counters["shapes"] = static_cast<double>(ids.size());
  state.counters["changed"] = static_cast<double>(made);
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

// Manual time: Inkscape's action alone. Counters: both times, their ratio
// (Korvi over Inkscape) and Inkscape's peak memory.
void run_against_inkscape(benchmark::State& state, const Command& command) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  svgscene::Scene scene(svgscene::parse_svg(shared_document()));
  const std::vector<std::uint64_t> ids = all_shapes(scene);
  const korvi::bench::PeerSvgFile file("korvi-bench-distort", shared_document());
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  korvi::bench::PeerRun run;
  for (auto _ : state) {
    if (!korvi::bench::run_against_inkscape(state, file, "select-all", "object-to-path", file.dir / "result.svg",
                                            [&] { command(scene, ids); }, run)) {
      return;
    }
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_ms"] = run.korvi_seconds / n * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

void BM_Twirl_Korvi(benchmark::State& state) { run_korvi(state, twirl); }
void BM_Twirl_VsInkscape(benchmark::State& state) { run_against_inkscape(state, twirl); }
void BM_ZigZag_Korvi(benchmark::State& state) { run_korvi(state, zigzag); }
void BM_ZigZag_VsInkscape(benchmark::State& state) { run_against_inkscape(state, zigzag); }
void BM_FlattenTransparency_Korvi(benchmark::State& state) { run_korvi(state, flatten); }

}  // namespace

BENCHMARK(BM_Twirl_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Twirl_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_ZigZag_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZigZag_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_FlattenTransparency_Korvi)->Unit(benchmark::kMillisecond);
