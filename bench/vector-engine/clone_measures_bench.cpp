// Commands over many clones (use elements), each of its own original, at
// 1,000 and 10,000 clones, the clones selected: Align left (measuring every
// clone, then moving it) and the canvas's selection box. Each clone finds
// its original through an id map; the time of 10,000 over 1,000 shows
// whether a command builds that map once or once per clone. Each reports the
// peak resident memory of its own loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/canvas_scene_services.h"
#include "testing/peak_memory.h"
#include "vector-engine/commands/align_distribute.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace {

std::string clones_document(int clones) {
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")";
  out += R"( width="4000" height="4000"><g id="layer1">)";
  for (int i = 0; i < clones; ++i) {
    const std::string n = std::to_string(i);
    const std::string x = svgscene::format_number(i % 100 * 40);
    const std::string y = svgscene::format_number(i / 100 * 20);
    out += "<rect id=\"o" + n + "\" x=\"" + x + "\" y=\"" + y + "\" width=\"15\" height=\"12\" fill=\"#c04020\"/>";
    out += "<use id=\"c" + n + "\" xlink:href=\"#o" + n + "\" x=\"" + svgscene::format_number(20 + i % 7) + "\"/>";
  }
  return out + "</g></svg>";
}

std::vector<std::uint64_t> clones_of(const svgscene::Scene& scene) {
  std::vector<std::uint64_t> ids;
  for (const svgscene::Node& layer : scene.svg_root()->children) {
    for (const svgscene::Node& child : layer.children) {
      if (child.kind == svgscene::ElementKind::use) ids.push_back(child.id);
    }
  }
  return ids;
}

// Align left of the clones, then its undo outside the timing.
void BM_AlignClones(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(clones_document(static_cast<int>(state.range(0)))));
  const std::vector<std::uint64_t> ids = clones_of(scene);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!svgscene::align_ids(scene, ids, svgscene::kAlignLeft, svgscene::kAlignToSelection, 0, 0, 0, 0)) {
      state.SkipWithError("the command changed nothing");
      return;
    }
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  state.counters["clones"] = static_cast<double>(ids.size());
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

// The box the canvas draws around the selected clones.
void BM_SelectionBoxOfClones(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(clones_document(static_cast<int>(state.range(0)))));
  const std::vector<std::uint64_t> ids = clones_of(scene);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const svgscene::Rect box = skiabridge::wexo_selection_world_bounds(scene.root, ids, skiabridge::WorldBounds::ink);
    if (box.empty()) {
      state.SkipWithError("the clones measured nothing");
      return;
    }
    benchmark::DoNotOptimize(box);
  }
  state.counters["clones"] = static_cast<double>(ids.size());
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

}  // namespace

BENCHMARK(BM_AlignClones)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionBoxOfClones)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
