// Path booleans and curve fitting at the sizes users reach, against the
// peers in the same run:
// - unite two closed paths of 5,000 cubic segments each, and 200 small
//   overlapping shapes, against Inkscape's path-union action on the same
//   files, Inkscape's start-up, load and save (the same command without the
//   action) subtracted;
// - fit a 5,000-point pencil stroke against lib2geom's bezier_fit_cubic_r
//   on the same points with the same squared error.
// Each benchmark reports the peak resident memory of its own loop (the
// Inkscape one the peak of the Inkscape process).

#include <benchmark/benchmark.h>

#include <2geom/bezier-utils.h>
#include <2geom/point.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/vector-geometry/inkscape_peer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "vector-engine/effects/curve_fitting.h"
#include "vector-engine/geometry/path_booleans.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_text.h"

namespace {

// Draws its inputs from fixed random seeds, so repeated runs of one build work on the same
// geometry, and holds them in function-local statics that are built on first use and then shared.
// The Korvi-only benchmarks convert the inputs before their loop and time just the geometry call.
// The Inkscape ones write the same path texts to an SVG file and hand over to one shared function,
// which pairs a peer run with a Korvi run in each iteration. Results are declared outside the
// loops, so the last one is still there to be counted for the counters.
constexpr int kSegments = 5000;
constexpr int kShapes = 200;
constexpr int kPencilPoints = 5000;
constexpr double kPi = std::numbers::pi;

// Rounds to three decimals before formatting: 12.34567 becomes 12346 / 1000, written as 12.346.
// The peers read the same text, so they see the same rounded numbers.
std::string coord(double v) { return svgscene::format_number(std::round(v * 1000) / 1000); }

// A closed wobbly loop of `segments` cubics around (cx, cy): the radius
// swings with two waves and a little noise, each cubic following the
// curve's tangents.
std::string wobbly_loop(double cx, double cy, double radius, int segments, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.5, 0.5);
  // The radii are drawn once and stored because at() is asked for the same index by several
  // neighbouring cubics. Fresh noise on each call would give those cubics different positions for
  // a point they share.
  std::vector<double> r(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    const double a = 2 * kPi * i / segments;
    // 7 and 31 are whole numbers of waves per turn, so the radius meets itself where the loop
    // closes. For a radius of 300 the result stays within 300 ± 55.5.
    r[static_cast<std::size_t>(i)] = radius + 40 * std::sin(7 * a) + 15 * std::sin(31 * a) + noise(rng);
  }
  auto at = [&](int i) {
    const double a = 2 * kPi * i / segments;
    // The remainder of a negative int is negative in C++, hence the second step: with 5000
    // segments, -1 maps to 4999 and 5001 to 1. The angle needs no wrapping because sine and cosine
    // repeat by themselves.
    const double rr = r[static_cast<std::size_t>((i % segments + segments) % segments)];
    return std::pair<double, double>{cx + rr * std::cos(a), cy + rr * std::sin(a)};
  };
  std::string d = "M" + coord(at(0).first) + "," + coord(at(0).second);
  for (int i = 0; i < segments; ++i) {
    const auto p0 = at(i);
    const auto p1 = at(i + 1);
    const auto before = at(i - 1);
    const auto after = at(i + 2);
    // The tangent at p0 is taken as half the step from its predecessor to its successor, and a
    // control point sits a third of a tangent away, which gives the 6. With x values 0, 6 and 12
    // for before, p0 and p1, c1x is 6 + 12 / 6 = 8. The next cubic uses the same tangent at the
    // shared point, so the joint is smooth.
    const double c1x = p0.first + (p1.first - before.first) / 6;
    const double c1y = p0.second + (p1.second - before.second) / 6;
    const double c2x = p1.first - (after.first - p0.first) / 6;
    const double c2y = p1.second - (after.second - p0.second) / 6;
    d += " C" + coord(c1x) + "," + coord(c1y) + " " + coord(c2x) + "," + coord(c2y) + " " + coord(p1.first) + "," +
         coord(p1.second);
  }
  // The last cubic already ends at index `segments`, which wraps to the start point, so Z closes
  // the path without a visible extra line.
  return d + " Z";
}

