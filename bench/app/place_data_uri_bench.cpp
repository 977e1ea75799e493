// File ▸ Place of a 50 MB JPEG into a vector document: the file read, its
// size measured and its bytes written as a data URI, against the base64
// program encoding the same file, in the same run. Each reports its peak
// resident memory (base64: its own process; ours: what the placing added
// over the loaded program).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <string>

#include "Brenlow/doc-manager/WexoVectorPlaceRoads.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

korvi::testing::TempDir& temp() {
  static korvi::testing::TempDir dir;
  return dir;
}

// A noisy photograph-sized JPEG of about 50 MB, made once by vips.
std::filesystem::path jpeg() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path noise = temp() / "noise.v", out = temp() / "placed.jpg";
    korvi::testing::run_program({"vips", "gaussnoise", noise.string(), "8100", "5400", "--sigma", "70"});
    korvi::testing::run_program({"vips", "cast", noise.string(), (temp() / "noise8.v").string(), "uchar"});
    korvi::testing::run_program({"vips", "bandjoin", (temp() / "noise8.v").string() + " " +
                                                         (temp() / "noise8.v").string() + " " +
                                                         (temp() / "noise8.v").string(),
                                 (temp() / "rgb.v").string()});
    korvi::testing::run_program({"vips", "jpegsave", (temp() / "rgb.v").string(), out.string(), "--Q", "97"});
    return out;
  }();
  return file;
}

void BM_PlaceJPEGAsDataURI(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("vips makes the fixture and is not installed");
    return;
  }
  const std::filesystem::path file = jpeg();
  korvi::testing::reset_peak_rss();
  const long before_kb = korvi::testing::peak_rss_kb();
  std::size_t uri = 0;
  for (auto _ : state) {
    const std::optional<WexoVectorPlaceRoads::LinkedImage> image = WexoVectorPlaceRoads::linkedImage(file);
    if (!image) {
      state.SkipWithError("the JPEG was not read");
      return;
    }
    uri = image->dataURL.size();
  }
  state.counters["peak_rss_MiB"] = double(korvi::testing::peak_rss_kb() - before_kb) / 1024.0;
  state.counters["file_MB"] = double(std::filesystem::file_size(file)) / 1e6;
  state.counters["uri_MB"] = double(uri) / 1e6;
}
BENCHMARK(BM_PlaceJPEGAsDataURI)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Base64Program(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("vips makes the fixture and is not installed");
    return;
  }
  const std::filesystem::path file = jpeg();
  long peak_kb = 0;
  for (auto _ : state) {
    long run_kb = 0;
    if (!korvi::testing::run_program_with_peak({"base64", "-w", "0", file.string()}, &run_kb)) {
      state.SkipWithError("base64 failed");
      return;
    }
    peak_kb = std::max(peak_kb, run_kb);
  }
  state.counters["peak_rss_MiB"] = double(peak_kb) / 1024.0;
}
BENCHMARK(BM_Base64Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

}  // namespace brenlow
