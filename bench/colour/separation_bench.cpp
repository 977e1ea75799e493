// Separating a 6000 x 4000 photograph to CMYK planes, against Little CMS's
// cmsDoTransform from sRGB to the generated built-in profile in the same run.
// The photograph is a real one that Debian installs (scikit-image's
// motorcycle_left.png, a camera shot), enlarged by ImageMagick with camera-like
// grain and written as a 4:2:0 JPEG at quality 90, then decoded back to RGB:
// about 970k distinct colours, as a 24-megapixel camera JPEG has. A blurred
// camera photograph counts the contours of the planes beside Little CMS's.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/worker_pool.h"
#include "raster-colour/builtin_cmyk_profile.h"
#include "raster-colour/cmyk_profile.h"
#include "raster-colour/separation.h"
#include "raster-colour/separation_impl.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace {

constexpr int kRows = 4000;
constexpr int kCols = 6000;
constexpr std::size_t kPlane = static_cast<std::size_t>(kRows) * kCols;
constexpr const char* kSourcePhoto = "/usr/lib/python3/dist-packages/skimage/data/motorcycle_left.png";

// The photograph as planes R, G, B back to back (the planar layout both sides
// take) and interleaved; empty with `why` set when it could not be made.
struct Picture {
  std::vector<std::uint8_t> planes;
  std::vector<std::uint8_t> interleaved;
  std::size_t distinct = 0;
  std::string why;

  Picture() {
    if (!std::filesystem::exists(kSourcePhoto)) {
      why = std::string("the source photograph is missing (python3-skimage): ") + kSourcePhoto;
      return;
    }
    std::filesystem::path dir;
    if (!platform::make_private_temp_dir("korvi-bench-separation", &dir, &why)) return;
    const std::string jpeg = (dir / "photo.jpg").string(), raw = (dir / "photo.rgb").string();
    const std::string size = std::to_string(kCols) + "x" + std::to_string(kRows);
    std::string error;
    const bool made =
        korvi::testing::run_program({"convert", kSourcePhoto, "-filter", "Lanczos", "-resize", size + "^", "-gravity",
                                     "center", "-extent", size, "-seed", "17", "-attenuate", "1.6", "+noise", "Gaussian", "-quality",
                                     "90", "-sampling-factor", "4:2:0", jpeg},
                                    {}, &error) &&
        korvi::testing::run_program({"convert", jpeg, "-depth", "8", "rgb:" + raw}, {}, &error);
    if (made) {
      interleaved.resize(3 * kPlane);
      std::ifstream in(raw, std::ios::binary);
      in.read(reinterpret_cast<char*>(interleaved.data()), static_cast<std::streamsize>(interleaved.size()));
      if (in.gcount() != static_cast<std::streamsize>(interleaved.size())) error = "the decoded photograph is short";
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!made || !error.empty()) {
      why = "ImageMagick could not make the photograph: " + error;
      interleaved.clear();
      return;
    }
    planes.resize(3 * kPlane);
    std::vector<std::uint64_t> seen((1u << 24) / 64);
    for (std::size_t i = 0; i < kPlane; ++i) {
      const std::uint8_t* p = &interleaved[3 * i];
      for (int c = 0; c < 3; ++c) planes[c * kPlane + i] = p[c];
      const std::uint32_t key = p[0] << 16 | p[1] << 8 | p[2];
      seen[key >> 6] |= std::uint64_t{1} << (key & 63);
    }
    for (std::uint64_t w : seen) distinct += std::popcount(w);
  }
};

const Picture& picture() {
  static const Picture p;
  return p;
}

// False (and the benchmark skipped with the reason) when there is no photograph.
bool have_picture(benchmark::State& state) {
  if (!picture().planes.empty()) return true;
  state.SkipWithError(picture().why.c_str());
  return false;
}

