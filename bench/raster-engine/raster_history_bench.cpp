// A brush-sized edit of a 6000 x 4000 RGB document as one history step
// (begin, touch, paint, commit, undo), against copying the whole document's
// planes, which is what an edit without tile capture would cost. And jumps
// across 100 steps, most of them spilled, there and back, against `cp -r` of
// the spill folder in turns, with the ratio and peak resident memory beside
// (target within 1.5x of cp): steps that saved the tiles of a 2048 x 1536
// RGB document they inverted, and steps that handed the whole planes of a
// 1024 x 1024 one over, as a filter does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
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
// to the spill folder. Tile steps save the tiles they are about to write;
// whole-plane steps put an inverted plane in place and hand the old one to
// the step, as a filter that replaces the planes does.
enum class StepKind { Tiles, WholePlanes };

struct SpilledHistory {
  korvi::testing::TempDir folder;  // goes with its spill files when the run ends
  std::unique_ptr<photodoc::DivuzDocument> doc;
  photodoc::History history;
  SpilledHistory(StepKind kind, std::int32_t rows, std::int32_t cols)
      : doc(photodoc::DivuzDocument::create(photodoc::Mode::RGB, rows, cols, false)) {
    history.set_spill_directory(folder.path().string());
    history.set_spill_limit(1 << 20);
    history.set_resident_budget(std::uint64_t{24} << 20);
    photodoc::PixelLayer* layer = doc->background_layer();
    const photodoc::IRect all{0, 0, rows, cols};
    for (int i = 0; i < 100; ++i) {
      photodoc::PixelTx tx(history, *doc, "Invert");
      if (kind == StepKind::Tiles) tx.touch_layer(layer->id, all);
      for (std::size_t k = 0; k < layer->planes.size(); ++k) {
        photodoc::Plane8& plane = layer->planes[k];
        photodoc::Plane8 inverted = photodoc::Plane8::allocate_unwritten(plane.rows, plane.cols);
        for (std::int32_t r = 0; r < plane.rows; ++r) {
          const std::uint8_t* from = plane.row(r);
          std::uint8_t* to = inverted.row_to_write(r);
          for (std::int32_t c = 0; c < plane.cols; ++c) to[c] = static_cast<std::uint8_t>(~from[c]);
        }
        std::swap(plane, inverted);
        if (kind == StepKind::Tiles) continue;
        const photodoc::EditTarget target = photodoc::make_edit_target(photodoc::kColourPlaneTarget, static_cast<std::int32_t>(k));
        if (!tx.hold_whole_plane(layer->id, target, std::move(inverted))) std::abort();
      }
      tx.commit();
    }
  }
};

double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double mib(double kb) { return kb / 1024; }

// The jump and `cp -r` of the spill folder take turns, each iteration one
// of each. Both find every spill file in the page cache: the history wrote
// them or the jump before read and wrote them, and cp reads whole files as
// the jump does; cp writes a fresh copy, the jump writes its files over.
// The time is the jump's; "ratio" is the medians' (target at most 1.5);
// "rest_MiB" is the process before the first jump (the document and the
// resident steps), "peak_rss_MiB" its peak over the jumps, "jump_extra_MiB"
// the difference, "step_MiB" the largest step's spilled bytes and
// "cp_peak_MiB" cp's own peak.
void jump_against_cp(benchmark::State& state, StepKind kind, std::int32_t rows, std::int32_t cols) {
  SpilledHistory h(kind, rows, cols);
  const std::uint64_t spilled = h.history.spilled_bytes();
  if (spilled == 0) {
    state.SkipWithError("the history did not spill");
    return;
  }
  std::uint64_t largest = 0;
  for (const auto& step : h.history.steps) largest = std::max(largest, step->spilled_bytes);
  const std::filesystem::path spill = h.folder.path();
  std::vector<double> jumps, copies;
  long cp_peak_kb = 0;
  korvi::testing::reset_peak_rss();
  const long rest_kb = korvi::testing::resident_kb();
  for (auto _ : state) {
    const std::uint64_t target = h.history.position == 0 ? 100 : 0;
    auto start = std::chrono::steady_clock::now();
    if (!h.history.jump_to(*h.doc, target) || h.history.position != target) {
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
      state.SkipWithError("cp is missing or failed: no peer to compare with");
      return;
    }
    copies.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
    cp_peak_kb = std::max(cp_peak_kb, kb);
  }
  const long peak_kb = korvi::testing::peak_rss_kb();
  state.SetLabel("spill files in the page cache for both");
  state.counters["spilled_MiB"] = static_cast<double>(spilled) / (1 << 20);
  state.counters["step_MiB"] = static_cast<double>(largest) / (1 << 20);
  state.counters["jump_ms"] = median_of(jumps);
  state.counters["cp_ms"] = median_of(copies);
  state.counters["ratio"] = median_of(jumps) / median_of(copies);
  state.counters["rest_MiB"] = mib(static_cast<double>(rest_kb));
  state.counters["peak_rss_MiB"] = mib(static_cast<double>(peak_kb));
  state.counters["jump_extra_MiB"] = mib(static_cast<double>(peak_kb - rest_kb));
  state.counters["cp_peak_MiB"] = mib(static_cast<double>(cp_peak_kb));
}

void BM_History_Jump100SpilledSteps(benchmark::State& state) { jump_against_cp(state, StepKind::Tiles, 1536, 2048); }
BENCHMARK(BM_History_Jump100SpilledSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_History_Jump100SpilledWholePlaneSteps(benchmark::State& state) {
  jump_against_cp(state, StepKind::WholePlanes, 1024, 1024);
}
BENCHMARK(BM_History_Jump100SpilledWholePlaneSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
