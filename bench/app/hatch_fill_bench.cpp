// Hatch Fill at a 2 pt spacing on 1,000 Letter-size shapes (ellipses and
// rectangles turned 30°) as one command, against python3-shapely clipping
// the same lines by the same shapes, timed inside python without its
// start-up. Each reports its peak resident memory (the peer: its process).
#include <benchmark/benchmark.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "platform/atomic_file.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

constexpr int kShapes = 1000;
constexpr double kAngle = 45, kSpacing = 2, kWidth = 0.5;
// Debian's modules are the system interpreter's, whichever python3 comes first on the path.
constexpr const char* kPython = "/usr/bin/python3";

const std::string& shapes_document() {
  static const std::string svg = [] {
    std::string out =
        "<svg xmlns='http://www.w3.org/2000/svg' width='612' height='792'><g id='L1'><title>Layer 1</title>";
    for (int i = 0; i < kShapes; ++i) {
      const std::string nid = " data-wexo-nid='" + std::to_string(i + 1) + "'";
      out += i % 2 ? "<ellipse" + nid + " cx='306' cy='396' rx='306' ry='396' fill='#ccc'/>"
                   : "<rect" + nid + " x='0' y='0' width='612' height='792' fill='#ccc' transform='rotate(30 306 396)'/>";
    }
    return out + "</g></svg>";
  }();
  return svg;
}

std::vector<std::string> all_nids() {
  std::vector<std::string> nids;
  for (int i = 1; i <= kShapes; ++i) nids.push_back(std::to_string(i));
  return nids;
}

void BM_HatchFill2ptOnAThousandLetterShapes(benchmark::State& state) {
  WexoSkiaModel model;
  const std::vector<std::string> nids = all_nids();
  korvi::testing::reset_peak_rss();
  std::size_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!model.loadMasterSVG(shapes_document())) {
      state.SkipWithError("the drawing did not load");
      return;
    }
    state.ResumeTiming();
    made = model.pathEdits().hatchFill(nids, kAngle, kSpacing, kWidth).size();
    if (made == 0) {
      state.SkipWithError("the hatch was refused");
      return;
    }
  }
  state.counters["hatched"] = static_cast<double>(made);
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}
BENCHMARK(BM_HatchFill2ptOnAThousandLetterShapes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The same lines (every 2 pt at 45°, across each shape's box) clipped by
// shapely. Its ellipse is a 256-sided polygon, coarser than the command's
// 0.05 pt flattening, so the peer has the lighter clip.
const char* kPeerScript = R"(
import sys, time, math
from shapely.geometry import Polygon, MultiLineString, box
from shapely import affinity
n, spacing, angle = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
steps = 256
ellipse = Polygon([(306 + 306 * math.cos(2 * math.pi * k / steps), 396 + 396 * math.sin(2 * math.pi * k / steps)) for k in range(steps)])
rect = affinity.rotate(box(0, 0, 612, 792), 30, origin=(306, 396))
shapes = [rect if i % 2 == 0 else ellipse for i in range(n)]
start = time.perf_counter()
made = 0
for shape in shapes:
    turned = affinity.rotate(shape, -angle, origin=(0, 0))
    x0, y0, x1, y1 = turned.bounds
    rows = []
    y = math.floor(y0 / spacing) * spacing
    while y <= y1:
        rows.append(((x0 - 1, y), (x1 + 1, y)))
        y += spacing
    lines = affinity.rotate(MultiLineString(rows).intersection(turned), angle, origin=(0, 0))
    made += 0 if lines.is_empty else 1
print(time.perf_counter() - start, made)
)";

void BM_HatchFill2ptOnAThousandLetterShapes_Shapely(benchmark::State& state) {
  if (!std::filesystem::exists(kPython) ||
      !korvi::testing::run_program({kPython, "-c", "import shapely"})) {
    state.SkipWithError("python3-shapely is not installed");
    return;
  }
  korvi::testing::TempDir dir;
  std::ofstream(dir / "hatch.py") << kPeerScript;
  long peak = 0;
  for (auto _ : state) {
    std::string out;
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak(
            {kPython, (dir / "hatch.py").string(), std::to_string(kShapes), "2", "45"}, &run_peak, &out)) {
      state.SkipWithError("python3 failed");
      return;
    }
    double seconds = 0;
    if (std::from_chars(out.data(), out.data() + out.size(), seconds).ec != std::errc()) {
      state.SkipWithError("python3 printed no time");
      return;
    }
    state.SetIterationTime(seconds);
    peak = std::max(peak, run_peak);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_HatchFill2ptOnAThousandLetterShapes_Shapely)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

}  // namespace skiabridge
