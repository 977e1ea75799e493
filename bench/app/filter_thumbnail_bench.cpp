// The Filters palette's live thumbnails: every filter of the catalogue with
// a kernel rendered over a 128 × 96 copy of a photo-like layer, as the
// palette does on the main thread one per turn. The slowest filter and its
// time are reported beside the total (aim: none over 16 ms). G'MIC, the peer
// the plan names, is not a Debian package here, so no peer runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <set>

#include "Brenlow/models/palettes/filter_browser_thumbnails.h"
#include "bench/raster-formats/process_timing.h"
#include "raster-engine/filters/filter_catalog.h"
#include "testing/peak_memory.h"

namespace brenlow {
namespace {

std::vector<std::uint8_t> thumbnail_source(int w, int h) {
  std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>((x * 2 + y) & 255);
      p[1] = static_cast<std::uint8_t>(((x / 9 + y / 7) % 3) * 90);
      p[2] = static_cast<std::uint8_t>((y * 3) & 255);
      p[3] = 255;
    }
  return rgba;
}

void BM_FilterThumbnails128(benchmark::State& state) {
  const int w = 128, h = 96;
  const std::vector<std::uint8_t> source = thumbnail_source(w, h);
  double slowest = 0;
  std::string slowest_id;
  std::size_t rendered = 0;
  std::set<std::string> over;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    rendered = 0;
    for (const photodoc::filters::FilterSpec& spec : photodoc::filters::effect_catalog()) {
      if (!photodoc::filters::has_kernel(spec.id)) continue;
      std::vector<std::uint8_t> out;
      const auto t0 = std::chrono::steady_clock::now();
      if (render_filter_thumbnail(spec.id, source, w, h, &out)) ++rendered;
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (ms > 16) over.insert(spec.id);
      if (ms > slowest) {
        slowest = ms;
        slowest_id = spec.id;
      }
    }
  }
  state.counters["filters"] = static_cast<double>(rendered);
  state.counters["slowest_ms"] = slowest;
  std::string label = "slowest: " + slowest_id + "; over 16 ms:";
  for (const std::string& id : over) label += " " + id;
  state.counters["over_16ms"] = static_cast<double>(over.size());
  state.SetLabel(label);
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_FilterThumbnails128)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace brenlow
