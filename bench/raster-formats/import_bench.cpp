// Opening a 6000 x 4000 JPEG (4:2:0) and a 6000 x 4000 16-bit PNG, against libvips
// ("vips rawsave FILE /dev/null": decode everything, write nowhere) and
// ImageMagick ("convert FILE null:") in the same run. libvips is timed by
// its own evaluation time, as Korvi's in-process open is, and ImageMagick as
// a whole process; "process_ms" is each peer's whole process, and each
// peer's start-up alone is measured too ("vips --version", "convert
// -version"). Every benchmark
// reports its peak resident memory ("peak_rss_MB", in MiB). The whole-process
// pair runs Korvi's open probe and "vips copy" turn about.

#include <benchmark/benchmark.h>

#include <algorithm>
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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Opening the JPEG as a whole process, Korvi and "vips copy" into vips's own
// format taking turns; medians in ms, peaks in MiB. The probe refuses to
// succeed when OpenImageIO got mapped for a format of Korvi's own.
void BM_WholeProcess_Jpeg(benchmark::State& state) {
  if (!files().ok) {
    state.SkipWithError("the test files could not be made");
    return;
  }
  const std::string copy = (files().dir / "copy.v").string();
  const std::vector<std::vector<std::string>> runs = {{KORVI_OPEN_PROBE, files().jpeg.string(), "--own-format"},
                                                      {"vips", "copy", files().jpeg.string(), copy}};
  std::vector<double> times[2];
  long peaks[2] = {0, 0};
  for (auto _ : state) {
    double korvi_seconds = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const auto start = std::chrono::steady_clock::now();
      long peak = 0;
      if (!korvi::testing::run_program_with_peak(runs[k], &peak)) state.SkipWithError((runs[k][0] + " failed").c_str());
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      times[k].push_back(seconds * 1000);
      peaks[k] = std::max(peaks[k], peak);
      if (k == 0) korvi_seconds = seconds;
    }
    state.SetIterationTime(korvi_seconds);
  }
  state.counters["korvi_ms"] = median(times[0]);
  state.counters["vips_copy_ms"] = median(times[1]);
  state.counters["ratio"] = median(times[0]) / median(times[1]);
  state.counters["korvi_peak_MB"] = static_cast<double>(peaks[0]) / 1024.0;
  state.counters["vips_peak_MB"] = static_cast<double>(peaks[1]) / 1024.0;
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

BENCHMARK(BM_WholeProcess_Jpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_Korvi_Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Vips_Jpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Convert_Jpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Korvi_Png16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Vips_Png16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Convert_Png16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Vips_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Convert_Startup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