const std::vector<std::string>& big_pair() {
  // The centres lie about 162 apart, less than the sum of the radii and more than their difference
  // of 20, so the two outlines cross and neither loop swallows the other.
  static const std::vector<std::string> paths{wobbly_loop(500, 500, 300, kSegments, 1),
                                              wobbly_loop(650, 560, 280, kSegments, 2)};
  return paths;
}

// Circles, rounded squares and stars scattered over a page, overlapping.
const std::vector<std::string>& small_shapes() {
  static const std::vector<std::string> shapes = [] {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> at(50, 950);
    std::uniform_real_distribution<double> size(15, 45);
    std::vector<std::string> out;
    for (int i = 0; i < kShapes; ++i) {
      // Separate statements fix the order of the draws. As arguments of one call they could be
      // evaluated in another order, and the shapes would then depend on the compiler.
      const double x = at(rng);
      const double y = at(rng);
      const double s = size(rng);
      switch (i % 3) {
        case 0:
          // A circle takes two half arcs, since an SVG arc whose start and end coincide draws
          // nothing.
          out.push_back("M" + coord(x - s) + "," + coord(y) + " A" + coord(s) + "," + coord(s) + " 0 1 0 " +
                        coord(x + s) + "," + coord(y) + " A" + coord(s) + "," + coord(s) + " 0 1 0 " + coord(x - s) +
                        "," + coord(y) + " Z");
          break;
        case 1:
          // The curves of 8 units are on the two upper corners; the lower ones stay sharp. As s is
          // at least 15, the straight top edge keeps a length of at least 2 * 15 - 16 = 14.
          out.push_back("M" + coord(x - s + 8) + "," + coord(y - s) + " H" + coord(x + s - 8) + " Q" + coord(x + s) +
                        "," + coord(y - s) + " " + coord(x + s) + "," + coord(y - s + 8) + " V" + coord(y + s) +
                        " H" + coord(x - s) + " V" + coord(y - s + 8) + " Q" + coord(x - s) + "," + coord(y - s) +
                        " " + coord(x - s + 8) + "," + coord(y - s) + " Z");
          break;
        default: {
          std::string d;
          for (int k = 0; k < 10; ++k) {
            const double a = kPi * k / 5;
            // Ten corners, 36 degrees apart, alternate between the full radius and 0.45 of it,
            // giving five tips. Corner 0 points straight up because y grows downwards and the
            // cosine is subtracted.
            const double r = k % 2 == 0 ? s : s * 0.45;
            d += (k == 0 ? "M" : " L") + coord(x + r * std::sin(a)) + "," + coord(y - r * std::cos(a));
          }
          out.push_back(d + " Z");
        }
      }
    }
    return out;
  }();
  return shapes;
}

// Counts command letters in the text, leaving out moves and closes: "M0,0 L9,0 L9,9 Z" gives 2.
std::size_t segment_count(const std::string& d) {
  std::size_t n = 0;
  for (char c : d) n += (c == 'C' || c == 'c' || c == 'L' || c == 'l' || c == 'Q' || c == 'q' || c == 'A' || c == 'a' ||
                         c == 'H' || c == 'h' || c == 'V' || c == 'v')
                            ? 1
                            : 0;
  return n;
}

// Unites the paths pairwise, in a balanced tree.
svgscene::PathData unite_all(std::vector<svgscene::PathData> paths) {
  // Each round halves the list, so 200 shapes shrink through 100, 50, 25, 13, 7, 4 and 2 to 1.
  // Adding the shapes one by one would instead drag the growing result through each union.
  while (paths.size() > 1) {
    std::vector<svgscene::PathData> next;
    for (std::size_t i = 0; i + 1 < paths.size(); i += 2) next.push_back(svgscene::path_boolean(paths[i], paths[i + 1], 0, false, false));
    // With an odd count the last path has no partner and moves on to the next round unchanged;
    // without this line it would be missing from the result.
    if (paths.size() % 2 == 1) next.push_back(std::move(paths.back()));
    paths = std::move(next);
  }
  // An empty list skips the loop and gives an empty path.
  return paths.empty() ? svgscene::PathData{} : paths.front();
}

