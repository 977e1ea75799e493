// The path tool's geometry at the sizes users reach, against the peers in
// the same run:
// - the scissors' nearest point on a 10,000-segment path, once per pointer
//   move (from the path-data text, as the tool calls it), against lib2geom's
//   nearest time over the same path, parsed once and from the text;
// - Smooth of a 50,000-point pencil path against Inkscape's path-simplify
//   action on the same path, Inkscape's start-up, load and save (the same
//   command without the action) subtracted.
// Each benchmark reports the peak resident memory of its own loop (the
// Inkscape one the peak of the Inkscape process).

#include <benchmark/benchmark.h>

#include <2geom/pathvector.h>
#include <2geom/svg-path-parser.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/vector-geometry/inkscape_peer.h"
#include "testing/peak_memory.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "testing/programs.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/effects/path_smoothing.h"

namespace {

constexpr int kSegments = 10000;
constexpr int kPencilPoints = 50000;

std::string coord(double v) { return svgscene::format_number(std::round(v * 100) / 100); }

// A long wandering drawing as Inkscape writes it: relative curves, lines,
// shorthands and arcs, two decimals.
const std::string& drawing() {
  static const std::string d = [] {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> step(-12, 12);
    std::string out = "m 500,500";
    out.reserve(static_cast<std::size_t>(kSegments) * 40);
    double x = 500, y = 500;
    auto pull = [&](double& v, double centre) { return step(rng) + (centre - v) * 0.01; };
    for (int i = 0; i < kSegments; ++i) {
      const double dx = pull(x, 500);
      const double dy = pull(y, 500);
      switch (i % 10) {
        case 0: case 1: case 2: case 3:
          out += " c " + coord(dx / 3 + step(rng) / 4) + "," + coord(dy / 3 + step(rng) / 4) + " " +
                 coord(2 * dx / 3) + "," + coord(2 * dy / 3) + " " + coord(dx) + "," + coord(dy);
          break;
        case 4: out += " s " + coord(dx / 2) + "," + coord(dy / 2) + " " + coord(dx) + "," + coord(dy); break;
        case 5: case 6: out += " l " + coord(dx) + "," + coord(dy); break;
        case 7: out += " q " + coord(dx / 2 + 3) + "," + coord(dy / 2 - 3) + " " + coord(dx) + "," + coord(dy); break;
        case 8: out += " t " + coord(dx) + "," + coord(dy); break;
        default: out += " a 9,6 30 0 1 " + coord(dx) + "," + coord(dy); break;
      }
      x += dx;
      y += dy;
    }
    return out;
  }();
  return d;
}

// Pointer positions over the drawing's area.
std::vector<std::pair<double, double>> pointer_moves() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> at(0, 1000);
  std::vector<std::pair<double, double>> out;
  for (int i = 0; i < 64; ++i) out.emplace_back(at(rng), at(rng));
  return out;
}

void BM_NearestPoint_Korvi(benchmark::State& state) {
  const std::string& d = drawing();
  const auto moves = pointer_moves();
  std::size_t i = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto& [x, y] = moves[i++ % moves.size()];
    benchmark::DoNotOptimize(svgscene::nearest_path_point(d, x, y));
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

// The scissors converts the hovered path once and asks on every move.
void BM_NearestPoint_KorviSegments(benchmark::State& state) {
  svgscene::PathSegments segments;
  svgscene::to_path_segments(svgscene::parse_path_cmds(drawing()), segments);
  const auto moves = pointer_moves();
  std::size_t i = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto& [x, y] = moves[i++ % moves.size()];
    benchmark::DoNotOptimize(svgscene::nearest_path_point(segments, x, y));
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

void BM_NearestPoint_Lib2geom(benchmark::State& state) {
  const Geom::PathVector path = Geom::parse_svg_path(drawing().c_str());
  const auto moves = pointer_moves();
  std::size_t i = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto& [x, y] = moves[i++ % moves.size()];
    benchmark::DoNotOptimize(path.nearestTime(Geom::Point(x, y)));
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

void BM_NearestPoint_Lib2geomFromText(benchmark::State& state) {
  const auto moves = pointer_moves();
  std::size_t i = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const auto& [x, y] = moves[i++ % moves.size()];
    const Geom::PathVector path = Geom::parse_svg_path(drawing().c_str());
    benchmark::DoNotOptimize(path.nearestTime(Geom::Point(x, y)));
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

// A pencil stroke of 50,000 samples: a slow loop with a wobble and half a
// unit of hand jitter, absolute lines with two decimals.
const std::string& pencil_path() {
  static const std::string d = [] {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> jitter(-0.5, 0.5);
    std::string out;
    out.reserve(static_cast<std::size_t>(kPencilPoints) * 16);
    for (int i = 0; i < kPencilPoints; ++i) {
      const double a = i * 0.01;
      const double x = 500 + 300 * std::cos(a * 0.7) + 40 * std::sin(a * 3.1) + jitter(rng);
      const double y = 500 + 300 * std::sin(a * 0.5) + jitter(rng);
      out += (i == 0 ? "M" : " L") + coord(x) + "," + coord(y);
    }
    return out;
  }();
  return d;
}

std::size_t curve_count(const std::string& d) {
  std::size_t n = 0;
  for (char c : d) n += (c == 'C' || c == 'c') ? 1 : 0;
  return n;
}

void BM_SmoothPencil_Korvi(benchmark::State& state) {
  const std::string& d = pencil_path();
  std::string smooth;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    smooth = svgscene::smooth_paths(d);
    benchmark::DoNotOptimize(smooth.data());
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["curves"] = static_cast<double>(curve_count(smooth));
}

// Manual time: Inkscape's simplify alone. Counters: both times, their ratio
// (Korvi over Inkscape), the curves each produced and Inkscape's peak memory.
void BM_SmoothPencil_VsInkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  const korvi::bench::PeerSvgFile file(
      "korvi-bench-smooth",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000"><path id="p" d=")" + pencil_path() +
          R"(" fill="none" stroke="black"/></svg>)");
  if (!file.ok) {
    state.SkipWithError("the pencil file could not be written");
    return;
  }
  const std::filesystem::path simplified = file.dir / "simplified.svg";
  korvi::bench::PeerRun run;
  std::string smooth;
  for (auto _ : state) {
    if (!korvi::bench::run_against_inkscape(state, file, "select-all", "path-simplify", simplified,
                                            [&] { smooth = svgscene::smooth_paths(pencil_path()); }, run)) {
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_simplify_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_smooth_ms"] = run.korvi_seconds / n * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  state.counters["korvi_curves"] = static_cast<double>(curve_count(smooth));
  state.counters["inkscape_curves"] = static_cast<double>(curve_count(korvi::bench::first_path_data(simplified)));
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

}  // namespace

BENCHMARK(BM_NearestPoint_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestPoint_KorviSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestPoint_Lib2geom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearestPoint_Lib2geomFromText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothPencil_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothPencil_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
