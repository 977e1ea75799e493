// Attaching a picture to an AI console request: a 24 MP JPEG and a 40 MP
// PNG re-encoded as 1024-pixel JPEGs of quality 85, against `vips
// thumbnail` making the same JPEG from the same file in the same run (aim:
// within 1.5×). libvips is timed by its own evaluation time; the Korvi runs
// are in process, each with its peak resident memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "Brenlow/models/ai/ai_attachment_images.h"
#include "bench/raster-formats/process_timing.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

struct Pictures {
  korvi::testing::TempDir dir;
  std::filesystem::path jpeg = dir / "photo-24mp.jpg";
  std::filesystem::path png = dir / "scan-40mp.png";
  bool made = false;

  Pictures() {
    // Detail everywhere, so neither codec meets flat areas it skips.
    made = korvi::testing::run_program({"convert", "-size", "1500x1000", "plasma:", "-resize", "6000x4000!",
                                        "-quality", "90", jpeg.string()}) &&
           korvi::testing::run_program({"convert", "-size", "2000x1250", "plasma:", "-resize", "8000x5000!",
                                        png.string()});
  }
};

Pictures& pictures() {
  static Pictures p;
  return p;
}

void korvi_attach(benchmark::State& state, const std::filesystem::path& file) {
  if (!pictures().made) {
    state.SkipWithError("ImageMagick could not make the pictures");
    return;
  }
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    auto picture = brenlow::ai::make_attachment_picture_from_file(file.string());
    if (!picture) state.SkipWithError("the attachment was refused");
    benchmark::DoNotOptimize(picture);
  }
  korvi::bench::report_memory(state, korvi::testing::peak_rss_kb());
}

void vips_thumbnail(benchmark::State& state, const std::filesystem::path& file) {
  if (!pictures().made || !korvi::testing::program_on_path("vips")) {
    state.SkipWithError("vips or the pictures are missing");
    return;
  }
  korvi::bench::time_process(state, {"vips", "thumbnail", file.string(), (pictures().dir / "out.jpg[Q=85]").string(),
                                     "1024"});
}

void BM_AIAttach_JPEG24MP_Korvi(benchmark::State& state) { korvi_attach(state, pictures().jpeg); }
void BM_AIAttach_JPEG24MP_VipsThumbnail(benchmark::State& state) { vips_thumbnail(state, pictures().jpeg); }
void BM_AIAttach_PNG40MP_Korvi(benchmark::State& state) { korvi_attach(state, pictures().png); }
void BM_AIAttach_PNG40MP_VipsThumbnail(benchmark::State& state) { vips_thumbnail(state, pictures().png); }

BENCHMARK(BM_AIAttach_JPEG24MP_Korvi)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AIAttach_JPEG24MP_VipsThumbnail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_AIAttach_PNG40MP_Korvi)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AIAttach_PNG40MP_VipsThumbnail)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