std::vector<svgscene::PathData> parsed(const std::vector<std::string>& texts) {
  std::vector<svgscene::PathData> out;
  for (const std::string& d : texts) out.push_back(svgscene::parse_path_data(d));
  return out;
}

void BM_UniteTwoLongPaths_Korvi(benchmark::State& state) {
  const std::vector<svgscene::PathData> paths = parsed(big_pair());
  svgscene::PathData result;
  // Reset once the paths are parsed, so a peak reached while building the input does not hide that
  // of the loop.
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    result = svgscene::path_boolean(paths[0], paths[1], 0, false, false);
    // Keeps the compiler from dropping a result that nothing else in the loop reads.
    benchmark::DoNotOptimize(result.segments.data());
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["segments"] = static_cast<double>(result.segments.size());
}

void BM_UniteSmallShapes_Korvi(benchmark::State& state) {
  const std::vector<svgscene::PathData> paths = parsed(small_shapes());
  svgscene::PathData result;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // unite_all takes its list by value, so the copy of the parsed shapes is part of the measured
    // time.
    result = unite_all(paths);
    benchmark::DoNotOptimize(result.segments.data());
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["segments"] = static_cast<double>(result.segments.size());
}

std::string paths_svg(const std::vector<std::string>& paths) {
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">)";
  // The path text goes in unescaped, which holds as long as it contains no quote, ampersand or
  // angle bracket.
  for (const std::string& d : paths) text += "<path d=\"" + d + "\" fill=\"black\"/>";
  return text + "</svg>";
}

