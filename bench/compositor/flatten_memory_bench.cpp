// Memory of a flatten: ten full-size 6000 x 4000 RGB layers with
// transparency, flattened once; peak resident memory above what the process
// held before the flatten, against the layers' own plane bytes. Run it alone
// (--benchmark_filter=TenLayer) so no other document shares the process.

#include <benchmark/benchmark.h>

#include <memory>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "testing/peak_memory.h"

namespace {

using namespace photodoc;

constexpr std::int32_t kWidth = 6000, kHeight = 4000;
constexpr int kLayers = 10;

void BM_TenLayerFlattenMemory(benchmark::State& state) {
  auto doc = DivuzDocument::create(Mode::RGB, kHeight, kWidth, false);
  double plane_bytes = 0;
  for (int i = 0; i < kLayers; ++i) {
    const IRect r{0, 0, kHeight, kWidth};
    auto layer = std::make_unique<PixelLayer>();
    layer->allocate_planes(r, 3, true, 0, 255);
    for (std::size_t c = 0; c < 3; ++c) {
      for (std::int32_t y = 0; y < r.height(); ++y) {
        std::uint8_t* row = layer->planes[c].row(y);
        for (std::int32_t x = 0; x < r.width(); ++x) {
          row[x] = static_cast<std::uint8_t>((x * (c + 1) + y * (3 - c) + i * 37) & 0xFF);
        }
      }
    }
    for (std::int32_t y = 0; y < r.height(); ++y) {
      std::uint8_t* row = layer->alpha->row(y);
      for (std::int32_t x = 0; x < r.width(); ++x) row[x] = static_cast<std::uint8_t>(128 + ((x + y + i) & 127));
    }
    plane_bytes += 4.0 * r.width() * r.height();
    layer->blend = static_cast<LayerBlend>(i % 2 ? kBlendMultiply : kBlendNormal);
    std::unique_ptr<Layer> owned = std::move(layer);
    doc->layers.insert(owned, 0, -1);
  }
  korvi::testing::reset_peak_rss();
  const double before_kb = static_cast<double>(korvi::testing::peak_rss_kb());
  for (auto _ : state) {
    RgbaBitmap flat = export_planes_rgba(*doc);
    benchmark::DoNotOptimize(flat.pixels.data());
  }
  const double peak_kb = static_cast<double>(korvi::testing::peak_rss_kb());
  state.counters["planes_mb"] = plane_bytes / (1024.0 * 1024.0);
  state.counters["rss_before_mb"] = before_kb / 1024.0;
  state.counters["peak_mb"] = peak_kb / 1024.0;
  // What the flatten added over the document, and the whole peak, per plane byte.
  state.counters["added_over_planes"] = (peak_kb - before_kb) * 1024.0 / plane_bytes;
  state.counters["peak_over_planes"] = peak_kb * 1024.0 / plane_bytes;
}
BENCHMARK(BM_TenLayerFlattenMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
