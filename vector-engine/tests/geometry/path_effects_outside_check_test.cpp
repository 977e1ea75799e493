// Checks Offset Path, the eraser and the compound and mask commands from
// outside:
// - offsets and eraser cuts against Shapely (GEOS) buffers and differences
//   of the flattened shapes: the symmetric difference must stay under 1e-3
//   of the area;
// - Make then Release of compound paths and masks must not change how
//   rsvg-convert draws a document;
// - compound paths and masks drawn as Inkscape's path-combine and
//   object-set-clip make them.
// Each check is skipped with its reason when the program is absent.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/commands/offset_path.h"
#include "vector-engine/effects/eraser_geometry.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/objects/clipping_masks.h"
#include "vector-engine/objects/compound_paths.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/png_diff.h"

namespace svgscene {
namespace {

// The full path lets the test tell a missing interpreter from one that lacks shapely, and give a
// different skip reason for the two.
constexpr const char* kPython = "/usr/bin/python3";

// As Inkscape 1.2 saves shapes: paint in "style", relative path data, a
// layer with a transform.
constexpr const char* kInkscapeShapes = R"~(<svg width="200" height="150" viewBox="0 0 200 150" version="1.1" id="svg1"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" xmlns="http://www.w3.org/2000/svg">
  <g inkscape:label="Layer 1" inkscape:groupmode="layer" id="layer1" transform="translate(10,5)">
    <rect style="fill:#ff0000;stroke:#000000;stroke-width:2" id="rect1" width="40" height="30" x="5" y="5" />
    <circle style="fill:#0000ff" id="circle1" cx="80" cy="40" r="15" />
    <path style="fill:#00aa00" id="star1" d="m 140,10 6,18 19,0 -15,11 6,18 -16,-11 -16,11 6,-18 -15,-11 19,0 z" />
    <polygon style="fill:#888888" id="tri1" points="10,80 60,80 35,120" transform="rotate(10,35,100)" />
  </g>
</svg>
)~";

// Reads the cases from the first argument and writes one line per case to the second: name, area
// of the symmetric difference divided by the wanted area, wanted area. region folds the rings with
// symmetric difference, which is an even-odd fill, so a ring inside another becomes a hole;
// buffer(0) turns a self-crossing ring into a valid polygon, and rings under three points enclose
// nothing and are dropped. The 1e-12 floor keeps an empty wanted shape from dividing by zero.
constexpr const char* kShapelyScript = R"PY(
import json, sys
from functools import reduce
from shapely.geometry import Polygon, LineString

def region(rings):
    return reduce(lambda g, r: g.symmetric_difference(Polygon(r).buffer(0)), [r for r in rings if len(r) >= 3], Polygon())

JOIN = {"round": 1, "miter": 2, "bevel": 3}
cases = json.load(open(sys.argv[1]))
with open(sys.argv[2], "w") as out:
    for c in cases:
        ours = region(c["ours"])
        if c["kind"] == "offset":
            want = region(c["source"]).buffer(c["distance"], resolution=256, join_style=JOIN[c["join"]], mitre_limit=4)
        else:
            swept = LineString(c["stroke"]).buffer(c["radius"], resolution=256)
            want = region(c["source"]).difference(swept)
        out.write("%s %.12g %.12g\n" % (c["name"], ours.symmetric_difference(want).area / max(want.area, 1e-12), want.area))
)PY";

// Gives one list of points per flattened subpath, the form region() reads. An empty path becomes
// "[]", an empty region, so an effect that lost its whole result scores a ratio of 1 against a
// shape with area and fails.
std::string rings_json(const PathData& path) {
  std::string out = "[";
  for (const Polyline& line : flatten(path, 1e-3)) {
    // The text starts out as the opening bracket alone, so a length above 1 means that a ring is
    // already written and needs a comma before the next.
    if (out.size() > 1) out += ",";
    out += "[";
    for (std::size_t i = 0; i < line.size(); ++i) {
      out += (i > 0 ? ",[" : "[") + format_number(line[i].x) + "," + format_number(line[i].y) + "]";
    }
    out += "]";
  }
  return out + "]";
}

// One flat list instead of a list of rings, because LineString takes the points of a single line.
std::string points_json(const std::vector<Point>& points) {
  std::string out = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    out += (i > 0 ? ",[" : "[") + format_number(points[i].x) + "," + format_number(points[i].y) + "]";
  }
  return out + "]";
}

// The id must be in the document, since the reference is formed straight after the expectation. It
// refers into the scene's own tree, so the scene has to outlive it.
const Node& element(const Scene& scene, const char* id) {
  const Node* node = find_element_by_id(scene.root, id);
  EXPECT_NE(node, nullptr) << id;
  return *node;
}

