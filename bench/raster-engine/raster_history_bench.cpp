// A brush-sized edit of a 6000 x 4000 RGB document as one history step
// (begin, touch, paint, commit, undo), against copying the whole document's
// planes, which is what an edit without tile capture would cost. And a jump
// across 100 steps of a 2048 x 1536 RGB document (each inverting it), most
// of them spilled, there and back, against `cp -r` of the spill folder in
// turns, with the ratio and peak resident memory beside (target within 1.5x
// of cp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

constexpr std::int32_t kRows = 4000;
constexpr std::int32_t kCols = 6000;

void edit_and_undo(benchmark::State& state, std::int32_t depth) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  photodoc::convert_depth(*doc, depth);
  photodoc::History history;
  photodoc::PixelLayer* layer = doc->background_layer();
  const photodoc::IRect rect{1000, 2000, 1512, 2512};
  std::uint64_t tiles = 0;
  std::uint8_t value = 0;
  for (auto _ : state) {
    photodoc::PixelTx tx(history, *doc, "Brush");
    tx.touch_layer(layer->id, rect);
    for (photodoc::Plane8& plane : layer->planes) plane.fill_rect(rect, ++value);
    tiles = tx.captured_tile_count();
    tx.commit();
    history.undo(*doc);
  }
  state.counters["tiles"] = static_cast<double>(tiles);
}

void BM_History_EditAndUndo_512(benchmark::State& state) { edit_and_undo(state, 8); }
BENCHMARK(BM_History_EditAndUndo_512)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_History_EditAndUndo_512_16bit(benchmark::State& state) { edit_and_undo(state, 16); }
BENCHMARK(BM_History_EditAndUndo_512_16bit)->UseRealTime()->Unit(benchmark::kMicrosecond);

void full_copy(benchmark::State& state, std::int32_t depth) {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  photodoc::convert_depth(*doc, depth);
  photodoc::PixelLayer* layer = doc->background_layer();
  for (auto _ : state) {
    for (const photodoc::Plane8& plane : layer->planes) benchmark::DoNotOptimize(plane.clone());
    for (const photodoc::Plane16& twin : layer->deep_planes) benchmark::DoNotOptimize(twin.clone());
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kRows} * kCols * 3 * (depth == 16 ? 3 : 1));
}

void BM_History_FullPlaneCopy(benchmark::State& state) { full_copy(state, 8); }
BENCHMARK(BM_History_FullPlaneCopy)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_History_FullPlaneCopy_16bit(benchmark::State& state) { full_copy(state, 16); }
BENCHMARK(BM_History_FullPlaneCopy_16bit)->UseRealTime()->Unit(benchmark::kMicrosecond);

// 100 inverted states of the Background; past 24 MB resident the steps go
// to the spill folder.
struct SpilledHistory {
  korvi::testing::TempDir folder;
  std::unique_ptr<photodoc::DivuzDocument> doc =
      photodoc::DivuzDocument::create(photodoc::Mode::RGB, 1536, 2048, false);
  photodoc::History history;
  SpilledHistory() {
    history.set_spill_directory(folder.path().string());
    history.set_spill_limit(1 << 20);
    history.set_resident_budget(std::uint64_t{24} << 20);
    photodoc::PixelLayer* layer = doc->background_layer();
    const photodoc::IRect all{0, 0, 1536, 2048};
    for (int i = 0; i < 100; ++i) {
      photodoc::PixelTx tx(history, *doc, "Invert");
      tx.touch_layer(layer->id, all);
      for (photodoc::Plane8& plane : layer->planes)
        for (std::int32_t r = 0; r < plane.rows; ++r)
          for (std::uint8_t* p = plane.row(r), *end = p + plane.cols; p < end; ++p) *p = static_cast<std::uint8_t>(~*p);
      tx.commit();
    }
  }
};

// Destroyed at exit, so its 880 MB spill folder goes with the run.
SpilledHistory& spilled_history() {
  static SpilledHistory h;
  return h;
}

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The jump and `cp -r` of the spill folder take turns, each iteration one
// of each; the time is the jump's, "ratio" the medians' (target at most
// 1.5), "peak_rss_MiB" the jumping process's peak (the document and the
// history's resident steps included) and "cp_peak_MiB" cp's.
void BM_History_Jump100SpilledSteps(benchmark::State& state) {
  SpilledHistory& h = spilled_history();
  const std::uint64_t spilled = h.history.spilled_bytes();
  if (spilled == 0) {
    state.SkipWithError("the history did not spill");
    return;
  }
  const std::filesystem::path spill = h.folder.path();
  std::vector<double> jumps, copies;
  long cp_peak_kb = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const std::uint64_t target = h.history.position == 0 ? 100 : 0;
    auto start = std::chrono::steady_clock::now();
    if (!h.history.jump_to(*h.doc, target)) {
      state.SkipWithError("the jump stopped short");
      return;
    }
    const double jump = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(jump);
    jumps.push_back(jump * 1e3);
    korvi::testing::TempDir copy;
    long kb = 0;
    start = std::chrono::steady_clock::now();
    if (!korvi::testing::run_program_with_peak({"cp", "-r", spill.string(), (copy.path() / "copy").string()}, &kb)) {
      state.SkipWithError("cp failed");
      return;
    }
    copies.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
    cp_peak_kb = std::max(cp_peak_kb, kb);
  }
  state.counters["spilled_MiB"] = static_cast<double>(spilled) / (1 << 20);
  state.counters["jump_ms"] = median_of(jumps);
  state.counters["cp_ms"] = median_of(copies);
  state.counters["ratio"] = median_of(jumps) / median_of(copies);
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024;
  state.counters["cp_peak_MiB"] = static_cast<double>(cp_peak_kb) / 1024;
}
BENCHMARK(BM_History_Jump100SpilledSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
