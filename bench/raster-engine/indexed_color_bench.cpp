// RGB -> Indexed Color of a 6000 x 4000 photograph-like picture: Wu's
// quantiser to 256 colours plus Floyd–Steinberg mapping, against
// `convert -dither FloydSteinberg -colors 256` and `pngquant 256` in the same
// run. The peers are whole processes: their times include start-up and
// reading the picture (ImageMagick a PPM, `convert PPM null:` shown alone)
// and pngquant's PNG decoding and encoding. Every benchmark reports its peak
// resident memory ("peak_rss_MB", in MiB). The first use of the Blue Noise method,
// which builds its void-and-cluster mask, is timed once.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/kernels/dither_methods.h"
#include "raster-engine/modes/indexed_conversion.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using namespace photodoc;
using korvi::bench::report_memory;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The picture as three planes, and as the files the peers read.
struct Picture {
  std::vector<std::uint8_t> planes[3];
  korvi::testing::TempDir dir;
  std::filesystem::path ppm, png;
  bool files_ok = false;

  Picture() {
    std::vector<unsigned char> interleaved(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t noise = 12345;
    for (auto& p : planes) p.resize(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (int c = 0; c < 3; ++c) {
          noise = noise * 1664525u + 1013904223u;
          const double v = 0.5 + 0.35 * std::sin(x * (0.002 + 0.001 * c)) * std::cos(y * (0.003 - 0.0007 * c)) +
                           (static_cast<int>(noise >> 24) - 128) / 4096.0;
          const auto s = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
          planes[c][static_cast<std::size_t>(y) * kWidth + x] = s;
          interleaved[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c] = s;
        }
      }
    }
    ppm = dir / "photo.ppm";
    png = dir / "photo.png";
    {
      std::FILE* f = std::fopen(ppm.c_str(), "wb");
      if (f == nullptr) return;
      const std::string header = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
      std::fwrite(header.data(), 1, header.size(), f);
      std::fwrite(interleaved.data(), 1, interleaved.size(), f);
      std::fclose(f);
    }
    files_ok = korvi::testing::run_program({"convert", ppm.string(), png.string()});
  }
};

Picture& picture() {
  static Picture p;
  return p;
}

void BM_BlueNoiseMaskFirstUse(benchmark::State& state) {
  for (auto _ : state) {
    korvi::testing::reset_peak_rss();
    benchmark::DoNotOptimize(fast::blue_noise_mask(nullptr));
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
// Once only: later calls find the mask built.
BENCHMARK(BM_BlueNoiseMaskFirstUse)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Korvi_Wu256_FloydSteinberg(benchmark::State& state) {
  Picture& p = picture();
  std::vector<std::uint8_t> index(static_cast<std::size_t>(kWidth) * kHeight);
  const fast::PlaneRef8 rgb[3] = {{p.planes[0].data(), kHeight, kWidth, kWidth},
                                  {p.planes[1].data(), kHeight, kWidth, kWidth},
                                  {p.planes[2].data(), kHeight, kWidth, kWidth}};
  const fast::PlaneRef8 out{index.data(), kHeight, kWidth, kWidth};
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    ColorTable table;
    std::string error;
    if (!fast::rgb_to_indexed_adaptive(rgb, 8, 1, fast::DitherMethod::floyd_steinberg, 100, out, table, &error)) {
      state.SkipWithError(error.c_str());
    }
    benchmark::DoNotOptimize(index.data());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}
BENCHMARK(BM_Korvi_Wu256_FloydSteinberg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void time_peer(benchmark::State& state, const std::vector<std::string>& argv) {
  korvi::bench::time_programs(state, picture().files_ok, {argv});
}

void BM_Convert_Colors256_FloydSteinberg(benchmark::State& s) {
  time_peer(s, {"convert", picture().ppm.string(), "-dither", "FloydSteinberg", "-colors", "256", "null:"});
}
void BM_Convert_ReadOnly(benchmark::State& s) { time_peer(s, {"convert", picture().ppm.string(), "null:"}); }
void BM_Pngquant_256(benchmark::State& s) {
  time_peer(s, {"pngquant", "--force", "--output", (picture().dir / "quant.png").string(), "256", picture().png.string()});
}
BENCHMARK(BM_Convert_Colors256_FloydSteinberg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Convert_ReadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_Pngquant_256)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
