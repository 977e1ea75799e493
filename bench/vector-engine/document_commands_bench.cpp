// Document commands on a selection of every tenth object:
// - Bring Forward and Align left of 1,000 of 10,000 and 10,000 of 100,000
//   objects (layers of 1,000 shapes), to show the commands stay linear in the
//   document's size;
// - the same on the 100,000-object file against Inkscape's command-line
//   actions selection-raise and object-align, in the same run, Inkscape's
//   start-up, load, selection and save (the same command without the action)
//   subtracted;
// - the selection record of 1,000 objects, reported.
// Each benchmark reports the peak resident memory of its own loop (the
// Inkscape ones the peak of the Inkscape process).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/vector-geometry/inkscape_peer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "vector-engine/commands/align_distribute.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/commands/stacking_order.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/scene.h"

namespace {

constexpr int kPerLayer = 1000;

// Layers of mixed shapes with ids, as a drawing program writes them.
std::string document_text(int layers) {
  std::string out =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000" viewBox="0 0 2000 2000">)";
  int n = 0;
  for (int layer = 0; layer < layers; ++layer) {
    out += "<g id=\"layer" + std::to_string(layer) + "\"><title>Layer " + std::to_string(layer) + "</title>";
    for (int i = 0; i < kPerLayer; ++i, ++n) {
      const std::string id = "o" + std::to_string(n);
      const std::string x = svgscene::format_number(i % 97 * 20.5);
      const std::string y = svgscene::format_number(layer * 19.25 + i % 7);
      switch (i % 4) {
        case 0: out += "<rect id=\"" + id + "\" x=\"" + x + "\" y=\"" + y + "\" width=\"8\" height=\"6\" style=\"fill:#c04020\"/>"; break;
        case 1: out += "<path id=\"" + id + "\" d=\"M" + x + "," + y + " c 5,-5 15,-5 20,0 l 0,20 h -20 z\" fill=\"#2040c0\"/>"; break;
        case 2: out += "<circle id=\"" + id + "\" cx=\"" + x + "\" cy=\"" + y + "\" r=\"4\" stroke=\"#000\" stroke-width=\"2\"/>"; break;
        default: out += "<ellipse id=\"" + id + "\" cx=\"" + x + "\" cy=\"" + y + "\" rx=\"6\" ry=\"3\" fill=\"#20a040\"/>"; break;
      }
    }
    out += "</g>";
  }
  return out + "</svg>";
}

// Every tenth shape of every layer: node ids and the element ids.
struct Selection {
  std::vector<std::uint64_t> nodes;
  std::vector<std::string> ids;
};

Selection every_tenth(const svgscene::Scene& scene) {
  Selection s;
  for (const svgscene::Node& layer : scene.svg_root()->children) {
    if (layer.type != svgscene::NodeType::element) continue;
    for (std::size_t i = 1; i < layer.children.size(); i += 10) {
      s.nodes.push_back(layer.children[i].id);
      s.ids.push_back(layer.children[i].attr("id"));
    }
  }
  return s;
}

using Command = std::function<bool(svgscene::Scene&, const std::vector<std::uint64_t>&)>;

bool bring_forward(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  return svgscene::bring_forward(scene, ids);
}

bool align_left(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  return svgscene::align_ids(scene, ids, svgscene::kAlignLeft, svgscene::kAlignToSelection, 0, 0, 0, 0);
}

// The command, then its undo outside the timing.
void run_korvi(benchmark::State& state, const Command& command) {
  svgscene::Scene scene(svgscene::parse_svg(document_text(static_cast<int>(state.range(0)))));
  const Selection selection = every_tenth(scene);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    if (!command(scene, selection.nodes)) {
      state.SkipWithError("the command changed nothing");
      return;
    }
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(state.range(0) * kPerLayer);
  state.counters["selected"] = static_cast<double>(selection.nodes.size());
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

void BM_BringForward_Korvi(benchmark::State& state) { run_korvi(state, bring_forward); }
void BM_Align_Korvi(benchmark::State& state) { run_korvi(state, align_left); }

// Manual time: Inkscape's action alone. Counters: both times, their ratio
// (Korvi over Inkscape) and Inkscape's peak memory.
void run_against_inkscape(benchmark::State& state, const Command& command, const std::string& action) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  const std::string text = document_text(100);
  svgscene::Scene scene(svgscene::parse_svg(text));
  const Selection selection = every_tenth(scene);
  std::string select = "select-by-id:";
  for (std::size_t i = 0; i < selection.ids.size(); ++i) select += (i ? "," : "") + selection.ids[i];
  const korvi::bench::PeerSvgFile file("korvi-bench-commands", text);
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  const std::filesystem::path result = file.dir / "result.svg";
  double inkscape = 0;
  double korvi = 0;
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    const auto seconds = korvi::bench::inkscape_action_seconds(file, select, action, result, &run_peak);
    if (!seconds) {
      state.SkipWithError("inkscape failed");
      return;
    }
    peak = std::max(peak, run_peak);
    const auto start = std::chrono::steady_clock::now();
    command(scene, selection.nodes);
    korvi += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    scene.undo();
    inkscape += *seconds;
    state.SetIterationTime(*seconds);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_ms"] = inkscape / n * 1000;
  state.counters["korvi_ms"] = korvi / n * 1000;
  state.counters["korvi_over_inkscape"] = korvi / inkscape;
  state.counters["inkscape_peak_rss_MiB"] = peak / 1024.0;
}

void BM_BringForward_VsInkscape(benchmark::State& state) { run_against_inkscape(state, bring_forward, "selection-raise"); }
void BM_Align_VsInkscape(benchmark::State& state) { run_against_inkscape(state, align_left, "object-align:left selection"); }

// The palettes' record of 1,000 selected objects in the 100,000-object file.
void BM_SelectionRecord(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(document_text(100)));
  std::vector<std::uint64_t> ids = every_tenth(scene).nodes;
  ids.resize(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const std::string json = svgscene::selected_panel_json(scene, ids, false);
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["selected"] = static_cast<double>(ids.size());
  state.counters["json_bytes"] = static_cast<double>(bytes);
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

}  // namespace

BENCHMARK(BM_BringForward_Korvi)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Align_Korvi)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BringForward_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Align_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_SelectionRecord)->Arg(1000)->Unit(benchmark::kMillisecond);
