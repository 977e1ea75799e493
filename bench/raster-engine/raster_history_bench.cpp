// A brush-sized edit of a 6000 x 4000 RGB document as one history step
// (begin, touch, paint, commit, undo), against copying the whole document's
// planes, which is what an edit without tile capture would cost.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"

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

}  // namespace
