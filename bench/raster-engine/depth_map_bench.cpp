// The Depth Map's refined upsampling: a 518 x 518 disparity map brought to
// a 6000 x 4000 picture with the picture's luma as guide (default radius and
// subsample), against OpenCV in the same run: cv2.resize to full size, then
// cv2.ximgproc.guidedFilter there with the same radius and eps. OpenCV runs
// in Debian's python3; the script times the calls alone and its peak memory
// includes python and numpy. Every benchmark reports its peak resident memory.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raster-engine/filters/depth_map.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

// One map sample covers about 11.6 picture columns (6000 / 518) but only 7.7 rows (4000 / 518), so
// the map's disc becomes an ellipse in the picture.
constexpr int kCols = 6000, kRows = 4000, kMap = 518;
constexpr const char* kPython = "/usr/bin/python3";

// A smooth disparity field with a near disc, and a picture whose edge follows it.
photodoc::depth::DepthMapData make_map() {
  photodoc::depth::DepthMapData m;
  m.rows = m.cols = kMap;
  m.isDisparity = true;
  // Samples are appended row by row, the order the script's reshape expects. The background climbs
  // from 0.2 at row 0 to about 0.46 at row 517, well below the disc's 0.9.
  for (int y = 0; y < kMap; ++y)
    for (int x = 0; x < kMap; ++x)
      m.samples.push_back(std::hypot(x - 250.0, y - 260.0) < 120 ? 0.9f : 0.2f + 0.0005f * static_cast<float>(y));
  return m;
}

// Takes each picture pixel back to map coordinates, so the bright region falls on the map's disc:
// column 3000 becomes 3000 * 518 / 6000 = 259. The radius of 121 against the map's 120 puts the
// guide's edge one map sample further out. The modulo adds a faint diagonal texture from 0.30 to
// 0.36.
std::vector<float> make_guide() {
  std::vector<float> g(static_cast<std::size_t>(kCols) * kRows);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      g[static_cast<std::size_t>(y) * kCols + x] =
          std::hypot(x * kMap / double(kCols) - 250.0, y * kMap / double(kRows) - 260.0) < 121 ? 0.8f
                                                                                             : 0.3f + ((x + y) % 7) * 0.01f;
  return g;
}

struct Files {
  korvi::testing::TempDir dir;
  std::filesystem::path map = dir / "map.f32", guide = dir / "guide.f32", seconds = dir / "seconds.txt";
  Files() {
    const auto m = make_map();
    // Headerless 4-byte floats, read by the script as '<f4', so the machine must be little-endian.
    // The temporary stream closes at the end of the statement, before python opens the file.
    std::ofstream(map, std::ios::binary).write(reinterpret_cast<const char*>(m.samples.data()), m.samples.size() * 4);
    const auto g = make_guide();
    std::ofstream(guide, std::ios::binary).write(reinterpret_cast<const char*>(g.data()), g.size() * 4);
  }
};

Files& files() {
  static Files f;
  return f;
}

void report(benchmark::State& state, long kb) { state.counters["peak_rss_mb"] = static_cast<double>(kb) / 1024.0; }

void BM_Korvi_DepthRefined(benchmark::State& state) {
  const std::vector<float> guide = make_guide();
  const photodoc::fast::ConstPlaneF view(guide.data(), kCols, kRows, kCols);
  photodoc::depth::PipelineOptions options;
  options.refineEdges = true;
  options.lowPercentile = 0;
  options.highPercentile = 100;
  // The guide is already resident at this point and stays so, which means the reported peak
  // includes it.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // The map is built anew in every pass, inside the timed loop.
    photodoc::depth::DepthMapData map = make_map();
    std::vector<float> out;
    photodoc::Plane8 plane;
    if (!photodoc::depth::depth_pipeline(map, kRows, kCols, &view, options, out, nullptr) ||
        !photodoc::depth::to_plane8(out.data(), kRows, kCols, plane)) {
      state.SkipWithError("the depth pipeline failed");
    }
  }
  state.counters["radius"] = photodoc::depth::default_upsample_radius(kMap, kMap, kRows, kCols);
  report(state, korvi::testing::peak_rss_kb());
}

// With -c, sys.argv[0] is "-c" itself, so the arguments start at 1: map, guide, map side, columns,
// rows, seconds file, radius, eps. Numpy's reshape takes rows first and cv2.resize takes the width
// first, hence the swapped 4 and 5.
constexpr const char* kOpenCv = R"PY(
import sys, time, numpy as np, cv2
m = np.fromfile(sys.argv[1], '<f4').reshape(int(sys.argv[3]), int(sys.argv[3]))
g = np.fromfile(sys.argv[2], '<f4').reshape(int(sys.argv[5]), int(sys.argv[4]))
start = time.perf_counter()
up = cv2.resize(m, (int(sys.argv[4]), int(sys.argv[5])), interpolation=cv2.INTER_LINEAR)
out = np.clip(cv2.ximgproc.guidedFilter(g, up, int(sys.argv[7]), float(sys.argv[8]), -1), 0, 1)
plane = (out * 255 + 0.5).astype(np.uint8)
open(sys.argv[6], 'w').write(repr(time.perf_counter() - start))
)PY";

void BM_OpenCV_DepthRefined(benchmark::State& state) {
  if (!std::filesystem::exists(kPython)) {
    state.SkipWithError("Debian's python3 is missing");
    return;
  }
  const int radius = photodoc::depth::default_upsample_radius(kMap, kMap, kRows, kCols);
  // The order must match the sys.argv indexes in kOpenCv. Calling files() here writes the inputs
  // before the loop starts.
  const std::vector<std::string> argv = {kPython, "-c", kOpenCv, files().map.string(), files().guide.string(),
                                         std::to_string(kMap), std::to_string(kCols), std::to_string(kRows),
                                         files().seconds.string(), std::to_string(radius), "0.001"};
  long peak = 0;
  for (auto _ : state) {
    long kb = 0;
    if (!korvi::testing::run_program_with_peak(argv, &kb)) state.SkipWithError("python3 with OpenCV's ximgproc failed");
    peak = std::max(peak, kb);
    std::ifstream in(files().seconds);
    double s = 0;
    in >> s;
    // Only the script's own seconds count, which needs UseManualTime at the registration.
    state.SetIterationTime(s);
  }
  report(state, peak);
}

BENCHMARK(BM_Korvi_DepthRefined)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenCV_DepthRefined)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
