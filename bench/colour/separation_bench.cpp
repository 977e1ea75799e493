// Separating a 6000 x 4000 RGB picture to CMYK planes, against Little CMS's
// cmsDoTransform from sRGB to the generated built-in profile in the same run.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/colour/builtin_cmyk_profile.h"
#include "raster-engine/colour/separation.h"

namespace {

constexpr int kRows = 4000;
constexpr int kCols = 6000;
constexpr std::size_t kPlane = static_cast<std::size_t>(kRows) * kCols;

// A photograph-like picture: smooth shading in three directions with a little
// grain, held as planes R, G, B back to back (the planar layout both sides take).
struct Picture {
  std::vector<std::uint8_t> planes;
  std::vector<std::uint8_t> interleaved;
  std::size_t distinct = 0;

  Picture() : planes(3 * kPlane), interleaved(3 * kPlane) {
    std::uint32_t seed = 12345;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kCols; ++x) {
        seed = seed * 1664525u + 1013904223u;
        int grain = static_cast<int>(seed >> 29) - 4;  // -4..3
        double u = x / double(kCols), v = y / double(kRows);
        double rgb[3] = {128 + 110 * std::sin(3.1 * u + 1.3 * v), 120 + 100 * std::cos(2.3 * v - 0.7 * u),
                         110 + 100 * std::sin(1.7 * (u + v) + 0.5)};
        std::size_t at = static_cast<std::size_t>(y) * kCols + x;
        for (int c = 0; c < 3; ++c) {
          auto s = static_cast<std::uint8_t>(std::clamp(static_cast<int>(rgb[c]) + grain * (c + 1) / 2, 0, 255));
          planes[c * kPlane + at] = s;
          interleaved[3 * at + c] = s;
        }
      }
    }
    std::vector<std::uint64_t> seen((1u << 24) / 64);
    for (std::size_t i = 0; i < kPlane; ++i) {
      std::uint32_t key = planes[i] << 16 | planes[kPlane + i] << 8 | planes[2 * kPlane + i];
      seen[key >> 6] |= std::uint64_t{1} << (key & 63);
    }
    for (std::uint64_t w : seen) distinct += std::popcount(w);
  }
};

const Picture& picture() {
  static const Picture p;
  return p;
}

void set_counters(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPlane));
  state.counters["distinct_colours"] = static_cast<double>(picture().distinct);
}

void BM_SeparatePlanes(benchmark::State& state) {
  const Picture& pic = picture();
  auto sep = photodoc::color::make_separation({});
  state.counters["lut_build_ms"] = sep->lut_build_ms();
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) {
    sep->separate_planes_u8(&pic.planes[0], &pic.planes[kPlane], &pic.planes[2 * kPlane], kCols, &out[0],
                            &out[kPlane], &out[2 * kPlane], &out[3 * kPlane], kCols, kRows, kCols, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  set_counters(state);
}
BENCHMARK(BM_SeparatePlanes)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SeparateRows_BandLoop(benchmark::State& state) {
  const Picture& pic = picture();
  auto sep = photodoc::color::make_separation({});
  sep->lut_size();
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) {
    platform::parallel_for(0, kRows, [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) {
        std::size_t at = static_cast<std::size_t>(r) * kCols;
        sep->convert_row_u8(&pic.planes[at], &pic.planes[kPlane + at], &pic.planes[2 * kPlane + at], &out[at],
                            &out[kPlane + at], &out[2 * kPlane + at], &out[3 * kPlane + at], kCols);
      }
    }, 16);
    benchmark::DoNotOptimize(out.data());
  }
  set_counters(state);
}
BENCHMARK(BM_SeparateRows_BandLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

// A separation whose table is not built yet: the first conversion pays for it.
void BM_SeparatePlanes_FirstUse(benchmark::State& state) {
  const Picture& pic = picture();
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) {
    photodoc::color::Separation sep(photodoc::mode_ops::SeparationSetup{});
    sep.separate_planes_u8(&pic.planes[0], &pic.planes[kPlane], &pic.planes[2 * kPlane], kCols, &out[0],
                           &out[kPlane], &out[2 * kPlane], &out[3 * kPlane], kCols, kRows, kCols, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  set_counters(state);
}
BENCHMARK(BM_SeparatePlanes_FirstUse)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

struct LcmsPair {
  cmsHPROFILE srgb = nullptr, cmyk = nullptr;
  LcmsPair() {
    const std::vector<std::uint8_t>& icc = photodoc::color::builtin_profile_bytes();
    srgb = cmsCreate_sRGBProfile();
    cmyk = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  }
  ~LcmsPair() {
    cmsCloseProfile(srgb);
    cmsCloseProfile(cmyk);
  }
};

constexpr cmsUInt32Number kRgbPlanar = TYPE_RGB_8_PLANAR;
// Planar CMYK, ink inverted like a CMYK document's planes.
constexpr cmsUInt32Number kCmykPlanarInverted = COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(4) | BYTES_SH(1) |
                                                FLAVOR_SH(1) | PLANAR_SH(1);

void BM_Lcms_DoTransform_Interleaved(benchmark::State& state) {
  const Picture& pic = picture();
  LcmsPair pair;
  cmsHTRANSFORM t = cmsCreateTransform(pair.srgb, TYPE_RGB_8, pair.cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) {
    cmsDoTransform(t, pic.interleaved.data(), out.data(), static_cast<cmsUInt32Number>(kPlane));
    benchmark::DoNotOptimize(out.data());
  }
  cmsDeleteTransform(t);
  set_counters(state);
}
BENCHMARK(BM_Lcms_DoTransform_Interleaved)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Lcms_DoTransform_Planar(benchmark::State& state) {
  const Picture& pic = picture();
  LcmsPair pair;
  cmsHTRANSFORM t = cmsCreateTransform(pair.srgb, kRgbPlanar, pair.cmyk, kCmykPlanarInverted, INTENT_PERCEPTUAL, 0);
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) {
    cmsDoTransformLineStride(t, pic.planes.data(), out.data(), kCols, kRows, kCols, kCols, kPlane, kPlane);
    benchmark::DoNotOptimize(out.data());
  }
  cmsDeleteTransform(t);
  set_counters(state);
}
BENCHMARK(BM_Lcms_DoTransform_Planar)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same transform shared by the bands of the worker pool (no pixel cache).
void BM_Lcms_DoTransform_BandLoop(benchmark::State& state) {
  const Picture& pic = picture();
  LcmsPair pair;
  cmsHTRANSFORM t = cmsCreateTransform(pair.srgb, TYPE_RGB_8, pair.cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL,
                                       cmsFLAGS_NOCACHE);
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) {
    platform::parallel_for(0, kRows, [&](int r0, int r1) {
      std::size_t at = static_cast<std::size_t>(r0) * kCols;
      cmsDoTransform(t, &pic.interleaved[3 * at], &out[4 * at], static_cast<cmsUInt32Number>((r1 - r0) * kCols));
    }, 16);
    benchmark::DoNotOptimize(out.data());
  }
  cmsDeleteTransform(t);
  set_counters(state);
}
BENCHMARK(BM_Lcms_DoTransform_BandLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
