// Offset Path and the vector eraser at the sizes users reach, against the
// peers in the same run:
// - Offset Path of 1,000 shapes (circles, rounded squares, stars) by 3 with
//   round joins, against Shapely's buffer of the same shapes flattened
//   (its own timer around the buffers, start-up and reading excluded);
// - one 500-point eraser stroke over 50 paths of 2,000 cubic segments,
//   against Inkscape's path-difference of each path and the stroke's area,
//   Inkscape's start-up, load and save subtracted.
// Each benchmark reports the peak resident memory of its own loop (the
// peers' that of their process).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/vector-geometry/inkscape_peer.h"
#include "platform/atomic_file.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "vector-engine/commands/offset_path.h"
#include "vector-engine/commands/vector_eraser.h"
#include "vector-engine/effects/eraser_geometry.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace {

// Times two edits on whole documents, offsetting many shapes and erasing across many paths, and
// gives each peer the same geometry. The edits work on a scene, so each Korvi iteration parses a
// new one from a prepared text before the edit is timed. Shapely gets the shapes as JSON rings and
// reports its own time on standard output. Inkscape gets an SVG file in which each path is paired
// with its own copy of the eraser's area, and its time comes from the shared peer helper.
constexpr double kPi = std::numbers::pi;
constexpr int kOffsetShapes = 1000;
constexpr double kOffsetDistance = 3;
constexpr int kEraserPaths = 50;
constexpr int kEraserSegments = 2000;
constexpr int kEraserPoints = 500;
constexpr double kEraserWidth = 20;

std::string coord(double v) { return svgscene::format_number(std::round(v * 1000) / 1000); }

const std::string& offset_document() {
  static const std::string text = [] {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> at(20, 1980);
    std::uniform_real_distribution<double> size(8, 30);
    std::string body;
    for (int i = 0; i < kOffsetShapes; ++i) {
      // The draws happen in the order x, y, s, since each declarator is finished before the next
      // begins. Changing that order changes the whole document.
      const double x = at(rng), y = at(rng), s = size(rng);
      switch (i % 3) {
        case 0:
          body += "<circle cx=\"" + coord(x) + "\" cy=\"" + coord(y) + "\" r=\"" + coord(s) + "\"/>";
          break;
        case 1:
          // The side is 2 * s and the corner radius a quarter of s: s = 20 gives a square of 40
          // with corners of 5. SVG uses rx for the vertical radius too when ry is left out.
          body += "<rect x=\"" + coord(x - s) + "\" y=\"" + coord(y - s) + "\" width=\"" + coord(2 * s) +
                  "\" height=\"" + coord(2 * s) + "\" rx=\"" + coord(s / 4) + "\"/>";
          break;
        default: {
          std::string d;
          for (int k = 0; k < 10; ++k) {
            const double a = kPi * k / 5;
            // Even corners are tips and odd ones notches: s = 20 puts them at 20 and 9 from the
            // centre, 36 degrees apart.
            const double r = k % 2 == 0 ? s : s * 0.45;
            d += (k == 0 ? "M" : " L") + coord(x + r * std::sin(a)) + "," + coord(y - r * std::cos(a));
          }
          body += "<path d=\"" + d + " Z\"/>";
        }
      }
    }
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000">)" + body + "</svg>";
  }();
  return text;
}

// Takes the root's direct element children in document order and passes over other node types. Ids
// are looked up in the scene they came from, so they are collected again for each parsed scene.
// The document must have an svg root.
std::vector<std::uint64_t> top_level_ids(const svgscene::Scene& scene) {
  std::vector<std::uint64_t> ids;
  for (const svgscene::Node& child : scene.svg_root()->children) {
    if (child.type == svgscene::NodeType::element) ids.push_back(child.id);
  }
  return ids;
}

void BM_OffsetPath1000_Korvi(benchmark::State& state) {
  std::size_t created = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    // Parsing and collecting the ids are kept off the clock, but they still count towards the peak
    // memory, which was reset before the loop.
    state.PauseTiming();
    svgscene::Scene scene(svgscene::parse_svg(offset_document()));
    const std::vector<std::uint64_t> ids = top_level_ids(scene);
    state.ResumeTiming();
    const svgscene::OffsetPathResult r =
        svgscene::offset_path(scene, ids, "round", [] { return std::string("o"); }, kOffsetDistance);
    created = r.created;
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["created"] = static_cast<double>(created);
}

