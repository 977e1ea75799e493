// Checks the path booleans, offsets and stroke outlines from outside:
// - against Shapely (GEOS) on the flattened operands: the symmetric
//   difference of our result and GEOS's must stay under 1e-3 of the area;
// - against Inkscape's path actions, both results rendered by rsvg-convert;
// - stroke outlines against rsvg-convert's own stroking of the path.
// Each check is skipped with its reason when the program is absent.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/geometry/path_booleans.h"
#include "vector-engine/effects/stroke_outline.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/png_diff.h"

namespace svgscene {
namespace {

// The existence check, the import probe and the script run use this one interpreter, so what the
// probe finds holds for the run that follows.
constexpr const char* kPython = "/usr/bin/python3";

// Operands drawn the way people draw: arcs, cubics, shorthands, a polygon.
const char* const kShapes[] = {
    "M10,50 A40,40 0 1 0 90,50 A40,40 0 1 0 10,50 Z",                               // circle
    "M40,20 C80,0 110,40 90,70 S40,110 30,80 C20,60 10,35 40,20 Z",                  // blob
    "M50,5 L61,38 L96,38 L68,59 L79,93 L50,72 L21,93 L32,59 L4,38 L39,38 Z",          // star
    "M5,5 H95 V95 H5 Z M25,25 V75 H75 V25 Z",                                         // frame (hole by winding)
    "M20,30 Q50,-10 80,30 T80,80 Q50,110 20,80 Z",                                    // quadratic lens
};
// Pairs (first, second) of kShapes, the second shifted by (dx, dy).
struct Pair {
  int a;
  int b;
  double dx;
  double dy;
};
// The index of a pair appears in the case names (pair3-op1) and is its row on the Inkscape sheet.
// There each pair, with its shift, must fit a 150 unit cell after moving by 10. The tightest is
// {4, 0, 35, -20}: the circle's top goes from 10 to -10, and the 10 brings it back to 0, exactly
// the cell's edge.
const Pair kPairs[] = {{0, 1, 20, 10}, {1, 2, -10, 15}, {0, 3, 30, 30}, {4, 0, 35, -20}, {2, 0, 0, 0}};

// Strokes for both the Shapely and the rsvg test. A new path must also fit the 160 x 130 page that
// the rsvg test draws on, since anything beyond it is cut off in both pictures and goes unchecked.
struct Stroke {
  const char* d;
  const char* cap;
  const char* join;
  // Full width, as in SVG. The Shapely script halves it, because buffer() takes the distance to
  // one side.
  double width;
  // Picks LinearRing or LineString in the script, and so whether GEOS puts caps on the ends.
  bool closed;
} const kStrokes[] = {
    {"M10,80 L40,20 L70,80 L100,20", "round", "round", 8, false},
    {"M10,80 L40,20 L70,80 L100,20", "square", "bevel", 6, false},
    {"M10,80 L40,20 L70,80 L100,20", "butt", "miter", 4, false},
    {"M10,50 C30,0 60,100 90,50 S120,20 140,60", "butt", "round", 10, false},
    {"M10,50 C30,0 60,100 90,50 S120,20 140,60", "round", "miter", 3, false},
    // Open, ending near its start: GEOS would join a line that ends exactly
    // on its start like a ring, SVG caps it.
    {"M20,20 C60,0 100,40 80,80 C60,120 0,90 10,40", "butt", "round", 12, false},
};

// The shift is applied to the coordinates themselves, so the text or rings written from the result
// need no transform attribute beside them.
PathData shape(int i, double dx = 0, double dy = 0) {
  PathData p = parse_path_data(kShapes[i]);
  p.transform(Mat3::translate(dx, dy));
  return p;
}

// Rings of a path as a JSON array of [x, y] arrays.
std::string rings_json(const PathData& path) {
  // An empty path gives "[]", which the script folds into an empty polygon, so an empty result can
  // still be compared.
  std::string out = "[";
  // Flattening adds an error of its own to the measured ratio. A circle of radius 40 has a
  // perimeter of about 251, so an outline 1e-3 off all the way round changes its area of 5027 by
  // about 0.25, or 5e-5 of it, well under the 1e-3 allowed.
  for (const Polyline& line : flatten(path, 1e-3)) {
    if (out.size() > 1) out += ",";
    out += "[";
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0) out += ",";
      out += "[" + format_number(line[i].x) + "," + format_number(line[i].y) + "]";
    }
    out += "]";
  }
  return out + "]";
}

