// A pasted 6000 × 4000 16-bit Display P3 PNG made an 8-bit sRGB PNG (decode,
// conversion through its profile, encode) against vips icc_transform doing
// the same from the same file, in the same run. Each reports its peak
// resident memory (vips: its own process; ours: what the paste added over
// the loaded program).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/windowing/pasteboard_artwork.h"
#include "platform/atomic_file.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "raster-formats/encode/png_encoder.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

// Builds one synthetic picture on first use and shares it between two benchmarks, as bytes in
// memory for normalizedPastedPNG and as a file for vips. Both call pasted_png() before their
// loops, so neither times the drawing and either can run alone. Wall time is compared, since the
// vips work happens in a child process.
constexpr int kWidth = 6000, kHeight = 4000;

korvi::testing::TempDir& temp() {
  static korvi::testing::TempDir dir;
  return dir;
}

// A photograph-like 16-bit gradient with noise, tagged Display P3, written once.
const std::string& pasted_png() {
  static const std::string png = [] {
    std::vector<std::uint8_t> rows(std::size_t(kWidth) * kHeight * 6);
    std::uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1664525u + 1013904223u;
        // The first two channels ramp across and down (x = 5999 gives 65524). The third climbs 40
        // per pixel, adds 0 to 1023 of noise from the generator's top ten bits, and wraps at
        // 65536.
        const unsigned v[3] = {unsigned(x) * 65535u / kWidth, unsigned(y) * 65535u / kHeight,
                               (unsigned(x + y) * 40u + (noise >> 22)) & 0xFFFF};
        std::uint8_t* p = rows.data() + (std::size_t(y) * kWidth + x) * 6;
        // High byte first, the sample order of PNG: 0x1234 is stored as 0x12, 0x34.
        for (int k = 0; k < 3; ++k) p[2 * k] = std::uint8_t(v[k] >> 8), p[2 * k + 1] = std::uint8_t(v[k]);
      }
    }
    const std::vector<std::uint8_t> p3 =
        photodoc::color::standard_rgb_profile(*photodoc::color::standard_rgb_space("Display P3"));
    photodoc::PngOptions options;
    options.bits = 16;
    // Held by pointer, so p3 has to outlive the encode_png call.
    options.icc = &p3;
    std::vector<std::uint8_t> out;
    photodoc::encode_png(rows.data(), kHeight, kWidth, 3, std::uint64_t(kWidth) * 6, options, &out);
    std::string bytes(out.begin(), out.end());
    platform::write_file_atomically(temp() / "pasted.png", bytes);
    return bytes;
  }();
  return png;
}

void BM_PastedSixteenBitP3PNG(benchmark::State& state) {
  const std::string& png = pasted_png();
  korvi::testing::reset_peak_rss();
  // Read once the PNG exists, so the memory its bytes still hold is part of the baseline
  // subtracted below.
  const long before_kb = korvi::testing::peak_rss_kb();
  std::size_t out_bytes = 0;
  for (auto _ : state) {
    const std::optional<std::string> normalized = normalizedPastedPNG(png);
    if (!normalized) {
      state.SkipWithError("the picture was not converted");
      return;
    }
    out_bytes = normalized->size();
  }
  state.counters["peak_rss_MiB"] = double(korvi::testing::peak_rss_kb() - before_kb) / 1024.0;
  state.counters["png_MB"] = double(out_bytes) / 1e6;
}
BENCHMARK(BM_PastedSixteenBitP3PNG)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_VipsIccTransform(benchmark::State& state) {
  if (!korvi::testing::program_on_path("vips")) {
    state.SkipWithError("vips is not installed");
    return;
  }
  // Called for its side effect: the first call writes pasted.png, which vips opens by path.
  pasted_png();
  const std::string in = (temp() / "pasted.png").string(), out = (temp() / "vips.png").string();
  long peak_kb = 0;
  for (auto _ : state) {
    long run_kb = 0;
    if (!korvi::testing::run_program_with_peak(
            {"vips", "icc_transform", in, out, "srgb", "--embedded", "--depth=8"}, &run_kb)) {
      state.SkipWithError("vips failed");
      return;
    }
    // Each run is a new process with its own peak; the largest is reported.
    peak_kb = std::max(peak_kb, run_kb);
  }
  state.counters["peak_rss_MiB"] = double(peak_kb) / 1024.0;
}
BENCHMARK(BM_VipsIccTransform)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

}  // namespace brenlow