// Reads the rings from the file named by the first argument and takes the distance from the
// second; join_style=1 means round joins. The printed seconds must remain the only output, because
// the caller converts it straight to a number.
constexpr const char* kShapelyBuffer = R"PY(
import json, sys, time
from shapely.geometry import Polygon
rings = json.load(open(sys.argv[1]))
polys = [Polygon(r) for r in rings]
start = time.perf_counter()
out = [p.buffer(float(sys.argv[2]), join_style=1) for p in polys]
print("%.9f" % (time.perf_counter() - start))
)PY";

void BM_OffsetPath1000_VsShapely(benchmark::State& state) {
  const char* python = "/usr/bin/python3";
  // The existence test comes first, so no process is started when the interpreter is absent.
  // Importing the module in a trial run then shows whether this very interpreter can find Shapely.
  if (!std::filesystem::exists(python) || !korvi::testing::run_program({python, "-c", "import shapely"})) {
    state.SkipWithError("python3-shapely is not installed (scripts/install-deps)");
    return;
  }
  svgscene::Scene scene(svgscene::parse_svg(offset_document()));
  std::string json = "[";
  for (std::uint64_t id : top_level_ids(scene)) {
    // Curves become polylines here, outside any timing, with 0.1 as the flattening tolerance. Each
    // ring is later made into a polygon of its own.
    for (const svgscene::Polyline& ring : svgscene::flatten(svgscene::shape_path(*scene.find(id)), 0.1)) {
      // The text starts as a lone bracket, so a length above 1 means a ring has already been
      // written and a comma is due.
      if (json.size() > 1) json += ",";
      json += "[";
      // Points (1,2) and (3,4) come out as [1,2],[3,4], and the brackets around the loop turn them
      // into one ring.
      for (std::size_t i = 0; i < ring.size(); ++i) json += (i ? ",[" : "[") + coord(ring[i].x) + "," + coord(ring[i].y) + "]";
      json += "]";
    }
  }
  json += "]";
  // The helper writes whatever text it is given, so the JSON ends up in a file called input.svg.
  // Python opens it by path and the extension plays no part.
  const korvi::bench::PeerSvgFile file("korvi-bench-offset", json);
  if (!file.ok) {
    state.SkipWithError("the shapes file could not be written");
    return;
  }
  long peak_kb = 0;
  for (auto _ : state) {
    std::string out;
    if (!korvi::testing::run_program_with_peak({python, "-c", kShapelyBuffer, file.svg.string(), coord(kOffsetDistance)},
                                               &peak_kb, &out)) {
      state.SkipWithError("python3 failed");
      return;
    }
    // The script prints seconds, the unit the library expects. std::stod stops at the trailing
    // newline, and throws if the output does not start with a number.
    state.SetIterationTime(std::stod(out));
  }
  state.counters["shapely_peak_rss_MiB"] = peak_kb / 1024.0;
}

// A wobbly closed loop of `segments` cubics around (cx, cy).
std::string wobbly_loop(double cx, double cy, double radius, int segments, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-0.3, 0.3);
  auto at = [&](int i) {
    const double a = 2 * kPi * i / segments;
    const double r = radius + 6 * std::sin(9 * a) + noise(rng);
    return svgscene::Point{cx + r * std::cos(a), cy + r * std::sin(a)};
  };
  std::vector<svgscene::Point> p;
  // at() draws new noise on each call, so it is called once per index, in order, and the cubics
  // below read only the stored points.
  for (int i = 0; i < segments; ++i) p.push_back(at(i));
  // Brings neighbours past either end back into the list: with 2,000 segments, -1 becomes 1999 and
  // 2001 becomes 1.
  auto wrap = [&](int i) { return p[static_cast<std::size_t>((i % segments + segments) % segments)]; };
  std::string d = "M" + coord(p[0].x) + "," + coord(p[0].y);
  for (int i = 0; i < segments; ++i) {
    const svgscene::Point p0 = wrap(i), p1 = wrap(i + 1), before = wrap(i - 1), after = wrap(i + 2);
    // Each control point lies a sixth of the distance between the neighbours on both sides away
    // from its end point, so adjoining cubics share a tangent.
    d += " C" + coord(p0.x + (p1.x - before.x) / 6) + "," + coord(p0.y + (p1.y - before.y) / 6) + " " +
         coord(p1.x - (after.x - p0.x) / 6) + "," + coord(p1.y - (after.y - p0.y) / 6) + " " + coord(p1.x) + "," +
         coord(p1.y);
  }
  return d + " Z";
}

