// Document commands on a selection of every tenth object:
// - Bring Forward and Align left of 1,000 of 10,000 and 10,000 of 100,000
//   objects (layers of 1,000 shapes), to show the commands stay linear in the
//   document's size;
// - the same on a file of 100,000 objects in one layer against Inkscape's
//   command-line actions selection-raise and object-align, in the same run,
//   Inkscape's start-up, load, selection and save (the same command without
//   the action) subtracted. One layer, because Inkscape raises nothing when
//   the selection spans layers; the objects overlap their neighbours, because
//   it raises an object only past objects it overlaps;
// - the selection record of 1,000 objects, reported.
// Each benchmark reports the peak resident memory of its own loop (the
// Inkscape ones the peak of the Inkscape process).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/vector-geometry/inkscape_peer.h"
#include "platform/atomic_file.h"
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
constexpr int kPeerObjects = 100000;

// Layers of mixed shapes with ids, as a drawing program writes them.
std::string document_text(int layers, int per_layer = kPerLayer) {
  std::string out =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000" viewBox="0 0 2000 2000">)";
  int n = 0;
  for (int layer = 0; layer < layers; ++layer) {
    out += "<g id=\"layer" + std::to_string(layer) + "\"><title>Layer " + std::to_string(layer) + "</title>";
    for (int i = 0; i < per_layer; ++i, ++n) {
      const std::string id = "o" + std::to_string(n);
      const std::string x = svgscene::format_number(i % 97 * 20.5);
      const std::string y = svgscene::format_number(layer * 19.25 + i / 97 % 100 * 19.25 + i % 7);
      // Each shape overlaps its neighbours, so that Inkscape's raise, which
      // passes only overlapping objects, has as much to do as ours.
      switch (i % 4) {
        case 0: out += "<rect id=\"" + id + "\" x=\"" + x + "\" y=\"" + y + "\" width=\"45\" height=\"12\" style=\"fill:#c04020\"/>"; break;
        case 1: out += "<path id=\"" + id + "\" d=\"M" + x + "," + y + " c 12,-5 33,-5 45,0 l 0,20 h -45 z\" fill=\"#2040c0\"/>"; break;
        case 2: out += "<circle id=\"" + id + "\" cx=\"" + x + "\" cy=\"" + y + "\" r=\"20\" stroke=\"#000\" stroke-width=\"2\"/>"; break;
        default: out += "<ellipse id=\"" + id + "\" cx=\"" + x + "\" cy=\"" + y + "\" rx=\"25\" ry=\"8\" fill=\"#20a040\"/>"; break;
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

// Element "id" to its place among its siblings.
std::unordered_map<std::string, std::size_t> places(const svgscene::Node& node) {
  std::unordered_map<std::string, std::size_t> out;
  std::vector<const svgscene::Node*> pending{&node};
  while (!pending.empty()) {
    const svgscene::Node* parent = pending.back();
    pending.pop_back();
    std::size_t place = 0;
    for (const svgscene::Node& child : parent->children) {
      if (child.type != svgscene::NodeType::element) continue;
      out.emplace(child.attr("id"), place++);
      pending.push_back(&child);
    }
  }
  return out;
}

// How many of the selected objects changed places between two documents.
double moved(const Selection& selection, const svgscene::Node& before, const svgscene::Node& after) {
  const auto a = places(before);
  const auto b = places(after);
  double count = 0;
  for (const std::string& id : selection.ids) {
    auto x = a.find(id);
    auto y = b.find(id);
    if (x != a.end() && y != b.end() && x->second != y->second) ++count;
  }
  return count;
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
void run_against_inkscape(benchmark::State& state, const Command& command, const std::string& action, bool restacks) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  const std::string text = document_text(1, kPeerObjects);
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
  korvi::bench::PeerRun run;
  double korvi_moved = 0;
  double inkscape_moved = 0;
  for (auto _ : state) {
    if (!korvi::bench::run_against_inkscape(state, file, select, action, result, [&] { command(scene, selection.nodes); }, run)) {
      return;
    }
    state.PauseTiming();
    if (restacks) {
      const svgscene::Node before = svgscene::parse_svg(text).root;
      korvi_moved = moved(selection, before, scene.root);
      std::string written;
      if (platform::read_file(result, &written)) inkscape_moved = moved(selection, before, svgscene::parse_svg(written).root);
    }
    scene.undo();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_ms"] = run.korvi_seconds / n * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
  if (restacks) {
    // Objects that changed places among their siblings: both must restack alike.
    state.counters["korvi_restacked"] = korvi_moved;
    state.counters["inkscape_restacked"] = inkscape_moved;
  }
}

void BM_BringForward_VsInkscape(benchmark::State& state) { run_against_inkscape(state, bring_forward, "selection-raise", true); }
void BM_Align_VsInkscape(benchmark::State& state) { run_against_inkscape(state, align_left, "object-align:left selection", false); }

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
