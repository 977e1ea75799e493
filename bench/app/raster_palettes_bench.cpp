// The raster palettes, each against its peer or budget in the same run:
// - a History jump across 100 steps of a 1024 × 1024 photo, most of them
//   spilled to disk, against `cp` of the spilled bytes (target within 1.5×);
// - the Layers palette's rebuild for 1,000 layers: one tree walk and every
//   list record (budget 10 ms);
// - the Paths palette's rebuild for 200 paths of an 8000 × 8000 document,
//   each row's outline thumbnail included (budget 50 ms).
// Each reports its peak resident memory (cp: its own).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <filesystem>
#include <memory>
#include <string>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/doc-manager/WexoHistoryVM.h"
#include "Brenlow/doc-manager/WexoPathsVM.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "bench/app/bench_qt_app.h"
#include "platform/main_queue.h"
#include "raster-engine/history/raster_history.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

void report_rss(benchmark::State& state, long peak_kb = korvi::testing::peak_rss_kb()) {
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kb) / 1024.0;
}

std::shared_ptr<WexoDocManager> window_with(std::int64_t cols, std::int64_t rows) {
  app();
  auto controller = std::make_shared<WexoDocManager>();
  std::string error;
  if (!controller->ensure_divuz_model().files().newDocumentWithWidth(cols, rows, 72, 3, 1, 0xFFFFFF, &error)) return nullptr;
  return controller;
}

// 100 states of the Background, each wrapped 7 pixels further across: a
// filter step keeps the tiles it replaced (an 8-bit Invert keeps only its
// table, which leaves nothing to spill). Steps past the resident budget go
// to the spill folder.
struct SpilledHistory {
  std::shared_ptr<WexoDocManager> controller = window_with(1024, 1024);
  std::uint64_t spilled = 0;
  SpilledHistory() {
    if (!controller) return;
    skiabridge::RasterSession& m = *controller->raster().divuz_model();
    m.history().set_spill_limit(1 << 20);
    m.history().set_resident_budget(std::uint64_t{24} << 20);
    std::string error;
    const skiabridge::WexoFilterArgsDictionary wrap = {{"horizontal", 7.0}, {"undefined_areas", 2.0}};
    for (int i = 0; i < 100; ++i) m.filters().applyFilter("offset", wrap, &error);
    platform::drain_main_queue();
    spilled = m.history().spilled_bytes();
    WexoHistoryVM::shared().setDoc(controller);
  }
};

SpilledHistory& spilled_history() {
  static SpilledHistory* history = new SpilledHistory();
  return *history;
}

void BM_HistoryJump100Steps_Korvi(benchmark::State& state) {
  SpilledHistory& h = spilled_history();
  if (!h.controller || h.spilled == 0) {
    state.SkipWithError("the history did not spill");
    return;
  }
  WexoHistoryVM& vm = WexoHistoryVM::shared();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    vm.refreshNow();
    const std::int64_t target = vm.currentIndex() == 0 ? 100 : 0;
    vm.jumpTo(vm.rows()[static_cast<std::size_t>(target)]);
    if (h.controller->raster().divuz_model()->undoCursor() != target) {
      state.SkipWithError("the jump stopped short");
      return;
    }
  }
  state.counters["spilled_MiB"] = static_cast<double>(h.spilled) / (1 << 20);
  report_rss(state);
}
BENCHMARK(BM_HistoryJump100Steps_Korvi)->Unit(benchmark::kMillisecond);

void BM_HistoryJump100Steps_CpOfSpilledBytes(benchmark::State& state) {
  SpilledHistory& h = spilled_history();
  if (!h.controller || h.spilled == 0) {
    state.SkipWithError("the history did not spill");
    return;
  }
  const std::filesystem::path spill = h.controller->raster().divuz_model()->spillDirectory();
  korvi::testing::TempDir target;
  for (auto _ : state) {
    if (!korvi::testing::run_program({"cp", "-r", spill.string(), (target.path() / "copy").string()})) {
      state.SkipWithError("cp failed");
      return;
    }
    state.PauseTiming();
    std::filesystem::remove_all(target.path() / "copy");
    state.ResumeTiming();
  }
  long peak_kb = 0;
  korvi::testing::run_program_with_peak({"cp", "-r", spill.string(), (target.path() / "copy").string()}, &peak_kb);
  report_rss(state, peak_kb);
}
BENCHMARK(BM_HistoryJump100Steps_CpOfSpilledBytes)->Unit(benchmark::kMillisecond);

void BM_LayersPaletteRebuild_1000Layers(benchmark::State& state) {
  std::shared_ptr<WexoDocManager> controller = window_with(256, 256);
  if (!controller) {
    state.SkipWithError("no document");
    return;
  }
  std::string error;
  for (int i = 0; i < 1000; ++i) controller->raster().divuz_model()->layers().newLayer("", "", -1, &error);
  WexoDivuzLayersVM& vm = controller->divuz_layers();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    vm.refreshNow();
    benchmark::DoNotOptimize(vm.listRowData().size());
  }
  if (vm.rows().size() != 1001) state.SkipWithError("the layers did not all list");
  state.counters["budget_ms"] = 10;
  report_rss(state);
}
BENCHMARK(BM_LayersPaletteRebuild_1000Layers)->Unit(benchmark::kMillisecond);

void BM_PathsPaletteRebuild_200Paths_8000(benchmark::State& state) {
  std::shared_ptr<WexoDocManager> controller = window_with(8000, 8000);
  if (!controller) {
    state.SkipWithError("no document");
    return;
  }
  skiabridge::RasterSession& m = *controller->raster().divuz_model();
  for (int i = 0; i < 200; ++i) {
    const std::string x = std::to_string(100 + 37 * i), y = std::to_string(200 + 31 * i);
    m.pathsJob().createPathWithData("M" + x + "," + y + " C4000,100 7900,4000 " + y + ",7800 L" + x + ",4000 Z", "saved", "",
                         "New Path");
  }
  WexoPathsVM& vm = WexoPathsVM::shared();
  vm.setDoc(controller);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    vm.refreshNow();
    std::size_t drawn = 0;
    for (const auto& row : vm.rows()) drawn += m.pathsJob().pathThumbnail(row.pathId, 40, 32).has_value() ? 1 : 0;
    benchmark::DoNotOptimize(drawn);
  }
  if (vm.rows().size() != 200) state.SkipWithError("the paths did not all list");
  state.counters["budget_ms"] = 50;
  report_rss(state);
  vm.doc.reset();
  vm.refreshNow();
}
BENCHMARK(BM_PathsPaletteRebuild_200Paths_8000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace brenlow
