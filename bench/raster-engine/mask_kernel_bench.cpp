// Growing a 6000 x 4000 selection mask by 50 pixels and feathering the edge
// of a patch of that size over 20 pixels, against OpenCV's
// distanceTransform (DIST_L2, mask 5) and SciPy's distance_transform_edt on
// the same mask, in the same run. The peers run as Python processes reading
// the raw mask; the iteration time is their own call (the transform and
// the threshold or ramp, no start-up or file reading, as Korvi's times are
// the kernel alone). Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/raster-engine/adjustment_bench.h"
#include "raster-engine/filters/subject_masks.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::bench::kCols;
using korvi::bench::kRows;
using korvi::bench::report_memory;

constexpr const char* kPython = "/usr/bin/python3";

// A subject-like mask: an ellipse with a wavy edge and a few holes, so the
// grown band and the feathered edge are long.
std::vector<std::uint8_t> make_mask() {
  std::vector<std::uint8_t> mask(std::size_t(kCols) * kRows);
  const double cx = kCols / 2.0, cy = kRows / 2.0, rx = kCols * 0.35, ry = kRows * 0.4;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      const double wave = 0.06 * std::sin(std::atan2(dy, dx) * 23.0);
      const bool hole = ((x / 400) + (y / 400)) % 5 == 0 && (x % 400) < 120 && (y % 400) < 120;
      mask[std::size_t(y) * kCols + x] = dx * dx + dy * dy < (1.0 + wave) * (1.0 + wave) && !hole ? 255 : 0;
    }
  return mask;
}

const std::vector<std::uint8_t>& mask() {
  static const std::vector<std::uint8_t> m = make_mask();
  return m;
}

struct Files {
  korvi::testing::TempDir dir;
  std::filesystem::path raw;
  bool ready = false;
};

const Files& files() {
  static Files f;
  static const bool made = [] {
    f.raw = f.dir / "mask.raw";
    std::ofstream out(f.raw, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mask().data()), static_cast<std::streamsize>(mask().size()));
    f.ready = static_cast<bool>(out);
    return true;
  }();
  (void)made;
  return f;
}

void BM_Korvi_Expand(benchmark::State& state) {
  const int radius = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> out(mask().size());
  std::string error;
  korvi::testing::reset_peak_rss();
  for (auto _ : state)
    if (!photodoc::fast::dilate_mask(mask().data(), kCols, kRows, kCols, radius, out.data(), kCols, &error))
      state.SkipWithError(error.c_str());
  report_memory(state, korvi::testing::peak_rss_kb());
}

// Premultiplied white where the mask is set; refilled outside the timing.
void BM_Korvi_Feather(benchmark::State& state) {
  const int radius = static_cast<int>(state.range(0));
  std::vector<std::uint8_t> rgba(mask().size() * 4);
  std::string error;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < mask().size(); ++i)
      for (int k = 0; k < 4; ++k) rgba[i * 4 + k] = mask()[i];
    state.ResumeTiming();
    if (!photodoc::fast::feather_patch_rgba(rgba.data(), kCols, kRows, std::int64_t{kCols} * 4, radius, &error))
      state.SkipWithError(error.c_str());
  }
  report_memory(state, korvi::testing::peak_rss_kb());
}

// The peer's program gets the raw mask, the radius and a file for its call
// time; the call includes thresholding (expand) or the ramp (feather).
void python_peer(benchmark::State& state, const std::string& body) {
  const Files& f = files();
  const std::string timing = (f.dir / "call_time").string();
  const std::string program = "import sys, time, numpy as np\n"
                              "m = np.fromfile(sys.argv[1], np.uint8).reshape(" +
                              std::to_string(kRows) + ", " + std::to_string(kCols) +
                              ")\n"
                              "r = float(sys.argv[2])\n" +
                              body + "open(sys.argv[3], 'w').write(repr(time.perf_counter() - t))\n";
  long peak = 0;
  for (auto _ : state) {
    double whole = 0;
    long kb = 0;
    const double timed = f.ready && std::filesystem::exists(kPython)
                             ? korvi::bench::run_timed({kPython, "-c", program, f.raw.string(),
                                                        std::to_string(state.range(0)), timing},
                                                       &whole, &kb)
                             : -1;
    if (timed < 0) {
      state.SkipWithError("the Python peer failed (python3-opencv, python3-scipy)");
      break;
    }
    std::ifstream in(timing);
    double call = 0;
    if (!(in >> call)) state.SkipWithError("the peer wrote no time");
    state.SetIterationTime(call);
    state.counters["process_ms"] = whole * 1e3;
    peak = std::max(peak, kb);
  }
  report_memory(state, peak);
}

// Distance to the nearest set pixel, as dilate_mask measures it.
void BM_OpenCV_Expand(benchmark::State& s) {
  python_peer(s,
              "import cv2\nt = time.perf_counter()\n"
              "d = cv2.distanceTransform(np.where(m >= 128, 0, 255).astype(np.uint8), cv2.DIST_L2, 5)\n"
              "out = np.where(d <= r, 255, m).astype(np.uint8)\n");
}
void BM_SciPy_Expand(benchmark::State& s) {
  python_peer(s,
              "from scipy import ndimage\nt = time.perf_counter()\n"
              "d = ndimage.distance_transform_edt(m < 128)\n"
              "out = np.where(d <= r, 255, m).astype(np.uint8)\n");
}
// Distance to the nearest transparent pixel, the RGBA scaled by the ramp.
void BM_OpenCV_Feather(benchmark::State& s) {
  python_peer(s,
              "import cv2\np = np.repeat(m[:, :, None], 4, axis=2)\nt = time.perf_counter()\n"
              "d = cv2.distanceTransform((p[:, :, 3] > 0).astype(np.uint8), cv2.DIST_L2, 5)\n"
              "f = np.clip((d - 0.5) / r, 0, 1)\n"
              "p = np.rint(p * f[:, :, None]).astype(np.uint8)\n");
}
void BM_SciPy_Feather(benchmark::State& s) {
  python_peer(s,
              "from scipy import ndimage\np = np.repeat(m[:, :, None], 4, axis=2)\nt = time.perf_counter()\n"
              "d = ndimage.distance_transform_edt(p[:, :, 3] > 0)\n"
              "f = np.clip((d - 0.5) / r, 0, 1)\n"
              "p = np.rint(p * f[:, :, None]).astype(np.uint8)\n");
}

}  // namespace

#define KORVI_KERNEL ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
#define KORVI_PEER ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
BENCHMARK(BM_Korvi_Expand)->Arg(50) KORVI_KERNEL;
BENCHMARK(BM_OpenCV_Expand)->Arg(50) KORVI_PEER;
BENCHMARK(BM_SciPy_Expand)->Arg(50) KORVI_PEER;
BENCHMARK(BM_Korvi_Feather)->Arg(20) KORVI_KERNEL;
BENCHMARK(BM_OpenCV_Feather)->Arg(20) KORVI_PEER;
BENCHMARK(BM_SciPy_Feather)->Arg(20) KORVI_PEER;
