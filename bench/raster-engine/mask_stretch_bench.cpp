// A 256 x 256 server mask (PNG) stretched over a 6000 x 4000 picture with
// the Mitchell cubic, against `vips resize` with the same kernel on the
// same file, in the same run. Korvi's time includes decoding the PNG and
// the plane's allocation; libvips is timed by its own evaluation time
// ("process_ms": the whole process). Every benchmark reports its peak
// resident memory.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Brenlow/models/nuvra/ai_filter_masks.h"
#include "bench/raster-engine/adjustment_bench.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;

constexpr int kSide = 256;

struct Files {
  korvi::testing::TempDir dir;
  std::filesystem::path png;
  std::string bytes;
  bool ready = false;
};

// A soft-edged disc with a notch, as a segmentation server sends a subject.
const Files& files() {
  static Files f;
  static const bool made = [] {
    f.png = f.dir / "mask.png";
    f.ready = korvi::testing::run_program({"/usr/bin/convert", "-size", "256x256", "xc:black", "-fill", "white",
                                           "-draw", "circle 128,128 128,28", "-fill", "black", "-draw",
                                           "rectangle 120,0 136,140", "-blur", "0x1", "-depth", "8",
                                           "-colorspace", "Gray", f.png.string()});
    std::ifstream in(f.png, std::ios::binary);
    f.bytes.assign(std::istreambuf_iterator<char>(in), {});
    f.ready = f.ready && !f.bytes.empty();
    return true;
  }();
  (void)made;
  return f;
}

void BM_Korvi_StretchMask(benchmark::State& state) {
  const Files& f = files();
  if (!f.ready) return state.SkipWithError("the mask file could not be made");
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::optional<std::string> plane = brenlow::nuvra::maskPlaneFromPNG(f.bytes, kCols, kRows, 1u << 26);
    if (!plane) state.SkipWithError("the mask did not stretch");
    benchmark::DoNotOptimize(plane);
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_Vips_Resize(benchmark::State& state) {
  const Files& f = files();
  korvi::bench::time_programs(state, f.ready,
                              {{"vips", "resize", f.png.string(), (f.dir / "out.v").string(),
                                std::to_string(double(kCols) / kSide), "--vscale", std::to_string(double(kRows) / kSide),
                                "--kernel", "mitchell"}});
}

}  // namespace

BENCHMARK(BM_Korvi_StretchMask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Vips_Resize)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