// Reads the cases from argv[1] and writes one line for each to argv[2]: name, ratio, GEOS area.
// region() folds rings by symmetric difference, which is even-odd filling: the frame is 90 x 90
// less 50 x 50, or 5600. buffer(0) first turns each ring into a valid polygon. A boolean's
// difference is divided by at least the union's area, so a small or empty intersection does not
// blow up the ratio, and the 1e-12 keeps the division defined when everything is empty.
// resolution=256 puts 256 segments in a quarter circle, so round joins and caps are nearly exact.
constexpr const char* kShapelyScript = R"PY(
import json, sys
from functools import reduce
from shapely.geometry import Polygon, LineString, LinearRing
from shapely.ops import unary_union

def region(rings):
    return reduce(lambda g, r: g.symmetric_difference(Polygon(r).buffer(0)), rings, Polygon())

JOIN = {"round": 1, "miter": 2, "bevel": 3}
CAP = {"round": 1, "butt": 2, "square": 3}
cases = json.load(open(sys.argv[1]))
with open(sys.argv[2], "w") as out:
    for c in cases:
        ours = region(c["ours"])
        if c["kind"] == "boolean":
            a, b = region(c["a"]), region(c["b"])
            want = {"0": a.union(b), "1": a.difference(b), "2": a.intersection(b), "3": a.symmetric_difference(b)}[c["op"]]
        elif c["kind"] == "offset":
            want = region(c["source"]).buffer(c["distance"], resolution=256, join_style=JOIN[c["join"]],
                                               mitre_limit=c["limit"])
        else:
            lines = [LinearRing(r) if c["closed"] else LineString(r) for r in c["source"]]
            want = unary_union([l.buffer(c["width"] / 2, resolution=256, cap_style=CAP[c["cap"]],
                                         join_style=JOIN[c["join"]], mitre_limit=c["limit"]) for l in lines])
        scale = max(want.area, a.union(b).area if c["kind"] == "boolean" else want.area, 1e-12)
        out.write("%s %.12g %.12g\n" % (c["name"], ours.symmetric_difference(want).area / scale, want.area))
)PY";

// GoogleTest builds a new fixture for each test, so each has its own directory, and equal file
// names in two tests do not collide.
class OutlineOutsideCheck : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir_;
};

