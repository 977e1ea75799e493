// Opening a 6000 x 4000 JPEG (4:2:0) and a 6000 x 4000 16-bit PNG, against libvips
// ("vips rawsave FILE /dev/null": decode everything, write nowhere) and
// ImageMagick ("convert FILE null:") in the same run. The peers are whole
// processes, so their times include start-up; each peer's start-up alone is
// measured too ("vips --version", "convert -version"). Every benchmark
// reports its peak resident memory ("peak_rss_MB", in MiB).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/raster-formats/process_timing.h"
#include "platform/paths.h"
#include "testing/peak_memory.h"
#include "testing/photo_source.h"
#include "testing/programs.h"
#include "raster-formats/import/import_dispatcher.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A smooth photograph-like picture with grain, written once per run as a
// 16-bit PPM and turned into the two test files with ImageMagick.
struct Files {
  std::filesystem::path dir, jpeg, png16;
  bool ok = false;

  Files() {
    if (!platform::make_private_temp_dir("korvi-bench-import", &dir)) return;
    const std::filesystem::path ppm = dir / "source.ppm";
    if (!korvi::testing::write_photo_ppm(ppm, kWidth, kHeight)) return;
    jpeg = dir / "photo.jpg";
    png16 = dir / "photo16.png";
    // Chroma halved both ways, as cameras write their JPEGs.
    ok = korvi::testing::run_program({"convert", ppm.string(), "-depth", "8", "-quality", "90", "-sampling-factor",
                                      "4:2:0", jpeg.string()}) &&
         korvi::testing::run_program({"convert", ppm.string(), "-depth", "16", png16.string()});
    std::filesystem::remove(ppm);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const Files& files() {
  static const Files f;
  return f;
}

using korvi::bench::report_memory;

void open_with_korvi(benchmark::State& state, const std::filesystem::path& path) {
  if (!files().ok) {
    state.SkipWithError("the test files could not be made");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    std::string error;
    auto doc = photodoc::open_file(path.string(), &error);
    if (!doc) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(doc.get());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

void time_process(benchmark::State& state, const std::vector<std::string>& argv) {
  if (!files().ok) {
    state.SkipWithError("the test files could not be made");
    return;
  }
  korvi::bench::time_process(state, argv);
}

void BM_Korvi_Jpeg(benchmark::State& s) { open_with_korvi(s, files().jpeg); }
void BM_Korvi_Png16(benchmark::State& s) { open_with_korvi(s, files().png16); }
void BM_Vips_Jpeg(benchmark::State& s) { time_process(s, {"vips", "rawsave", files().jpeg.string(), "/dev/null"}); }
void BM_Vips_Png16(benchmark::State& s) { time_process(s, {"vips", "rawsave", files().png16.string(), "/dev/null"}); }
void BM_Vips_Startup(benchmark::State& s) { time_process(s, {"vips", "--version"}); }
void BM_Convert_Jpeg(benchmark::State& s) { time_process(s, {"convert", files().jpeg.string(), "null:"}); }
void BM_Convert_Png16(benchmark::State& s) { time_process(s, {"convert", files().png16.string(), "null:"}); }
void BM_Convert_Startup(benchmark::State& s) { time_process(s, {"convert", "-version"}); }

}  // namespace

BENCHMARK(BM_Korvi_Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Vips_Jpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Convert_Jpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_Png16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Vips_Png16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Convert_Png16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Convert_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