// The photograph's distinct colours as keys R·65536 + G·256 + B, ascending.
void distinct_keys(const Picture& pic, std::vector<std::uint32_t>* keys) {
  std::vector<std::uint64_t> seen((1u << 24) / 64);
  for (std::size_t i = 0; i < kPlane; ++i) {
    const std::uint32_t key = pic.planes[i] << 16 | pic.planes[kPlane + i] << 8 | pic.planes[2 * kPlane + i];
    seen[key >> 6] |= std::uint64_t{1} << (key & 63);
  }
  for (std::size_t w = 0; w < seen.size(); ++w)
    for (std::uint64_t bits = seen[w]; bits != 0; bits &= bits - 1)
      keys->push_back(static_cast<std::uint32_t>(w * 64 + std::countr_zero(bits)));
}

// How many of the photograph's distinct colours fall in cells the fast path solves.
std::size_t solved_count(const photodoc::color::Separation& sep, const Picture& pic) {
  std::vector<std::uint32_t> keys;
  distinct_keys(pic, &keys);
  const photodoc::color::Separation::Impl& impl = sep.impl();
  std::size_t solved = 0;
  for (std::uint32_t key : keys) {
    photodoc::color::LutCell cell;
    impl.lut_cell_u8(key >> 16, key >> 8 & 255, key & 255, &cell);
    solved += impl.cell_is_smooth(cell.cell) ? 0 : 1;
  }
  return solved;
}

void separate_planes(const photodoc::color::Separation& sep, const Picture& pic, std::vector<std::uint8_t>& out) {
  sep.separate_planes_u8(&pic.planes[0], &pic.planes[kPlane], &pic.planes[2 * kPlane], kCols, &out[0],
                         &out[kPlane], &out[2 * kPlane], &out[3 * kPlane], kCols, kRows, kCols, nullptr);
  benchmark::DoNotOptimize(out.data());
}

void separate_rows(const photodoc::color::Separation& sep, const Picture& pic, std::vector<std::uint8_t>& out) {
  platform::parallel_for(0, kRows, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      std::size_t at = static_cast<std::size_t>(r) * kCols;
      sep.convert_row_u8(&pic.planes[at], &pic.planes[kPlane + at], &pic.planes[2 * kPlane + at], &out[at],
                         &out[kPlane + at], &out[2 * kPlane + at], &out[3 * kPlane + at], kCols);
    }
  }, 16);
  benchmark::DoNotOptimize(out.data());
}

// Process CPU time at the start of the running benchmark: "cpu_ms" is the
// CPU time of all threads per iteration, which a busy machine disturbs less
// than the wall time.
double g_cpu_start = 0;

void start_counters() {
  korvi::testing::reset_peak_rss();
  g_cpu_start = korvi::testing::process_cpu_ms();
}

