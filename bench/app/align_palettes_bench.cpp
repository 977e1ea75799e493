// The align commands and the Control Palette's sync on a native vector
// document of 10,000 rectangles, all selected, each against its peer in the
// same run:
// - Align Left and Distribute Horizontal Centers of the 10,000 rectangles
//   (each press one undo step of the engine), against Inkscape's
//   `object-align` and `object-distribute` on the same file, its own process
//   with its start-up (target: within Inkscape);
// - the Control Palette's strip sync from the selection record of the
//   10,000 (target: under 2 ms).
// Each reports its peak resident memory (the peers: their own). A program of
// its own: it needs the view models and the vector engine, not the interface.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoControlPaletteState.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/main_queue.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/scene.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

constexpr int kRects = 10000;

std::string rects_document() {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\"><g id=\"L1\">";
  for (int i = 0; i < kRects; ++i) {
    const std::string nid = std::to_string(100 + i);
    svg += "<rect id=\"r" + nid + "\" data-wexo-nid=\"" + nid + "\" x=\"" + std::to_string((i * 37) % 3900) +
           "\" y=\"" + std::to_string((i * 53) % 3900) + "\" width=\"" + std::to_string(10 + i % 30) +
           "\" height=\"" + std::to_string(10 + i % 20) + "\" fill=\"#3060d0\"/>";
  }
  return svg + "</g></svg>";
}

std::vector<std::string> rect_nids() {
  std::vector<std::string> nids;
  for (int i = 0; i < kRects; ++i) nids.push_back(std::to_string(100 + i));
  return nids;
}

// A fresh document in a native engine with every rectangle selected.
struct SelectedRects {
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create();
  bool booted = false;

  SelectedRects() {
    platform::mark_main_thread();
    booted = engine->bootMaster(rects_document());
    if (booted) select();
  }
  void select() {
    engine->native_model->masterScene()->selection = engine->native_model->masterNodeIdsForNids(rect_nids());
  }
  SVGSelectedPanel record() {
    svgscene::Scene& scene = *engine->native_model->masterScene();
    return SVGSelectedPanel::from_json_text(svgscene::selected_panel_json(scene, scene.selection, false))
        .value_or(SVGSelectedPanel{});
  }
};

template <void (WexoSkiaEngine::*Command)(std::string_view)>
void press(benchmark::State& state, const char* first, const char* second) {
  SelectedRects rects;
  if (!rects.booted) return state.SkipWithError("the document did not load");
  korvi::testing::reset_peak_rss();
  bool flip = false;
  for (auto _ : state) {
    // Two codes in turn, so every press moves the objects.
    ((*rects.engine).*Command)(flip ? second : first);
    flip = !flip;
    platform::drain_main_queue();
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["objects"] = kRects;
}

void BM_AlignLeft10000_Korvi(benchmark::State& state) {
  press<&WexoSkiaEngine::js_align_element_a>(state, "l", "r");
}
BENCHMARK(BM_AlignLeft10000_Korvi)->Unit(benchmark::kMillisecond);

void BM_DistributeHCenters10000_Korvi(benchmark::State& state) {
  press<&WexoSkiaEngine::js_distribute_a>(state, "hc", "hl");
}
BENCHMARK(BM_DistributeHCenters10000_Korvi)->Unit(benchmark::kMillisecond);

void inkscape_action(benchmark::State& state, const std::string& action) {
  if (!korvi::testing::program_on_path("inkscape")) return state.SkipWithError("inkscape is not installed");
  korvi::testing::TempDir dir;
  const fs::path file = dir / "rects.svg";
  std::ofstream(file, std::ios::binary) << rects_document();
  const fs::path out = dir / "out.svg";
  korvi::bench::time_process(state, {"inkscape", file.string(),
                                     "--actions=select-all:no-groups;" + action + ";export-filename:" + out.string() +
                                         ";export-plain-svg;export-do"});
  state.counters["objects"] = kRects;
}

void BM_AlignLeft10000_Inkscape(benchmark::State& state) { inkscape_action(state, "object-align:left selection"); }
BENCHMARK(BM_AlignLeft10000_Inkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_DistributeHCenters10000_Inkscape(benchmark::State& state) { inkscape_action(state, "object-distribute:hcenter"); }
BENCHMARK(BM_DistributeHCenters10000_Inkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ControlStripSync10000(benchmark::State& state) {
  SelectedRects rects;
  if (!rects.booted) return state.SkipWithError("the document did not load");
  auto vm = std::make_shared<SVGInfoPanelVM>();
  vm->set_svg_panel(rects.record());
  if (!vm->svg_panel()->has_selection) return state.SkipWithError("nothing selected");
  WexoControlPaletteState strip(vm, {});
  platform::drain_main_queue();
  korvi::testing::reset_peak_rss();
  int reference = 0;
  for (auto _ : state) {
    // Another reference point each time, so every sync computes afresh.
    vm->reference_anchor_index.set(reference = (reference + 1) % 9);
    strip.syncFromPanel(vm->svg_panel());
    benchmark::DoNotOptimize(strip.xCoord);
    platform::drain_main_queue();
  }
  if (strip.wWidth <= 0) return state.SkipWithError("the strip shows no box");
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
  state.counters["objects"] = kRects;
}
BENCHMARK(BM_ControlStripSync10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brenlow