// Gathers booleans, offsets and strokes into one JSON file, so Python and GEOS start only once,
// then reads back a ratio for each case. The limits and widths sent must equal those given to our
// functions, or the two sides solve different problems.
TEST_F(OutlineOutsideCheck, booleans_offsets_and_outlines_match_shapely) {
  if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
  // An interpreter without the module must skip the test. Without this probe the missing import
  // would show up below as a failed run.
  if (!korvi::testing::run_program({kPython, "-c", "import shapely"})) {
    GTEST_SKIP() << "python3-shapely is not installed (scripts/install-deps)";
  }
  std::vector<std::string> cases;
  std::vector<std::string> names;
  // The body holds further key and value pairs without outer braces. Names must contain no spaces,
  // quotes or backslashes: they go into the JSON unescaped and are read back with >>, which stops
  // at a space.
  auto add = [&](const std::string& name, const std::string& body) {
    names.push_back(name);
    cases.push_back("{\"name\":\"" + name + "\"," + body + "}");
  };
  for (std::size_t k = 0; k < std::size(kPairs); ++k) {
    const Pair& pair = kPairs[k];
    const PathData a = shape(pair.a);
    const PathData b = shape(pair.b, pair.dx, pair.dy);
    // The codes 0 to 3 are union, first minus second, intersection and exclusion, the same keys as
    // in the script's table. The difference depends on the order, so a and b must keep their
    // places on both sides.
    for (int op = 0; op < 4; ++op) {
      std::string error;
      // With both flags false the operands fill by the nonzero rule, while the script fills by
      // even-odd. The frame comes out the same because its inner square is wound against the outer
      // one; a shape on which the rules differ would fail here without any fault in the boolean.
      const PathData ours = path_boolean(a, b, op, false, false, &error);
      ASSERT_TRUE(error.empty()) << error;
      add("pair" + std::to_string(k) + "-op" + std::to_string(op),
          "\"kind\":\"boolean\",\"op\":\"" + std::to_string(op) + "\",\"a\":" + rings_json(a) +
              ",\"b\":" + rings_json(b) + ",\"ours\":" + rings_json(ours));
    }
  }
  struct Offset {
    int shape;
    const char* join;
    // Positive grows the region and negative shrinks it, as in buffer(). The circle at -12 goes
    // from radius 40 to 28, an area of about 2463. The frame at 4 grows into its hole too, which
    // narrows from 50 to 42.
    double distance;
  } offsets[] = {{2, "round", 6}, {2, "miter", 3}, {2, "bevel", 5}, {1, "round", 8},
                 {1, "round", -6}, {0, "bevel", -12}, {4, "miter", 4}, {3, "round", 4}};
  for (const Offset& o : offsets) {
    const PathData source = shape(o.shape);
    // The 10 is the miter limit and is repeated as "limit" in the JSON below; change them
    // together.
    const PathData ours = offset_by_stroke(source, o.join, false, o.distance, 10);
    add("offset-" + std::to_string(o.shape) + "-" + o.join + "-" + format_number(o.distance),
        "\"kind\":\"offset\",\"source\":" + rings_json(source) + ",\"distance\":" + format_number(o.distance) +
            ",\"join\":\"" + o.join + "\",\"limit\":10,\"ours\":" + rings_json(ours));
  }
  for (std::size_t k = 0; k < std::size(kStrokes); ++k) {
    const Stroke& s = kStrokes[k];
    const PathData source = parse_path_data(s.d);
    // With a limit of 10 the zigzag's miter joins stay pointed: at (40,20) half the angle between
    // the segments is atan(30/60), about 26.6 degrees, which gives a miter ratio of 1/sin, about
    // 2.24.
    const PathData ours = stroke_outline(source, s.cap, s.join, s.width, 10);
    // The source goes out as centre lines, not as filled rings. The script widens each subpath by
    // itself and then unites them, so overlapping strokes count once.
    std::string lines = "[";
    for (const Polyline& line : flatten(source, 1e-3)) {
      if (lines.size() > 1) lines += ",";
      lines += "[";
      for (std::size_t i = 0; i < line.size(); ++i) {
        lines += (i > 0 ? ",[" : "[") + format_number(line[i].x) + "," + format_number(line[i].y) + "]";
      }
      lines += "]";
    }
    lines += "]";
    // The std::string begins the chain because a literal plus the const char* chosen by the
    // conditional would not compile.
    add("stroke" + std::to_string(k) + "-" + s.cap + "-" + s.join,
        std::string("\"kind\":\"stroke\",\"closed\":") + (s.closed ? "true" : "false") + ",\"source\":" + lines +
            ",\"width\":" + format_number(s.width) + ",\"cap\":\"" + s.cap + "\",\"join\":\"" + s.join +
            "\",\"limit\":10,\"ours\":" + rings_json(ours));
  }

  std::string json = "[";
  for (std::size_t i = 0; i < cases.size(); ++i) json += (i ? "," : "") + cases[i];
  json += "]";
  const auto script = dir_ / "check.py";
  const auto input = dir_ / "cases.json";
  const auto output = dir_ / "ratios.txt";
  ASSERT_TRUE(platform::write_file_atomically(script, kShapelyScript));
  ASSERT_TRUE(platform::write_file_atomically(input, json));
  ASSERT_TRUE(korvi::testing::run_program({kPython, script.string(), input.string(), output.string()}));
  std::string text;
  ASSERT_TRUE(platform::read_file(output, &text));
  std::istringstream lines(text);
  std::string name;
  double ratio = 0;
  double area = 0;
  std::size_t seen = 0;
  // Reading ends at the end of the text or at the first line that does not parse, so a truncated
  // or malformed file leaves the loop quietly and is caught by the count below.
  while (lines >> name >> ratio >> area) {
    ++seen;
    EXPECT_LT(ratio, 1e-3) << name << " (GEOS area " << area << ")";
  }
  // Without this an empty output would pass. The tables give 5 x 4 booleans, 8 offsets and 6
  // strokes, 34 cases in all.
  EXPECT_EQ(seen, cases.size());
}