// The shape's outline in its parent's coordinates.
PathData placed_outline(const Node& node) {
  PathData p = shape_path(node);
  // The offset result is read from its "d" alone, in the coordinates of the layer, so the source
  // has to be brought there too. Without this step tri1 would be compared 10 degrees out of turn.
  // The layer's own translate is left out on both sides.
  p.transform(node.transform());
  return p;
}

// Writes documents into a temporary directory, runs the outside programs on them and hands back
// what they made. The file names come from the name argument, so two calls within one test need
// different names or the later one overwrites the earlier.
class PathEffectsOutsideCheck : public ::testing::Test {
 protected:
  // Largest channel difference of two documents as rsvg-convert draws them.
  int render_difference(const std::string& name, const std::string& a, const std::string& b) {
    const auto pa = render(name + "_a", a);
    const auto pb = render(name + "_b", b);
    // render() has recorded the failure by now, so the test fails even where -1 would pass an
    // upper bound such as EXPECT_LE(..., 2).
    if (pa.empty() || pb.empty()) return -1;
    return svgscene::testing::compare_png(pa, pb).max_channel;
  }
  std::filesystem::path render(const std::string& name, const std::string& svg) {
    const auto svg_path = dir_ / (name + ".svg");
    const auto png_path = dir_ / (name + ".png");
    // The zoom of 2 draws a 120 by 80 document at 240 by 160 pixels, so that small shifts of an
    // edge reach more pixels. The PNG path is returned only after the program succeeded; an empty
    // path tells the caller that there is nothing to compare.
    std::string error;
    if (!platform::write_file_atomically(svg_path, svg) ||
        !korvi::testing::run_program({"rsvg-convert", "-z", "2", "-o", png_path.string(), svg_path.string()}, {},
                                     &error)) {
      ADD_FAILURE() << "rsvg-convert: " << error;
      return {};
    }
    return png_path;
  }
  // The document after Inkscape ran the actions on it, as plain SVG.
  std::string inkscape(const std::string& name, const std::string& svg, const std::string& actions) {
    const auto source = dir_ / (name + "_source.svg");
    const auto result = dir_ / (name + "_inkscape.svg");
    std::string error;
    // Stays empty unless writing, running and reading succeed in that order, which is why callers
    // assert that the result is not empty before they draw it.
    std::string text;
    // The export actions are appended after the caller's, since export-do saves the document as it
    // stands at that moment and with the file name and format set before it. The result has its
    // own name, so the source is not overwritten.
    if (!platform::write_file_atomically(source, svg) ||
        !korvi::testing::run_program({"inkscape", "--actions=" + actions + ";export-filename:" + result.string() +
                                                      ";export-plain-svg;export-do",
                                      source.string()},
                                     {}, &error) ||
        !platform::read_file(result, &text)) {
      ADD_FAILURE() << "inkscape: " << error;
    }
    return text;
  }

  // Google Test builds a new fixture for each test, so tests do not see each other's files.
  korvi::testing::TempDir dir_;
};

