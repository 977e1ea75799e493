// The Transform dialog's Scale on a native vector document of 10,000 paths
// with 1,000 of them selected, each against its peer in the same run:
// - a Scale preview (target: under 50 ms), as the dialog sends it on each
//   typed value: the preview of 150 % or 149 % in turn replacing the last;
// - its OK, one undo step, against Inkscape's `transform-scale` of the same
//   1,000 paths of the same file, its own process with its start-up
//   (target: within Inkscape).
// Each reports its peak resident memory (the peer: its own). A program of
// its own: it needs the vector engine, not the interface.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

constexpr int kPaths = 10000, kSelectedEvery = 10;

std::string paths_document() {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\"><g id=\"L1\">";
  for (int i = 0; i < kPaths; ++i) {
    const std::string nid = std::to_string(100 + i);
    const int x = (i * 37) % 3900, y = (i * 53) % 3900;
    svg += "<path id=\"p" + nid + "\" data-wexo-nid=\"" + nid + "\" d=\"M" + std::to_string(x) + " " +
           std::to_string(y) + " C" + std::to_string(x + 10) + " " + std::to_string(y - 8) + " " +
           std::to_string(x + 20) + " " + std::to_string(y + 18) + " " + std::to_string(x + 30) + " " +
           std::to_string(y + 5) + " L" + std::to_string(x + 12) + " " + std::to_string(y + 25) +
           " Z\" fill=\"#3060d0\" stroke=\"#102040\" stroke-width=\"1.5\"/>";
  }
  return svg + "</g></svg>";
}

std::vector<std::string> selected_nids() {
  std::vector<std::string> nids;
  for (int i = 0; i < kPaths; i += kSelectedEvery) nids.push_back(std::to_string(100 + i));
  return nids;
}

struct SelectedPaths {
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create();
  std::vector<std::string> nids = selected_nids();
  bool booted = false;

  SelectedPaths() {
    platform::mark_main_thread();
    booted = engine->bootMaster(paths_document());
    if (booted) engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids(nids);
  }
  skiabridge::WexoSkiaModel& model() { return *engine->native_model; }
};

void BM_ScalePreview1000of10000_Korvi(benchmark::State& state) {
  SelectedPaths paths;
  if (!paths.booted) return state.SkipWithError("the document did not load");
  korvi::testing::reset_peak_rss();
  bool flip = false;
  for (auto _ : state) {
    const double percent = flip ? 149 : 150;
    flip = !flip;
    if (!paths.model().masterTransformPreview(paths.nids, "scale", percent, percent, 0, "vertical", -1)) {
      return state.SkipWithError("the preview was refused");
    }
    platform::drain_main_queue();
  }
  paths.model().masterTransformClearPreview();
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["selected"] = static_cast<double>(paths.nids.size());
}
BENCHMARK(BM_ScalePreview1000of10000_Korvi)->Unit(benchmark::kMillisecond);

void BM_ScaleOK1000of10000_Korvi(benchmark::State& state) {
  SelectedPaths paths;
  if (!paths.booted) return state.SkipWithError("the document did not load");
  korvi::testing::reset_peak_rss();
  bool grow = true;
  for (auto _ : state) {
    // Up and back down in turn, so the paths keep their size across rounds.
    const double percent = grow ? 150 : 100.0 / 1.5;
    grow = !grow;
    const std::vector<std::string> changed = paths.model().masterTransformCommit(
        paths.nids, "scale", percent, percent, 0, "vertical", -1, false, "Scale");
    if (changed.empty()) return state.SkipWithError("the scale changed nothing");
    platform::drain_main_queue();
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["selected"] = static_cast<double>(paths.nids.size());
}
BENCHMARK(BM_ScaleOK1000of10000_Korvi)->Unit(benchmark::kMillisecond);

void BM_ScaleOK1000of10000_Inkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) return state.SkipWithError("inkscape is not installed");
  korvi::testing::TempDir dir;
  const fs::path file = dir / "paths.svg";
  std::ofstream(file, std::ios::binary) << paths_document();
  std::string ids;
  for (const std::string& nid : selected_nids()) ids += (ids.empty() ? "p" : ",p") + nid;
  const fs::path out = dir / "out.svg";
  korvi::bench::time_process(state, {"inkscape", file.string(),
                                     "--actions=select-by-id:" + ids + ";transform-scale:1.5;export-filename:" +
                                         out.string() + ";export-plain-svg;export-do"});
  if (!fs::exists(out)) state.SkipWithError("inkscape wrote nothing");
  state.counters["selected"] = static_cast<double>(kPaths / kSelectedEvery);
}
BENCHMARK(BM_ScaleOK1000of10000_Inkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace brenlow