const std::vector<std::string>& eraser_paths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kEraserPaths; ++i) {
      // Ten columns and five rows, 90 apart; the integer division picks the row. Loop 37 is in
      // column 7, row 3, with its centre at (730, 370). The index also serves as seed, so the
      // loops differ in their noise.
      out.push_back(wobbly_loop(100 + (i % 10) * 90, 100 + (i / 10) * 90, 40, kEraserSegments, static_cast<unsigned>(i)));
    }
    return out;
  }();
  return paths;
}

// A wavy stroke across every row of loops.
const std::vector<svgscene::Point>& eraser_stroke() {
  static const std::vector<svgscene::Point> points = [] {
    std::vector<svgscene::Point> out;
    for (int i = 0; i < kEraserPoints; ++i) {
      // Dividing by one less than the count makes the last point reach t = 1. The stroke then runs
      // from x = 60 to 960, while its middle line descends from y = 100 to 460, the centres of the
      // first and last rows.
      const double t = static_cast<double>(i) / (kEraserPoints - 1);
      out.push_back({60 + 900 * t, 100 + 360 * t + 30 * std::sin(t * 40)});
    }
    return out;
  }();
  return points;
}

std::string eraser_document() {
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="600">)";
  for (std::size_t i = 0; i < eraser_paths().size(); ++i) {
    text += "<path id=\"p" + std::to_string(i) + "\" d=\"" + eraser_paths()[i] + "\" fill=\"black\"/>";
  }
  return text + "</svg>";
}

void BM_EraseStroke_Korvi(benchmark::State& state) {
  const std::string text = eraser_document();
  std::size_t changed = 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Scene scene(svgscene::parse_svg(text));
    state.ResumeTiming();
    changed = svgscene::erase_stroke(scene, eraser_stroke(), kEraserWidth).changed.size();
  }
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
  state.counters["changed"] = static_cast<double>(changed);
}

// Inkscape subtracts a copy of the stroke's area from each path in turn.
void BM_EraseStroke_VsInkscape(benchmark::State& state) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  // erase_stroke is given the full width of 20 and erase_stroke_paths half of it, 10. The outline
  // is computed once, before any timing.
  const std::string area =
      svgscene::write_path_data(svgscene::erase_stroke_paths(eraser_stroke(), kEraserWidth / 2));
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="600">)";
  std::string select, actions;
  for (std::size_t i = 0; i < eraser_paths().size(); ++i) {
    const std::string n = std::to_string(i);
    text += "<path id=\"p" + n + "\" d=\"" + eraser_paths()[i] + "\" fill=\"black\"/>";
    // Drawn after its path and so above it, as Inkscape subtracts the upper object from the lower
    // one. The operation uses up the upper object, which is why each path needs a copy.
    text += "<path id=\"e" + n + "\" d=\"" + area + "\" fill=\"red\"/>";
    // Builds "select-by-id:p0,e0;path-difference;select-clear;select-by-id:p1,e1;" and so on.
    // Clearing the selection keeps one pair's result out of the next difference.
    actions += std::string(actions.empty() ? "" : ";") + "select-by-id:p" + n + ",e" + n + ";path-difference;select-clear";
  }
  text += "</svg>";
  const korvi::bench::PeerSvgFile file("korvi-bench-erase", text);
  if (!file.ok) {
    state.SkipWithError("the paths file could not be written");
    return;
  }
  const std::string korvi_text = eraser_document();
  const std::filesystem::path erased = file.dir / "erased.svg";
  korvi::bench::PeerRun run;
  for (auto _ : state) {
    // Made anew because the previous iteration has erased from its scene. The parsing enters
    // neither time: the manual time is Inkscape's, and the helper starts Korvi's clock just before
    // the callback.
    svgscene::Scene scene(svgscene::parse_svg(korvi_text));
    // The actions select for themselves, so the run that is subtracted only has to load and save
    // with nothing selected. The step count stays at 1, making the figure the cost of all fifty
    // differences, to be set against one erase over the whole document.
    if (!korvi::bench::run_against_inkscape(state, file, "select-clear", actions, erased,
                                            [&] { svgscene::erase_stroke(scene, eraser_stroke(), kEraserWidth); }, run)) {
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["inkscape_difference_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_erase_ms"] = run.korvi_seconds / n * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

}  // namespace

BENCHMARK(BM_OffsetPath1000_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetPath1000_VsShapely)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_EraseStroke_Korvi)->Unit(benchmark::kMillisecond);
// Two iterations already mean four starts of Inkscape, two of them working through all fifty
// differences.
BENCHMARK(BM_EraseStroke_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