void set_counters(benchmark::State& state) {
  state.counters["cpu_ms"] = (korvi::testing::process_cpu_ms() - g_cpu_start) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPlane));
  state.counters["distinct_colours"] = static_cast<double>(picture().distinct);
  state.counters["peak_rss_MB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

void BM_SeparatePlanes(benchmark::State& state) {
  if (!have_picture(state)) return;
  start_counters();
  const Picture& pic = picture();
  auto sep = photodoc::color::make_separation({});
  state.counters["lut_build_ms"] = sep->lut_build_ms();
  std::vector<std::uint8_t> out(4 * kPlane);
  // Untimed: the separation meets the photograph's colours once first.
  separate_planes(*sep, pic, out);
  start_counters();
  for (auto _ : state) separate_planes(*sep, pic, out);
  set_counters(state);
}
BENCHMARK(BM_SeparatePlanes)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SeparateRows_BandLoop(benchmark::State& state) {
  if (!have_picture(state)) return;
  start_counters();
  const Picture& pic = picture();
  auto sep = photodoc::color::make_separation({});
  sep->lut_size();
  std::vector<std::uint8_t> out(4 * kPlane);
  separate_rows(*sep, pic, out);
  start_counters();
  for (auto _ : state) separate_rows(*sep, pic, out);
  set_counters(state);
}
BENCHMARK(BM_SeparateRows_BandLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

// A separation whose table is not built yet: the first conversion pays for it.
void BM_SeparatePlanes_FirstUse(benchmark::State& state) {
  if (!have_picture(state)) return;
  start_counters();
  const Picture& pic = picture();
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) {
    photodoc::color::Separation sep(photodoc::mode_ops::SeparationSetup{});
    separate_planes(sep, pic, out);
  }
  set_counters(state);
}
BENCHMARK(BM_SeparatePlanes_FirstUse)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The first conversion by a separation whose table is built but which has
// not met these colours yet: what converting a new photograph costs. Only
// the conversion is timed, in wall and CPU time.
void time_new_colours(benchmark::State& state,
                      void (*convert)(const photodoc::color::Separation&, const Picture&, std::vector<std::uint8_t>&)) {
  if (!have_picture(state)) return;
  start_counters();
  const Picture& pic = picture();
  std::vector<std::uint8_t> out(4 * kPlane);
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto sep = std::make_unique<photodoc::color::Separation>(photodoc::mode_ops::SeparationSetup{});
    sep->lut_size();
    state.ResumeTiming();
    const double cpu_start = korvi::testing::process_cpu_ms();
    convert(*sep, pic, out);
    cpu += korvi::testing::process_cpu_ms() - cpu_start;
    state.PauseTiming();
    state.counters["solved_colours"] = static_cast<double>(solved_count(*sep, pic));
    sep.reset();
    state.ResumeTiming();
  }
  set_counters(state);
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

void BM_SeparatePlanes_NewColours(benchmark::State& state) { time_new_colours(state, separate_planes); }
BENCHMARK(BM_SeparatePlanes_NewColours)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SeparateRows_NewColours(benchmark::State& state) { time_new_colours(state, separate_rows); }
BENCHMARK(BM_SeparateRows_NewColours)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// How far the planes are from the exact solve, over the photograph's distinct
// colours: largest and mean difference of any ink, in plate levels (1/255).
void BM_FastPathAccuracy(benchmark::State& state) {
  if (!have_picture(state)) return;
  const Picture& pic = picture();
  auto sep = photodoc::color::make_separation({});
  std::vector<std::uint32_t> keys;
  distinct_keys(pic, &keys);
  const int n = static_cast<int>(keys.size());
  std::vector<std::uint8_t> rgb(3 * keys.size()), fast(4 * keys.size()), exact(4 * keys.size());
  for (int i = 0; i < n; ++i) {
    rgb[i] = static_cast<std::uint8_t>(keys[i] >> 16);
    rgb[n + i] = static_cast<std::uint8_t>(keys[i] >> 8);
    rgb[2 * n + i] = static_cast<std::uint8_t>(keys[i]);
  }
  for (auto _ : state) {
    sep->separate_planes_u8(&rgb[0], &rgb[n], &rgb[2 * n], n, &fast[0], &fast[n], &fast[2 * n], &fast[3 * n], n, 1, n,
                            nullptr);
    platform::parallel_for(0, n, [&](int i0, int i1) {
      for (int i = i0; i < i1; ++i) {
        double cmyk[4];
        sep->to_cmyk_u8(rgb[i], rgb[n + i], rgb[2 * n + i], cmyk, nullptr, photodoc::color::kSeparateExact, nullptr);
        for (int ink = 0; ink < 4; ++ink) exact[ink * n + i] = photodoc::color::ink_to_u8(cmyk[ink]);
      }
    });
  }
  int worst = 0;
  double sum = 0;
  std::int64_t off = 0;
  for (int i = 0; i < n; ++i) {
    int d = 0;
    for (int ink = 0; ink < 4; ++ink) d = std::max(d, std::abs(fast[ink * n + i] - exact[ink * n + i]));
    worst = std::max(worst, d);
    sum += d;
    off += d > 0;
  }
  state.counters["max_ink_levels"] = worst;
  state.counters["mean_ink_levels"] = sum / std::max(n, 1);
  state.counters["colours_off"] = static_cast<double>(off);
  state.counters["interpolated_colours"] = static_cast<double>(n - solved_count(*sep, pic));
  state.counters["distinct_colours"] = n;
}
BENCHMARK(BM_FastPathAccuracy)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The row conversion of every 8-bit colour against the exact solve, for the
// default press: largest and mean ink difference in plate levels.
void BM_FastPathAccuracy_AllColours(benchmark::State& state) {
  auto sep = photodoc::color::make_separation({});
  sep->lut_size();
  constexpr int kSide = 4096;  // 4096 rows of 4096 colours: R·65536 + G·256 + B = row·4096 + column
  std::atomic<int> worst{0};
  std::atomic<std::int64_t> total{0}, off{0};
  for (auto _ : state) {
    platform::parallel_for(0, kSide, [&](int r0, int r1) {
      std::vector<std::uint8_t> r(kSide), g(kSide), b(kSide), out(4 * kSide);
      int band_worst = 0;
      std::int64_t band_total = 0, band_off = 0;
      for (int row = r0; row < r1; ++row) {
        for (int col = 0; col < kSide; ++col) {
          const std::uint32_t key = static_cast<std::uint32_t>(row) * kSide + col;
          r[col] = static_cast<std::uint8_t>(key >> 16);
          g[col] = static_cast<std::uint8_t>(key >> 8);
          b[col] = static_cast<std::uint8_t>(key);
        }
        sep->convert_row_u8(r.data(), g.data(), b.data(), &out[0], &out[kSide], &out[2 * kSide], &out[3 * kSide],
                            kSide);
        for (int col = 0; col < kSide; ++col) {
          double cmyk[4];
          sep->to_cmyk_u8(r[col], g[col], b[col], cmyk, nullptr, photodoc::color::kSeparateExact, nullptr);
          int d = 0;
          for (int ink = 0; ink < 4; ++ink)
            d = std::max(d, std::abs(out[ink * kSide + col] - photodoc::color::ink_to_u8(cmyk[ink])));
          band_worst = std::max(band_worst, d);
          band_total += d;
          band_off += d > 0;
        }
      }
      for (int w = worst.load(); band_worst > w && !worst.compare_exchange_weak(w, band_worst);) {
      }
      total += band_total;
      off += band_off;
    }, 16);
  }
  const double colours = static_cast<double>(kSide) * kSide * static_cast<double>(state.iterations());
  state.counters["max_ink_levels"] = worst.load();
  state.counters["mean_ink_levels"] = static_cast<double>(total.load()) / colours;
  state.counters["share_off"] = static_cast<double>(off.load()) / colours;
}
BENCHMARK(BM_FastPathAccuracy_AllColours)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
  if (!have_picture(state)) return;
  start_counters();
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
  if (!have_picture(state)) return;
  start_counters();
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
cmsHTRANSFORM make_band_transform(const LcmsPair& pair) {
  return cmsCreateTransform(pair.srgb, TYPE_RGB_8, pair.cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
}

void transform_bands(cmsHTRANSFORM t, const Picture& pic, std::vector<std::uint8_t>& out) {
  platform::parallel_for(0, kRows, [&](int r0, int r1) {
    std::size_t at = static_cast<std::size_t>(r0) * kCols;
    cmsDoTransform(t, &pic.interleaved[3 * at], &out[4 * at], static_cast<cmsUInt32Number>((r1 - r0) * kCols));
  }, 16);
  benchmark::DoNotOptimize(out.data());
}

void BM_Lcms_DoTransform_BandLoop(benchmark::State& state) {
  if (!have_picture(state)) return;
  start_counters();
  const Picture& pic = picture();
  LcmsPair pair;
  cmsHTRANSFORM t = make_band_transform(pair);
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) transform_bands(t, pic, out);
  cmsDeleteTransform(t);
  set_counters(state);
}
BENCHMARK(BM_Lcms_DoTransform_BandLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

// Little CMS's side of a first conversion: the transform made (its own
// precalculated table) and run over the bands, as the first use of a
// separation builds its table and then converts.
void BM_Lcms_FirstUse_BandLoop(benchmark::State& state) {
  if (!have_picture(state)) return;
  start_counters();
  const Picture& pic = picture();
  LcmsPair pair;
  std::vector<std::uint8_t> out(4 * kPlane);
  for (auto _ : state) {
    cmsHTRANSFORM t = make_band_transform(pair);
    transform_bands(t, pic, out);
    cmsDeleteTransform(t);
  }
  set_counters(state);
}
BENCHMARK(BM_Lcms_FirstUse_BandLoop)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Contours in a smooth photograph: matplotlib's Grace Hopper JPEG (a navy
// uniform, a flag: dark saturated colours) blurred and enlarged by
// ImageMagick to 1024 x 1200, separated to planes and by Little CMS with the
// built-in profile (relative colorimetric, the profile's own table). Counts
// the neighbour pairs (across and down) whose inks jump by more than 12
// levels in either, and the pixels whose inks differ from Little CMS's by
// more than 20 levels in some ink.
constexpr const char* kSmoothPhoto = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
constexpr int kSmoothRows = 1200;
constexpr int kSmoothCols = 1024;

std::int64_t ink_jumps(const std::vector<std::uint8_t>& planes, int rows, int cols) {
  const std::size_t plane = static_cast<std::size_t>(rows) * cols;
  auto jump = [&](std::size_t a, std::size_t b) {
    for (int ink = 0; ink < 4; ++ink)
      if (std::abs(planes[ink * plane + a] - planes[ink * plane + b]) > 12) return true;
    return false;
  };
  std::int64_t jumps = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * cols + x;
      jumps += (x + 1 < cols && jump(at, at + 1)) + (y + 1 < rows && jump(at, at + cols));
    }
  return jumps;
}

void BM_Contours_SmoothPhoto(benchmark::State& state) {
  std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(kSmoothRows) * kSmoothCols);
  std::string why;
  if (!std::filesystem::exists(kSmoothPhoto)) {
    why = std::string("the photograph is missing (python3-matplotlib): ") + kSmoothPhoto;
  } else {
    std::filesystem::path dir;
    if (platform::make_private_temp_dir("korvi-bench-contours", &dir, &why)) {
      const std::string raw = (dir / "photo.rgb").string(), size = std::to_string(kSmoothCols) + "x" +
                                                                   std::to_string(kSmoothRows) + "!";
      std::string error;
      if (korvi::testing::run_program({"convert", kSmoothPhoto, "-gaussian-blur", "0x1.5", "-filter", "Lanczos",
                                       "-resize", size, "-depth", "8", "rgb:" + raw},
                                      {}, &error)) {
        std::ifstream in(raw, std::ios::binary);
        in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        if (in.gcount() != static_cast<std::streamsize>(rgb.size())) why = "the blurred photograph is short";
      } else {
        why = "ImageMagick could not blur the photograph: " + error;
      }
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }
  if (!why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::size_t plane = static_cast<std::size_t>(kSmoothRows) * kSmoothCols;
  std::vector<std::uint8_t> planar(3 * plane), ours(4 * plane), theirs(4 * plane);
  for (std::size_t i = 0; i < plane; ++i)
    for (int c = 0; c < 3; ++c) planar[c * plane + i] = rgb[3 * i + c];
  LcmsPair pair;
  cmsHTRANSFORM t = cmsCreateTransform(pair.srgb, kRgbPlanar, pair.cmyk, kCmykPlanarInverted,
                                       INTENT_RELATIVE_COLORIMETRIC, 0);
  auto sep = photodoc::color::make_separation({});
  for (auto _ : state) {
    sep->separate_planes_u8(&planar[0], &planar[plane], &planar[2 * plane], kSmoothCols, &ours[0], &ours[plane],
                            &ours[2 * plane], &ours[3 * plane], kSmoothCols, kSmoothRows, kSmoothCols, nullptr);
    cmsDoTransformLineStride(t, planar.data(), theirs.data(), kSmoothCols, kSmoothRows, kSmoothCols, kSmoothCols,
                             plane, plane);
    benchmark::DoNotOptimize(ours.data());
  }
  cmsDeleteTransform(t);
  std::int64_t apart = 0;
  for (std::size_t i = 0; i < plane; ++i) {
    bool far = false;
    for (int ink = 0; ink < 4; ++ink) far = far || std::abs(ours[ink * plane + i] - theirs[ink * plane + i]) > 20;
    apart += far;
  }
  state.counters["jumps"] = static_cast<double>(ink_jumps(ours, kSmoothRows, kSmoothCols));
  state.counters["lcms_jumps"] = static_cast<double>(ink_jumps(theirs, kSmoothRows, kSmoothCols));
  state.counters["share_over_20_from_lcms"] = static_cast<double>(apart) / static_cast<double>(plane);
}
BENCHMARK(BM_Contours_SmoothPhoto)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The display's way back: the separated photograph's CMYK planes to RGB
// through the profile's fast table, a 12-megapixel part of it (4000 x 3000,
// as a CMYK Levels preview converts), against Little CMS's transform from the
// same built-in profile to sRGB over the same bands.
constexpr int kBackRows = 3000;
constexpr int kBackCols = 4000;

const std::vector<std::uint8_t>& separated_photo() {
  static const std::vector<std::uint8_t> cmyk = [] {
    std::vector<std::uint8_t> out;
    if (picture().planes.empty()) return out;
    out.resize(4 * kPlane);
    separate_planes(*photodoc::color::make_separation({}), picture(), out);
    return out;
  }();
  return cmyk;
}

void BM_CmykToRgb_FastRows(benchmark::State& state) {
  if (!have_picture(state)) return;
  const std::vector<std::uint8_t>& cmyk = separated_photo();
  start_counters();
  const photodoc::color::CmykProfile* profile = photodoc::color::builtin_cmyk_profile();
  std::vector<std::uint8_t> rgb(3 * kPlane);
  for (auto _ : state) {
    platform::parallel_for(0, kBackRows, [&](int r0, int r1) {
      for (int r = r0; r < r1; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * kCols;
        profile->to_rgb_row_u8_fast(&cmyk[at], &cmyk[kPlane + at], &cmyk[2 * kPlane + at], &cmyk[3 * kPlane + at],
                                    &rgb[at], &rgb[kPlane + at], &rgb[2 * kPlane + at], kBackCols);
      }
    }, 16);
    benchmark::DoNotOptimize(rgb.data());
  }
  set_counters(state);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBackRows) * kBackCols);
}
BENCHMARK(BM_CmykToRgb_FastRows)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Lcms_CmykToRgb_BandLoop(benchmark::State& state) {
  if (!have_picture(state)) return;
  const std::vector<std::uint8_t>& cmyk = separated_photo();
  start_counters();
  LcmsPair pair;
  cmsHTRANSFORM t = cmsCreateTransform(pair.cmyk, kCmykPlanarInverted, pair.srgb, kRgbPlanar, INTENT_PERCEPTUAL,
                                       cmsFLAGS_NOCACHE);
  std::vector<std::uint8_t> rgb(3 * kPlane);
  for (auto _ : state) {
    platform::parallel_for(0, kBackRows, [&](int r0, int r1) {
      const std::size_t at = static_cast<std::size_t>(r0) * kCols;
      cmsDoTransformLineStride(t, &cmyk[at], &rgb[at], kBackCols, static_cast<cmsUInt32Number>(r1 - r0), kCols,
                               kCols, kPlane, kPlane);
    }, 16);
    benchmark::DoNotOptimize(rgb.data());
  }
  cmsDeleteTransform(t);
  set_counters(state);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBackRows) * kBackCols);
}
BENCHMARK(BM_Lcms_CmykToRgb_BandLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
