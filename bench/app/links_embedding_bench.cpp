// Embedding a linked 50 MP JPEG as the Links palette does (Relink, Update
// Link): the 512-pixel shown copy and the kept source, against
// `vipsthumbnail --size 512` making the shown copy alone from the same file
// in the same run (aim: within 1.5×). vipsthumbnail is timed as a process;
// the Korvi run is in process, with its peak resident memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>
#include <string>

#include "Brenlow/doc-manager/linked_files.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

struct Photo {
  korvi::testing::TempDir dir;
  std::filesystem::path jpeg = dir / "photo-50mp.jpg";
  std::string bytes;
  bool made = false;

  Photo() {
    // Detail everywhere, so the decoder meets no flat areas it skips.
    made = korvi::testing::run_program({"convert", "-size", "2166x1444", "plasma:", "-resize", "8660x5774!",
                                        "-quality", "90", jpeg.string()}) &&
           platform::read_file(jpeg, &bytes);
  }
};

Photo& photo() {
  static Photo p;
  return p;
}

void BM_LinksEmbed_JPEG50MP_Korvi(benchmark::State& state) {
  if (!photo().made) {
    state.SkipWithError("ImageMagick could not make the photo");
    return;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(photo().bytes.data()),
                                            photo().bytes.size());
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto uris = brenlow::embeddedImageURIs(bytes, "jpg", "high");
    if (!uris || !uris->preview) state.SkipWithError("the photo was not embedded as a preview");
    benchmark::DoNotOptimize(uris);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void BM_LinksEmbed_JPEG50MP_VipsThumbnail(benchmark::State& state) {
  if (!photo().made || !korvi::testing::program_on_path("vipsthumbnail")) {
    state.SkipWithError("vipsthumbnail or the photo is missing");
    return;
  }
  korvi::bench::time_process(state, {"vipsthumbnail", photo().jpeg.string(), "--size", "512", "-o",
                                     (photo().dir / "thumb.jpg[Q=90]").string()});
}

BENCHMARK(BM_LinksEmbed_JPEG50MP_Korvi)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LinksEmbed_JPEG50MP_VipsThumbnail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