// Both halves only collect cases; one run of the script at the end judges them together, so Python
// and shapely are loaded once for the whole batch.
TEST_F(PathEffectsOutsideCheck, offsets_and_eraser_cuts_match_shapely) {
  if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is not installed";
  if (!korvi::testing::run_program({kPython, "-c", "import shapely"})) {
    GTEST_SKIP() << "python3-shapely is not installed (scripts/install-deps)";
  }
  std::vector<std::string> cases;
  // Names go into the JSON unescaped and come back through >>, which splits at white space, so a
  // name must hold neither quotes nor spaces.
  auto add = [&](const std::string& name, const std::string& body) {
    cases.push_back("{\"name\":\"" + name + "\"," + body + "}");
  };
  // A positive distance grows the shape and a negative one shrinks it, as in Shapely's buffer. For
  // example rect1, 40 by 30, grows by 5 with miter joins to 50 by 40, and circle1 shrinks by 4
  // from radius 15 to 11.
  struct Offset {
    const char* id;
    const char* join;
    double distance;
    const char* colour;
  } offsets[] = {{"rect1", "miter", 5, "#ff0000"}, {"circle1", "round", -4, "#0000ff"}, {"star1", "round", 3, "#00aa00"},
                 {"star1", "miter", -1.5, "#00aa00"}, {"tri1", "bevel", 4, "#888888"}, {"rect1", "round", 8, "#ff0000"}};
  for (const Offset& o : offsets) {
    // A fresh scene for each row: the command adds its result to the scene, and rect1 and star1
    // occur twice, so a shared scene would carry over earlier results under the same id "off".
    Scene scene(parse_svg(kInkscapeShapes));
    const Node& source = element(scene, o.id);
    // Taken before the command runs, because the command edits the tree that source refers into.
    const PathData placed = placed_outline(source);
    // One source yields one new path here, so an id maker that repeats itself is enough.
    const OffsetPathResult r = offset_path(scene, {source.id}, o.join, [] { return std::string("off"); }, o.distance);
    ASSERT_TRUE(r.ok) << o.id;
    const Node* made = scene.find(r.ids.at(0));
    // An Inkscape-saved shape offsets in its own colour.
    EXPECT_EQ(made->attr("fill"), o.colour) << o.id;
    add(std::string("offset-") + o.id + "-" + o.join + "-" + format_number(o.distance),
        "\"kind\":\"offset\",\"source\":" + rings_json(placed) + ",\"distance\":" + format_number(o.distance) +
            ",\"join\":\"" + o.join + "\",\"ours\":" + rings_json(parse_path_data(made->attr("d"))));
  }

  struct Cut {
    const char* name;
    PathData source;
    std::vector<Point> stroke;
    double radius;
  };
  std::vector<Cut> cuts;
  std::vector<Point> straight, curved, zigzag;
  // Runs from (-10, 30) to (110, 60), so it starts outside the 100 by 60 rectangle, enters through
  // the left edge at y = 32.5 and leaves through the right edge at y = 57.5.
  for (int i = 0; i <= 60; ++i) straight.push_back({-10 + i * 2.0, 30 + i * 0.5});
  // A half circle of radius 40 around the centre of the circle it cuts. With an eraser radius of 8
  // the band reaches from 32 to 48 and so breaks through the outline at 45.
  for (int i = 0; i <= 90; ++i) {
    const double a = i * std::acos(-1.0) / 90;
    curved.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
  }
  // Legs of ten steps between y = 20 and y = 80. The legs join up: i = 9 gives 74, i = 10 starts
  // the falling leg at 80, i = 19 gives 26 and i = 20 is back at 20.
  for (int i = 0; i <= 40; ++i) zigzag.push_back({i * 3.0, (i / 10) % 2 == 0 ? 20.0 + (i % 10) * 6 : 80.0 - (i % 10) * 6});
  cuts.push_back({"rect-straight", rounded_rect_path(0, 0, 100, 60, 0, 0), straight, 6});
  cuts.push_back({"circle-curved", ellipse_path(50, 50, 45, 45), curved, 8});
  cuts.push_back({"star-zigzag", parse_path_data("M60 0 L75 40 L120 40 L85 65 L100 110 L60 80 L20 110 L35 65 L0 40 L45 40 Z"), zigzag, 4});
  for (const Cut& c : cuts) {
    const PathData area = erase_stroke_paths(c.stroke, c.radius);
    // The strokes are laid across their shapes, so an outcome other than changed means that the
    // cut was missed, and comparing its rest would say nothing.
    const EraseOutcome cut = erase_stroke_apply(c.source, area, false, c.radius);
    ASSERT_EQ(cut.kind, EraseOutcome::changed) << c.name;
    // GEOS sweeps the same smoothed spine: the smoothing itself may leave
    // the pointer positions by its fitting tolerance.
    const std::vector<Polyline> spine = flatten(smooth_stroke_path(c.stroke, c.radius), 1e-3);
    // Only spine[0] is sent to the script, so a spine in several pieces would leave part of the
    // sweep out of the wanted shape.
    ASSERT_EQ(spine.size(), 1u);
    add(std::string("erase-") + c.name,
        "\"kind\":\"erase\",\"source\":" + rings_json(c.source) + ",\"stroke\":" + points_json(spine[0]) +
            ",\"radius\":" + format_number(c.radius) + ",\"ours\":" + rings_json(cut.rest));
  }

  std::string json = "[";
  for (std::size_t i = 0; i < cases.size(); ++i) json += (i ? "," : "") + cases[i];
  json += "]";
  const auto script = dir_ / "check.py";
  const auto input = dir_ / "cases.json";
  const auto output = dir_ / "ratios.txt";
  ASSERT_TRUE(platform::write_file_atomically(script, kShapelyScript));
  ASSERT_TRUE(platform::write_file_atomically(input, json));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({kPython, script.string(), input.string(), output.string()}, {}, &error))
      << error;
  std::string text;
  ASSERT_TRUE(platform::read_file(output, &text));
  std::istringstream lines(text);
  std::string name;
  double ratio = 0, area = 0;
  std::size_t seen = 0;
  // A line that does not parse ends the loop early, just as a short file does. The count after the
  // loop turns both into a failure, so cases cannot drop out unnoticed.
  while (lines >> name >> ratio >> area) {
    ++seen;
    EXPECT_LT(ratio, 1e-3) << name << " (GEOS area " << area << ")";
  }
  EXPECT_EQ(seen, cases.size());
}