// Manual time: Inkscape's union alone. Counters: both times, their ratio
// (Korvi over Inkscape), the segments each result has and Inkscape's peak
// memory.
void union_against_inkscape(benchmark::State& state, const std::vector<std::string>& texts,
                            svgscene::PathData (*korvi)(const std::vector<svgscene::PathData>&)) {
  // The parameter named korvi does not get in the way here: a name before :: is looked up among
  // namespaces and types, not variables.
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  const korvi::bench::PeerSvgFile file("korvi-bench-union", paths_svg(texts));
  if (!file.ok) {
    state.SkipWithError("the paths file could not be written");
    return;
  }
  const std::vector<svgscene::PathData> paths = parsed(texts);
  // Lies in the folder that `file` owns, so it must be read before this function returns and the
  // folder is removed. Each iteration writes it anew.
  const std::filesystem::path united = file.dir / "united.svg";
  korvi::bench::PeerRun run;
  svgscene::PathData result;
  for (auto _ : state) {
    // On failure the benchmark has already been marked as skipped, and returning here keeps the
    // counters from being computed from an incomplete run.
    if (!korvi::bench::run_against_inkscape(state, file, "select-all", "path-union", united, [&] { result = korvi(paths); }, run)) {
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_union_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_union_ms"] = run.korvi_seconds / n * 1000;
  // Both sums cover the same iterations, so the count cancels out. The divisor cannot be zero,
  // because each Inkscape time is held to at least a microsecond.
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  state.counters["korvi_segments"] = static_cast<double>(result.segments.size());
  state.counters["inkscape_segments"] = static_cast<double>(segment_count(korvi::bench::first_path_data(united)));
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

void BM_UniteTwoLongPaths_VsInkscape(benchmark::State& state) {
  // Must stay without captures, or it no longer converts to the plain function pointer that the
  // parameter asks for.
  union_against_inkscape(state, big_pair(), [](const std::vector<svgscene::PathData>& p) {
    return svgscene::path_boolean(p[0], p[1], 0, false, false);
  });
}

void BM_UniteSmallShapes_VsInkscape(benchmark::State& state) {
  union_against_inkscape(state, small_shapes(), [](const std::vector<svgscene::PathData>& p) { return unite_all(p); });
}

// A pencil stroke of 5,000 samples: a slow loop with a wobble and half a
// unit of hand jitter.
const std::vector<svgscene::Point>& pencil_points() {
  static const std::vector<svgscene::Point> points = [] {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    std::vector<svgscene::Point> out;
    for (int i = 0; i < kPencilPoints; ++i) {
      const double a = i * 0.004;
      // Values in a braced list are evaluated from left to right, so the jitter of x is always
      // drawn before that of y.
      out.push_back({500 + 300 * std::cos(a * 0.7) + 40 * std::sin(a * 3.1) + jitter(rng),
                     500 + 300 * std::sin(a * 0.5) + jitter(rng)});
    }
    return out;
  }();
  return points;
}

// The pencil's tolerance at zoom 1, compared with squared distances by both.
constexpr double kPencilTolerance = 2.5;

void BM_FitPencilStroke_Korvi(benchmark::State& state) {
  const auto& points = pencil_points();
  std::vector<svgscene::Cubic> cubics;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    cubics = svgscene::fit_bezier_curves(points, kPencilTolerance);
    benchmark::DoNotOptimize(cubics.data());
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["cubics"] = static_cast<double>(cubics.size());
}

void BM_FitPencilStroke_Lib2geom(benchmark::State& state) {
  std::vector<Geom::Point> points;
  for (const svgscene::Point& p : pencil_points()) points.emplace_back(p.x, p.y);
  const int most = static_cast<int>(points.size());
  // Four control points for each cubic, with as many cubics allowed as there are points: 5,000
  // points need room for 20,000. The limit passed to the fit and this size have to change
  // together.
  std::vector<Geom::Point> bezier(static_cast<std::size_t>(4 * most));
  int cubics = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    cubics = Geom::bezier_fit_cubic_r(bezier.data(), points.data(), most, kPencilTolerance, static_cast<unsigned>(most));
    benchmark::DoNotOptimize(bezier.data());
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["cubics"] = cubics;
}

// Both fits timed in one loop: the ratio Korvi over lib2geom.
void BM_FitPencilStroke_Ratio(benchmark::State& state) {
  const auto& ours = pencil_points();
  std::vector<Geom::Point> theirs;
  for (const svgscene::Point& p : ours) theirs.emplace_back(p.x, p.y);
  const int most = static_cast<int>(theirs.size());
  std::vector<Geom::Point> bezier(static_cast<std::size_t>(4 * most));
  double korvi = 0;
  double lib2geom = 0;
  for (auto _ : state) {
    // Taking turns within an iteration exposes both fits to the same machine conditions. The time
    // the library reports for this benchmark covers the two together, so the ratio is the figure
    // to read.
    auto start = std::chrono::steady_clock::now();
    // The returned vector is destroyed at the end of this statement, so its allocation and release
    // count towards Korvi, while lib2geom writes into a buffer made before the loop.
    benchmark::DoNotOptimize(svgscene::fit_bezier_curves(ours, kPencilTolerance).data());
    korvi += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        Geom::bezier_fit_cubic_r(bezier.data(), theirs.data(), most, kPencilTolerance, static_cast<unsigned>(most)));
    lib2geom += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["korvi_over_lib2geom"] = korvi / lib2geom;
}

}  // namespace

BENCHMARK(BM_UniteTwoLongPaths_Korvi)->Unit(benchmark::kMillisecond);
// The iteration count is fixed because each iteration starts Inkscape twice, while the manual time
// holds only the difference. Left to choose, the library would go by that small figure and could
// start it far more often.
BENCHMARK(BM_UniteTwoLongPaths_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_UniteSmallShapes_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniteSmallShapes_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_FitPencilStroke_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitPencilStroke_Lib2geom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitPencilStroke_Ratio)->Unit(benchmark::kMillisecond);
