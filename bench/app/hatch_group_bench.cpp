// A 20,000-cell hatch fill of a 10-element motif (about 200,000 nodes) on
// one square through the vector facade, its redraw by our renderer against
// rsvg-convert drawing the saved file in the same run, and the re-apply a
// spacing drag makes once the pointer pauses (one undo step). Each reports
// its peak resident memory (the peer: its process).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/export/svg_export_render.h"
#include "SkiaBridge/vector-facade/hatches.h"
#include "platform/atomic_file.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// 141 × 141 cells at a 10 unit pitch: 19,881, under the 20,000 cap.
constexpr const char* kDocument =
    "<svg xmlns='http://www.w3.org/2000/svg' width='1380' height='1380'><g id='L1'><title>Layer 1</title>"
    "<rect data-wexo-nid='1' x='0' y='0' width='1380' height='1380' fill='#f4e3c0'/></g></svg>";

std::string hatch_json(double spacing) {
  std::string markup;
  for (int i = 0; i < 10; ++i) {
    markup += "<rect x='" + std::to_string(i % 5 * 1.6).substr(0, 3) + "' y='" + std::to_string(i / 5 * 4) +
              "' width='1.2' height='3' fill='#1a4d8f'/>";
  }
  return "{\"id\":\"bench\",\"markup\":\"" + markup + "\",\"x\":0,\"y\":0,\"w\":8,\"h\":8,\"spacing\":" +
         std::to_string(spacing) + "}";
}

// The master with the hatch applied; its saved text in `saved`.
bool hatched(WexoSkiaModel& model, std::vector<std::string>* groups, std::string* saved) {
  if (!model.loadMasterSVG(kDocument)) return false;
  const auto made = model.hatches().applyHatchToSelection({"1"}, hatch_json(10));
  if (!made || made->size() != 1) return false;
  if (groups) *groups = *made;
  if (saved) *saved = *model.serializeMasterForSave();
  return true;
}

void BM_Hatch20000CellsOfTenElements(benchmark::State& state) {
  WexoSkiaModel model;
  korvi::testing::reset_peak_rss();
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!model.loadMasterSVG(kDocument)) {
      state.SkipWithError("the drawing did not load");
      return;
    }
    state.ResumeTiming();
    const auto made = model.hatches().applyHatchToSelection({"1"}, hatch_json(10));
    if (!made || made->size() != 1) {
      state.SkipWithError("the hatch was refused");
      return;
    }
    state.PauseTiming();
    bytes = model.serializeMasterForSave()->size();
    state.ResumeTiming();
  }
  state.counters["saved_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_Hatch20000CellsOfTenElements)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RedrawHatchedDocument(benchmark::State& state) {
  WexoSkiaModel model;
  std::string saved;
  if (!hatched(model, nullptr, &saved)) {
    state.SkipWithError("the hatch was refused");
    return;
  }
  korvi::testing::reset_peak_rss();
  svgexport::RenderOptions options;
  for (auto _ : state) {
    std::vector<std::uint8_t> rgba;
    std::int32_t w = 0, h = 0;
    if (!svgexport::render_rgba(saved, {}, options, &rgba, &w, &h)) {
      state.SkipWithError("the document did not draw");
      return;
    }
    benchmark::DoNotOptimize(rgba.data());
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_RedrawHatchedDocument)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The peer draws the same saved file, its process start included.
void BM_RedrawHatchedDocument_RsvgConvert(benchmark::State& state) {
  if (!korvi::testing::program_on_path("rsvg-convert")) {
    state.SkipWithError("rsvg-convert is not installed");
    return;
  }
  WexoSkiaModel model;
  std::string saved;
  if (!hatched(model, nullptr, &saved)) {
    state.SkipWithError("the hatch was refused");
    return;
  }
  korvi::testing::TempDir dir;
  const auto svg = dir / "hatched.svg";
  platform::write_file_atomically(svg, saved);
  long peak = 0;
  for (auto _ : state) {
    long run_peak = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!korvi::testing::run_program_with_peak({"rsvg-convert", "-o", (dir / "out.png").string(), svg.string()},
                                               &run_peak)) {
      state.SkipWithError("rsvg-convert failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak = std::max(peak, run_peak);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_RedrawHatchedDocument_RsvgConvert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What the pause of a spacing drag costs: the selected group rebuilt in
// place at the new spacing, one undo step.
void BM_SpacingDragReapplyAfterPause(benchmark::State& state) {
  WexoSkiaModel model;
  std::vector<std::string> groups;
  if (!hatched(model, &groups, nullptr)) {
    state.SkipWithError("the hatch was refused");
    return;
  }
  korvi::testing::reset_peak_rss();
  double spacing = 10;
  std::size_t steps = 0;
  for (auto _ : state) {
    spacing = spacing == 10 ? 10.5 : 10;
    const std::int64_t before = model.undoCursor();
    const auto made = model.hatches().applyHatchToSelection(groups, hatch_json(spacing));
    if (!made || made->size() != 1) {
      state.SkipWithError("the re-apply was refused");
      return;
    }
    groups = *made;
    steps = static_cast<std::size_t>(model.undoCursor() - before);
  }
  state.counters["undo_steps_per_apply"] = static_cast<double>(steps);
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_SpacingDragReapplyAfterPause)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

}  // namespace skiabridge