// Renders an SVG text to PNG with rsvg-convert at `zoom`; empty on failure.
std::filesystem::path render(const korvi::testing::TempDir& dir, const std::string& name, const std::string& svg,
                             int zoom) {
  // The name forms both file names, so two renders in one test need different names, or the second
  // overwrites the picture still to be compared.
  const auto svg_path = dir / (name + ".svg");
  const auto png_path = dir / (name + ".png");
  if (!platform::write_file_atomically(svg_path, svg) ||
      !korvi::testing::run_program(
          {"rsvg-convert", "-z", std::to_string(zoom), "-o", png_path.string(), svg_path.string()})) {
    return {};
  }
  return png_path;
}

// The viewBox equals the size, so one user unit is one pixel before zooming: the 160 x 130 page at
// zoom 4 becomes 640 x 520.
std::string svg_document(double width, double height, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + format_number(width) + "\" height=\"" +
         format_number(height) + "\" viewBox=\"0 0 " + format_number(width) + " " + format_number(height) + "\">" +
         body + "</svg>";
}

// Rendered at 4x and compared in 4 x 4 averages, anti-aliasing noise stays
// under 8 levels; an edge moved by a tenth of a unit shows about 25.
constexpr int kRenderNoise = 10;

// Draws each path twice, once stroked by rsvg and once as our outline filled, and compares the
// pictures. The outline states no fill-rule, so SVG's default nonzero rule applies.
TEST_F(OutlineOutsideCheck, stroke_outlines_fill_what_rsvg_strokes) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  for (std::size_t k = 0; k < std::size(kStrokes); ++k) {
    const Stroke& s = kStrokes[k];
    const PathData outline = stroke_outline(parse_path_data(s.d), s.cap, s.join, s.width, 10);
    // SVG fills with black by default, even an open path, so fill="none" is needed to see the
    // stroke alone. The miter limit must be written out because SVG's default is 4, not the 10
    // given to stroke_outline.
    const std::string stroked = svg_document(160, 130, std::string("<path d=\"") + s.d +
                                                           "\" fill=\"none\" stroke=\"#000\" stroke-width=\"" +
                                                           format_number(s.width) + "\" stroke-linecap=\"" + s.cap +
                                                           "\" stroke-linejoin=\"" + s.join +
                                                           "\" stroke-miterlimit=\"10\"/>");
    const std::string filled = svg_document(160, 130, "<path d=\"" + write_path_data(outline) + "\" fill=\"#000\"/>");
    const auto a = render(dir_, "stroked" + std::to_string(k), stroked, 4);
    const auto b = render(dir_, "outline" + std::to_string(k), filled, 4);
    ASSERT_FALSE(a.empty() || b.empty()) << "rendering failed";
    // The block size equals the zoom, so one block covers one square user unit.
    const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(a, b, 4);
    // This must come before the upper bound, which a negative value would pass.
    ASSERT_GE(diff.max_channel, 0);
    EXPECT_LE(diff.max_channel, kRenderNoise) << s.d << " " << s.cap << " " << s.join;
  }
}

