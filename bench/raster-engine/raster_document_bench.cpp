// Plane passes and 8/16-bit twin conversion of a 6000 x 4000 RGB document,
// against plain memcpy of the same bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"

namespace {

constexpr std::int32_t kRows = 4000;
constexpr std::int32_t kCols = 6000;
constexpr std::int64_t kBytes8 = std::int64_t{kRows} * kCols * 3;  // one byte per sample, three planes

std::unique_ptr<photodoc::DivuzDocument> make_document() {
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, kRows, kCols, false);
  photodoc::PixelLayer* layer = doc->background_layer();
  for (std::size_t i = 0; i < layer->planes.size(); ++i)
    layer->planes[i].fill_rect({100, 100, 3000, 5000}, static_cast<std::uint8_t>(40 * i + 7));
  return doc;
}

// 8 -> 16 (twins built from the proxies) and back (twins dropped).
void BM_ConvertDepth_RoundTrip(benchmark::State& state) {
  auto doc = make_document();
  for (auto _ : state) {
    photodoc::convert_depth(*doc, 16);
    photodoc::convert_depth(*doc, 8);
  }
  state.SetBytesProcessed(state.iterations() * kBytes8);
}
BENCHMARK(BM_ConvertDepth_RoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond);

// Widening alone, into twins that already exist (no allocation, no page faults).
void BM_Widen_ExistingTwins(benchmark::State& state) {
  auto doc = make_document();
  photodoc::convert_depth(*doc, 16);
  photodoc::PixelLayer* layer = doc->background_layer();
  for (auto _ : state) layer->deep_from_proxy(layer->bounds);
  state.SetBytesProcessed(state.iterations() * kBytes8);
}
BENCHMARK(BM_Widen_ExistingTwins)->UseRealTime()->Unit(benchmark::kMillisecond);

// Narrowing: every proxy rewritten from its twin.
void BM_Narrow_ProxyFromDeep(benchmark::State& state) {
  auto doc = make_document();
  photodoc::convert_depth(*doc, 16);
  photodoc::PixelLayer* layer = doc->background_layer();
  for (auto _ : state) layer->proxy_from_deep(layer->bounds);
  state.SetBytesProcessed(state.iterations() * kBytes8);
}
BENCHMARK(BM_Narrow_ProxyFromDeep)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlaneFill(benchmark::State& state) {
  auto doc = make_document();
  photodoc::PixelLayer* layer = doc->background_layer();
  std::uint8_t v = 0;
  for (auto _ : state)
    for (photodoc::Plane8& p : layer->planes) p.fill(++v);
  state.SetBytesProcessed(state.iterations() * kBytes8);
}
BENCHMARK(BM_PlaneFill)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlaneClone(benchmark::State& state) {
  auto doc = make_document();
  photodoc::PixelLayer* layer = doc->background_layer();
  for (auto _ : state)
    for (const photodoc::Plane8& p : layer->planes) benchmark::DoNotOptimize(p.clone());
  state.SetBytesProcessed(state.iterations() * kBytes8);
}
BENCHMARK(BM_PlaneClone)->UseRealTime()->Unit(benchmark::kMillisecond);

// The machine's copy speed: one memcpy of the document's 8-bit bytes, and
// of the 16-bit bytes the twins hold, between buffers already touched.
void memcpy_bytes(benchmark::State& state, std::int64_t bytes) {
  std::vector<std::uint8_t> src(static_cast<std::size_t>(bytes), 3);
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(bytes), 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Memcpy_8bitBytes(benchmark::State& state) { memcpy_bytes(state, kBytes8); }
BENCHMARK(BM_Memcpy_8bitBytes)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Memcpy_16bitBytes(benchmark::State& state) { memcpy_bytes(state, kBytes8 * 2); }
BENCHMARK(BM_Memcpy_16bitBytes)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
