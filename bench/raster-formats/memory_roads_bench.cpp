// Peak resident memory of three large cases, each a whole process under
// /usr/bin/time, beside the document's own pixels ("pixels_MB"):
//   open:  an 8000 x 6000 32-bit Targa (183 MiB), against ImageMagick's
//          "convert in.tga null:";
//   save:  an animated GIF of 100 layers of 1000 x 1000, against
//          "convert frames.ppm -layers optimize out.gif" (100 PPM images);
//          ours frame by frame into the file, and with every frame built
//          first ("all_frames", the road that held them all);
//   save:  a layered TIFF of 10 layers of 4000 x 3000, each with a drop
//          shadow and a stroke, against libvips saving the same 10
//          pictures as pages ("vips tiffsave --page-height 3000").
// Every benchmark reports "peak_rss_MB" (MiB) and "process_ms"; each of
// ours its peak and time against its peer's of the same run ("peak_over_peer",
// "time_over_peer"), the peers running first. ImageMagick runs as Debian
// configures it but for the disk cache bound (1 GiB in Debian's policy),
// which the 100 GIF frames pass: a policy file of the run's own raises that
// one bound. A missing input or peer fails its row and the program.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/platform/loud_failures.h"
#include "bench/raster-formats/process_timing.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kTgaWidth = 8000, kTgaHeight = 6000;
constexpr int kFrames = 100, kFrameSide = 1000;
constexpr int kLayers = 10, kLayerWidth = 4000, kLayerHeight = 3000;

struct Fixture {
  korvi::testing::TempDir dir;
  std::string tga, frames_ppm, pages_v;
  bool tga_ok = false, frames_ok = false, pages_ok = false;

