// Object commands on 10,000 shapes, the whole document selected:
// - Convert to Path of rectangles (sharp and rounded), circles, ellipses and
//   polygons, against Inkscape's object-to-path;
// - Outline Stroke of stroked polylines, polygons, lines and rectangles,
//   against Inkscape's object-stroke-to-path;
// both in the same run, Inkscape's start-up, load, selection and save (the
// same run without the action) subtracted. Each reports its peak resident
// memory (the Inkscape ones the peak of the Inkscape process).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/vector-geometry/inkscape_peer.h"
#include "testing/peak_memory.h"
#include "testing/programs.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/objects/convert_to_path.h"
#include "vector-engine/objects/outline_stroke.h"
#include "vector-engine/scene/scene.h"

namespace {

// Generates an SVG of 10,000 small shapes, parses it into a Scene and runs one command over the
// ids of them all, undoing it after each pass so that the next meets the same document. The ids
// are gathered once before the loop, so the undo must bring the shapes back under those ids. Both
// drivers take the command as a function; `stroked` picks the document and has to suit the
// command: true for outline, false for convert.
constexpr int kShapes = 10000;

// A grid of 100 by 100 cells, 20 units apart, where i % 4 picks the kind, 2,500 of each. Shape
// 1234 gets x = 34 * 20 = 680, y = 12 * 20 = 240, far corner 695,252 and kind 2: a line or an
// ellipse.
std::string shapes_document(bool stroked) {
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000" viewBox="0 0 2000 2000">)";
  out += "<g id=\"layer1\">";
  for (int i = 0; i < kShapes; ++i) {
    const std::string id = "o" + std::to_string(i);
    const double x = i % 100 * 20;
    const double y = i / 100 * 20;
    const std::string X = svgscene::format_number(x), Y = svgscene::format_number(y);
    const std::string X2 = svgscene::format_number(x + 15), Y2 = svgscene::format_number(y + 12);
    if (stroked) {
      const std::string stroke = " fill=\"none\" stroke=\"#203040\" stroke-width=\"2\"";
      switch (i % 4) {
        // The polyline and the line are open and get round or square caps; the polygon and the
        // rectangle are closed and have joins only.
        case 0: out += "<polyline id=\"" + id + "\" points=\"" + X + "," + Y + " " + X2 + "," + Y + " " + X + "," + Y2 + "\"" + stroke + " stroke-linecap=\"round\"/>"; break;
        case 1: out += "<polygon id=\"" + id + "\" points=\"" + X + "," + Y + " " + X2 + "," + Y + " " + X2 + "," + Y2 + "\"" + stroke + "/>"; break;
        case 2: out += "<line id=\"" + id + "\" x1=\"" + X + "\" y1=\"" + Y + "\" x2=\"" + X2 + "\" y2=\"" + Y2 + "\"" + stroke + " stroke-linecap=\"square\"/>"; break;
        default: out += "<rect id=\"" + id + "\" x=\"" + X + "\" y=\"" + Y + "\" width=\"15\" height=\"12\"" + stroke + "/>"; break;
      }
    } else {
      switch (i % 4) {
        // Here i is a multiple of 4, so i % 8 is 0 or 4: shapes 0, 8 and 16 get rx 3, shapes 4, 12
        // and 20 stay sharp.
        case 0: out += "<rect id=\"" + id + "\" x=\"" + X + "\" y=\"" + Y + "\" width=\"15\" height=\"12\" rx=\"" + (i % 8 ? "0" : "3") + "\" fill=\"#c04020\"/>"; break;
        case 1: out += "<circle id=\"" + id + "\" cx=\"" + X + "\" cy=\"" + Y + "\" r=\"7\" fill=\"#2040c0\"/>"; break;
        case 2: out += "<ellipse id=\"" + id + "\" cx=\"" + X + "\" cy=\"" + Y + "\" rx=\"8\" ry=\"5\" fill=\"#20a040\"/>"; break;
        default: out += "<polygon id=\"" + id + "\" points=\"" + X + "," + Y + " " + X2 + "," + Y + " " + X2 + "," + Y2 + "\" fill=\"#a020a0\"/>"; break;
      }
    }
  }
  return out + "</g></svg>";
}

std::vector<std::uint64_t> all_shapes(const svgscene::Scene& scene) {
  std::vector<std::uint64_t> ids;
  // Looks two levels down, which fits the single layer group of shapes_document; a shape placed
  // directly under the root would be left out.
  for (const svgscene::Node& layer : scene.svg_root()->children) {
    for (const svgscene::Node& child : layer.children) {
      if (child.type == svgscene::NodeType::element) ids.push_back(child.id);
    }
  }
  return ids;
}

using Command = std::function<std::size_t(svgscene::Scene&, const std::vector<std::uint64_t>&)>;

std::size_t convert(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  // The allocator is made anew from the scene as it stands on each call, so its cost is part of
  // each pass.
  return svgscene::convert_to_path(scene, ids, svgscene::id_source(svgscene::make_id_allocator(scene))).ids.size();
}

std::size_t outline(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  return svgscene::outline_stroke(scene, ids, svgscene::id_source(svgscene::make_id_allocator(scene))).ids.size();
}

// The command (its id allocator included), then its undo outside the timing.
void run_korvi(benchmark::State& state, bool stroked, const Command& command) {
  svgscene::Scene scene(svgscene::parse_svg(shapes_document(stroked)));
  const std::vector<std::uint64_t> ids = all_shapes(scene);
  // Reset after the parse, so that a spike from building and parsing the text stays out of the
  // reported peak.
  korvi::testing::reset_peak_rss();
  std::size_t made = 0;
  for (auto _ : state) {
    made = command(scene, ids);
    state.PauseTiming();
    // Without the undo the next pass would be handed shapes that the command had already replaced.
    scene.undo();
    state.ResumeTiming();
  }
  state.counters["shapes"] = static_cast<double>(ids.size());
  state.counters["replaced"] = static_cast<double>(made);
  state.counters["peak_rss_MiB"] = korvi::testing::peak_rss_kb() / 1024.0;
}

// Manual time: Inkscape's action alone. Counters: both times, their ratio
// (Korvi over Inkscape) and Inkscape's peak memory.
void run_against_inkscape(benchmark::State& state, bool stroked, const Command& command, const std::string& action) {
  if (!korvi::testing::program_on_path("inkscape")) {
    state.SkipWithError("inkscape is not installed (scripts/install-deps --bench)");
    return;
  }
  // One text feeds both the scene and the file, so both programs work on the same shapes.
  const std::string text = shapes_document(stroked);
  svgscene::Scene scene(svgscene::parse_svg(text));
  const std::vector<std::uint64_t> ids = all_shapes(scene);
  const korvi::bench::PeerSvgFile file("korvi-bench-objects", text);
  if (!file.ok) {
    state.SkipWithError("the document could not be written");
    return;
  }
  korvi::bench::PeerRun run;
  for (auto _ : state) {
    // Nothing here calls SetIterationTime, so the manual time has to come from this helper, which
    // is given `state` for it.
    if (!korvi::bench::run_against_inkscape(state, file, "select-all", action, file.dir / "result.svg",
                                            [&] { command(scene, ids); }, run)) {
      return;
    }
    state.PauseTiming();
    scene.undo();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  // `run` lives outside the loop and holds totals: 3 seconds over 2 iterations give 1500 ms. The
  // ratio below needs no division by n, which would cancel out.
  state.counters["inkscape_ms"] = run.inkscape_seconds / n * 1000;
  state.counters["korvi_ms"] = run.korvi_seconds / n * 1000;
  state.counters["korvi_over_inkscape"] = run.korvi_seconds / run.inkscape_seconds;
  state.counters["inkscape_peak_rss_MiB"] = run.inkscape_peak_kb / 1024.0;
}

void BM_ConvertToPath_Korvi(benchmark::State& state) { run_korvi(state, false, convert); }
void BM_ConvertToPath_VsInkscape(benchmark::State& state) { run_against_inkscape(state, false, convert, "object-to-path"); }
void BM_OutlineStroke_Korvi(benchmark::State& state) { run_korvi(state, true, outline); }
void BM_OutlineStroke_VsInkscape(benchmark::State& state) {
  run_against_inkscape(state, true, outline, "object-stroke-to-path");
}

}  // namespace

BENCHMARK(BM_ConvertToPath_Korvi)->Unit(benchmark::kMillisecond);
// The fixed count keeps the library from repeating until its minimum time is reached, as each
// iteration has to run Inkscape.
BENCHMARK(BM_ConvertToPath_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_OutlineStroke_Korvi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineStroke_VsInkscape)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