// Lays out all pairs and operations on one sheet, a row for each pair and a column for each
// operation, so Inkscape runs once. Our results use the same shifted operands and so land in the
// same cells.
TEST_F(OutlineOutsideCheck, booleans_render_like_inkscapes_path_actions) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!korvi::testing::program_on_path("inkscape")) {
    GTEST_SKIP() << "inkscape is not installed (scripts/install-deps --bench)";
  }
  // Indexed by the op code, so the order must follow path_boolean's codes 0 to 3.
  const char* const actions[] = {"path-union", "path-difference", "path-intersection", "path-exclusion"};
  constexpr double kCell = 150;
  std::string operands;
  std::string ours;
  std::string script;
  for (std::size_t row = 0; row < std::size(kPairs); ++row) {
    for (int op = 0; op < 4; ++op) {
      const Pair& pair = kPairs[row];
      const double x = op * kCell + 10;
      const double y = static_cast<double>(row) * kCell + 10;
      const PathData a = shape(pair.a, x, y);
      const PathData b = shape(pair.b, x + pair.dx, y + pair.dy);
      // Pair 2 with operation 1 gives a2_1 and b2_1, so each selection picks exactly one cell's
      // operands.
      const std::string id = std::to_string(row) + "_" + std::to_string(op);
      // a must be written before b: Inkscape's difference takes the upper object away from the
      // lower one, and later elements lie on top. Swapped, it would compute b minus a.
      operands += "<path id=\"a" + id + "\" d=\"" + write_path_data(a) + "\" fill=\"#000\"/>";
      operands += "<path id=\"b" + id + "\" d=\"" + write_path_data(b) + "\" fill=\"#000\"/>";
      ours += "<path d=\"" + write_path_data(path_boolean(a, b, op, false, false)) + "\" fill=\"#000\"/>";
      // Clearing drops the finished result from the selection before the next pair is picked.
      script += "select-by-id:a" + id + ",b" + id + ";" + actions[op] + ";select-clear;";
    }
  }
  const double width = 4 * kCell;
  const double height = static_cast<double>(std::size(kPairs)) * kCell;
  const auto source = dir_ / "operands.svg";
  const auto result = dir_ / "inkscape.svg";
  ASSERT_TRUE(platform::write_file_atomically(source, svg_document(width, height, operands)));
  // The script already ends with a semicolon, so the export actions follow directly. The file name
  // and format have to be set before export-do writes the file.
  ASSERT_TRUE(korvi::testing::run_program(
      {"inkscape", "--actions=" + script + "export-filename:" + result.string() + ";export-plain-svg;export-do",
       source.string()}))
      << "inkscape failed";
  std::string inkscape_svg;
  ASSERT_TRUE(platform::read_file(result, &inkscape_svg));
  // rsvg draws Inkscape's result as well as ours, so differences in rasterizing between the two
  // programs stay out of the comparison.
  const auto a = render(dir_, "inkscape-render", inkscape_svg, 4);
  const auto b = render(dir_, "korvi-render", svg_document(width, height, ours), 4);
  ASSERT_FALSE(a.empty() || b.empty()) << "rendering failed";
  // Inkscape's crossings lie on its own coarse grid, up to about 0.15 unit
  // off both curves (ours lie on them within 1e-6): near each crossing its
  // edge leaves ours by that much. So edges may differ by up to 0.25 unit
  // (64 levels) over a few per mille of the page; an operation that differs
  // in what it fills changes whole areas.
  const svgscene::testing::PixelDiff diff = svgscene::testing::compare_png(a, b, 4, kRenderNoise);
  ASSERT_GE(diff.max_channel, 0);
  EXPECT_LE(diff.max_channel, 64);
  // At most half a percent may exceed the noise. The 600 x 750 page has 450000 one-unit blocks; if
  // all are counted, fewer than 2250 may differ.
  EXPECT_LT(diff.over_noise, diff.compared / 200) << diff.over_noise << " of " << diff.compared << " blocks differ";
}

}  // namespace
}  // namespace svgscene