  Fixture() {
    const std::filesystem::path magick = dir / "magick";
    std::filesystem::create_directories(magick);
    if (platform::write_file_atomically(magick / "policy.xml",
                                        "<policymap><policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/></policymap>\n"))
      setenv("MAGICK_CONFIGURE_PATH", magick.c_str(), 1);
    tga = (dir / "big.tga").string();
    tga_ok = korvi::testing::run_program(
        {KORVI_MEMORY_PROBE, "tga-make", tga, std::to_string(kTgaWidth), std::to_string(kTgaHeight)});
    // The frames as one multi-image PPM, which ImageMagick reads as a sequence.
    frames_ppm = (dir / "frames.ppm").string();
    if (std::FILE* f = std::fopen(frames_ppm.c_str(), "wb")) {
      std::vector<unsigned char> row(static_cast<std::size_t>(kFrameSide) * 3);
      for (int i = 0; i < kFrames; ++i) {
        std::fprintf(f, "P6\n%d %d\n255\n", kFrameSide, kFrameSide);
        for (int y = 0; y < kFrameSide; ++y) {
          for (int x = 0; x < kFrameSide; ++x)
            for (int c = 0; c < 3; ++c)
              row[static_cast<std::size_t>(x) * 3 + c] = static_cast<unsigned char>((x * (c + 1) + y * 3 + i * 29) >> 3);
          std::fwrite(row.data(), 1, row.size(), f);
        }
      }
      frames_ok = std::fclose(f) == 0;
    }
    // The layers as RGBA pages for libvips.
    const std::string raw = (dir / "pages.raw").string();
    if (std::FILE* f = std::fopen(raw.c_str(), "wb")) {
      std::vector<unsigned char> row(static_cast<std::size_t>(kLayerWidth) * 4);
      for (int i = 0; i < kLayers; ++i)
        for (int y = 0; y < kLayerHeight; ++y) {
          for (int x = 0; x < kLayerWidth; ++x) {
            unsigned char* p = &row[static_cast<std::size_t>(x) * 4];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((x * (c + 1) + y * 3 + i * 29) >> 3);
            const int dx = x - kLayerWidth / 2, dy = y - kLayerHeight / 2;
            p[3] = dx * dx + dy * dy < 1000 * 1000 ? 255 : 0;
          }
          std::fwrite(row.data(), 1, row.size(), f);
        }
      std::fclose(f);
      pages_v = (dir / "pages.v").string();
      pages_ok = korvi::testing::run_program({"vips", "rawload", raw, pages_v, std::to_string(kLayerWidth),
                                              std::to_string(kLayerHeight * kLayers), "4"});
      std::filesystem::remove(raw);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// A peer's figures of this run, for the rows of ours after it.
struct PeerFigures {
  double process_ms = -1;
  double peak_mb = -1;
};
PeerFigures g_tga_peer, g_gif_peer, g_tiff_peer;

// Runs argv as the row's process; `peer` receives the figures when this row
// is the peer's, else `against` holds the peer's for the ratios.
void run(benchmark::State& state, bool ready, const std::vector<std::string>& argv, double pixels_mb,
         PeerFigures* peer, const PeerFigures* against) {
  if (!ready) {
    state.SkipWithError("the input could not be made");
    return;
  }
  if (peer && !korvi::testing::program_on_path(argv[0])) {
    state.SkipWithError((argv[0] + " is not installed (scripts/install-deps --bench)").c_str());
    return;
  }
  korvi::bench::time_process(state, argv);
  state.counters["pixels_MB"] = pixels_mb;
  if (state.error_occurred()) return;
  const double process_ms = state.counters["process_ms"].value / static_cast<double>(state.iterations());
  const double peak_mb = state.counters["peak_rss_MB"].value;
  if (peer) {
    *peer = {process_ms, peak_mb};
    return;
  }
  if (!against || against->process_ms <= 0) {
    state.SkipWithError("the peer did not run before this row");
    return;
  }
  state.counters["time_over_peer"] = process_ms / against->process_ms;
  state.counters["peak_over_peer"] = peak_mb / against->peak_mb;
}

constexpr double kMiB = 1048576.0;

void BM_TgaOpen_ImageMagick(benchmark::State& state) {
  run(state, fixture().tga_ok, {"convert", fixture().tga, "null:"}, double(kTgaWidth) * kTgaHeight * 4 / kMiB, &g_tga_peer, nullptr);
}
BENCHMARK(BM_TgaOpen_ImageMagick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_TgaOpen_Korvi(benchmark::State& state) {
  run(state, fixture().tga_ok, {KORVI_MEMORY_PROBE, "tga-open", fixture().tga},
      double(kTgaWidth) * kTgaHeight * 4 / kMiB, nullptr, &g_tga_peer);
}
BENCHMARK(BM_TgaOpen_Korvi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_GifSave_ImageMagick(benchmark::State& state) {
  run(state, fixture().frames_ok,
      {"convert", fixture().frames_ppm, "-layers", "optimize", "-loop", "0", (fixture().dir / "peer.gif").string()},
      double(kFrames) * kFrameSide * kFrameSide * 3 / kMiB, &g_gif_peer, nullptr);
}
BENCHMARK(BM_GifSave_ImageMagick)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_GifSave_Korvi(benchmark::State& state) {
  std::vector<std::string> argv = {KORVI_MEMORY_PROBE, "gif-save", (fixture().dir / "ours.gif").string(),
                                   std::to_string(kFrames), std::to_string(kFrameSide)};
  if (state.range(0)) argv.push_back("--all-frames");
  run(state, true, argv, double(kFrames) * kFrameSide * kFrameSide * 4 / kMiB, nullptr, &g_gif_peer);
  state.SetLabel(state.range(0) ? "all_frames" : "frame_by_frame");
}
BENCHMARK(BM_GifSave_Korvi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_LayeredTiffSave_Vips(benchmark::State& state) {
  run(state, fixture().pages_ok,
      {"vips", "tiffsave", fixture().pages_v, (fixture().dir / "peer.tif").string(), "--page-height",
       std::to_string(kLayerHeight), "--compression", "lzw"},
      double(kLayers) * kLayerWidth * kLayerHeight * 4 / kMiB, &g_tiff_peer, nullptr);
}
BENCHMARK(BM_LayeredTiffSave_Vips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_LayeredTiffSave_Korvi(benchmark::State& state) {
  run(state, true,
      {KORVI_MEMORY_PROBE, "tiff-save", (fixture().dir / "ours.tif").string(), std::to_string(kLayers),
       std::to_string(kLayerWidth), std::to_string(kLayerHeight)},
      double(kLayers) * kLayerWidth * kLayerHeight * 4 / kMiB, nullptr, &g_tiff_peer);
}
BENCHMARK(BM_LayeredTiffSave_Korvi)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) { return korvi::bench::run_benchmarks_failing_loudly(argc, argv); }
