// The colour picker's field picture (128 × 128) for each axis, drawn afresh
// as a drag along the fixed axis asks for it (every fixed value new, so no
// picture comes from the table), with peak resident memory beside.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "Brenlow/models/controls/WexoAxisImages.h"
#include "Brenlow/models/controls/WexoAxisSpec.h"
#include "testing/peak_memory.h"

namespace brenlow {
namespace {

void BM_ColorPickerFieldImage(benchmark::State& state) {
  const auto axis = static_cast<WexoColorAxis>(state.range(0));
  korvi::testing::reset_peak_rss();
  std::deque<std::string> recent;  // more keys than the table holds
  std::size_t step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WexoAxisSpec spec;
    for (int tries = 0;; ++tries) {
      const double t = static_cast<double>(step++ % 2048) / 2048.0;
      spec = WexoAxisSpec::of(axis, 360.0 * t, t, 1.0 - 0.5 * t);
      const std::string key = WexoAxisImages::fieldKey(spec);
      if (tries < 4096 && std::find(recent.begin(), recent.end(), key) != recent.end()) continue;
      recent.push_back(key);
      if (recent.size() > 2 * WexoAxisImages::kFieldLimit) recent.pop_front();
      break;
    }
    state.ResumeTiming();
    std::shared_ptr<const WexoAxisImage> image = WexoAxisImages::field(spec);
    benchmark::DoNotOptimize(image);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_ColorPickerFieldImage)
    ->ArgName("axis")
    ->DenseRange(static_cast<int>(WexoColorAxis::hue), static_cast<int>(WexoColorAxis::labB))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brenlow