// Shapes apart from each other in one paint, so that joining them into one
// path, or clipping them, shows nothing but the structure.
constexpr const char* kApart = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80" viewBox="0 0 120 80">
  <g id="layer" transform="translate(4,2)">
    <rect id="a" x="2" y="2" width="30" height="20" fill="#2060c0"/>
    <polygon id="b" points="40,4 70,4 55,30" fill="#2060c0"/>
  </g>
  <g id="other" transform="scale(1.5)">
    <rect id="c" x="4" y="24" width="16" height="16" fill="#2060c0"/>
  </g>
  <rect id="clip" x="0" y="0" width="60" height="26" fill="#ff0000"/>
  <rect id="far" x="80" y="40" width="30" height="30" fill="#ff0000"/>
</svg>
)~";

// The shapes come from two groups, one with a translation and one with a scale of 1.5, so the draw
// stays the same only if making and releasing carry the coordinates across both transforms.
TEST_F(PathEffectsOutsideCheck, make_then_release_draws_as_before) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  Scene scene(parse_svg(kApart));
  // Written by the scene instead of taken from kApart, so both drawings pass through the same
  // writer and differ only by the commands.
  const std::string before = scene.to_xml();
  const CompoundResult made = compound_make(scene, {element(scene, "a").id, element(scene, "b").id, element(scene, "c").id}, "cp");
  ASSERT_TRUE(made.ok) << made.error;
  // Three shapes went in, so three ids are supplied for the parts that come out.
  const ReleaseResult released = compound_release(scene, made.node_id, {"p1", "p2", "p3"});
  ASSERT_TRUE(released.ok) << released.error;
  EXPECT_EQ(render_difference("compound", before, scene.to_xml()), 0) << scene.to_xml();

  // The clip shape sits apart from what it clips, so it comes back unseen.
  Scene masked(parse_svg(kApart));
  const std::string unmasked = masked.to_xml();
  // The shape "far" is red and covers x 80 to 110 and y 40 to 70, where nothing else is drawn, so
  // losing it or its paint on release would show up in the comparison.
  const MaskResult mask = clip_make(masked, {element(masked, "a").id, element(masked, "c").id, element(masked, "far").id}, "g1", "c1");
  ASSERT_TRUE(mask.ok) << mask.error;
  const ReleaseResult back = clip_release(masked, mask.group_node_id);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(render_difference("mask", unmasked, masked.to_xml()), 0) << masked.to_xml();
}

TEST_F(PathEffectsOutsideCheck, compound_and_mask_draw_as_inkscapes_combine_and_clip) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed (scripts/install-deps --bench)";
  Scene combined(parse_svg(kApart));
  ASSERT_TRUE(compound_make(combined, {element(combined, "a").id, element(combined, "b").id, element(combined, "c").id}, "cp").ok);
  // Inkscape starts from the same text as the scene above, so the two results differ only in how
  // the shapes were joined.
  const std::string theirs_combined = inkscape("combine", kApart, "select-by-id:a,b,c;path-combine");
  ASSERT_FALSE(theirs_combined.empty());
  // Two programs wrote these coordinates, so edge pixels may differ by rounding; 2 of 255 levels
  // are allowed where the round trip above demands 0.
  EXPECT_LE(render_difference("combine", theirs_combined, combined.to_xml()), 2) << combined.to_xml();

  Scene clipped(parse_svg(kApart));
  // The clip covers x 0 to 60 and y 0 to 26, which tries three outcomes at once. In document
  // coordinates "a" spans 6 to 36 by 4 to 24 and stays whole, "b" spans 44 to 74 by 6 to 32 and is
  // cut on two sides, and "c" starts at y = 36 and vanishes.
  ASSERT_TRUE(clip_make(clipped, {element(clipped, "a").id, element(clipped, "b").id, element(clipped, "c").id,
                                   element(clipped, "clip").id},
                        "g1", "c1")
                  .ok);
  const std::string theirs_clipped = inkscape("clip", kApart, "select-by-id:a,b,c,clip;object-set-clip");
  ASSERT_FALSE(theirs_clipped.empty());
  EXPECT_LE(render_difference("clip", theirs_clipped, clipped.to_xml()), 2) << clipped.to_xml();
}

}  // namespace
}  // namespace svgscene
