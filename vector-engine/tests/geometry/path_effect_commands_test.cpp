/*
 * Checks the commands that apply path effects to selected elements: trimming, roughening,
 * hatching, stamping a pattern along a line and rounding corners. Each test builds a small SVG
 * scene, runs a command on node ids and inspects the resulting tree. Successful runs go through a
 * wrapper that also undoes and redoes the edit, so the later checks see the redone document.
 * Refused commands must leave the document or its history unchanged.
 */
#include "vector-engine/commands/path_effect_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "vector-engine/commands/round_corners.h"
#include "vector-engine/geometry/contour_measure.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/outline_measures.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

IdSource counting_ids() {
  // The counter is shared between copies of the returned function, so the ids go on as p1, p2, p3
  // even when a command copies it. A counter held by value would start again in each copy and give
  // duplicates.
  auto n = std::make_shared<int>(0);
  return [n] { return "p" + std::to_string(++*n); };
}

// Runs the command, then checks that undo and redo give back the documents
// before and after byte for byte.
PathEditResult undoable(Scene& scene, const std::function<PathEditResult()>& command) {
  const std::string before = scene.to_xml();
  PathEditResult r = command();
  if (!r.ok) {
    // A refused command may not have touched the document, and there is nothing to undo, so the
    // undo check is left out.
    EXPECT_EQ(scene.to_xml(), before);
    return r;
  }
  const std::string after = scene.to_xml();
  scene.undo();
  EXPECT_EQ(scene.to_xml(), before);
  // The scene stays in the redone state. Callers then look up nodes by the ids in the result, so
  // redo has to bring back the same node ids.
  scene.redo();
  EXPECT_EQ(scene.to_xml(), after);
  return r;
}

double length_of(const std::string& d) {
  double total = 0;
  // The lengths of all contours are added, without the jumps that moves make between them.
  for (const ContourMeasure& c : measure_contours(parse_path_data(d), 1000)) total += c.length();
  return total;
}

TEST(TrimSelection, middle_half_replaces_the_rect_keeping_id_and_paint) {
  SceneFixture f(R"svg(<rect id="r" x="0" y="0" width="30" height="10" fill="red" stroke="blue"/>)svg");
  const PathEditResult r = undoable(f.scene, [&] { return trim_selection(f.scene, {f.id("r")}, {}, 0.25, 0.75, false); });
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 1);
  const Node& path = f.scene.svg_root()->children.at(0);
  EXPECT_EQ(path.tag, "path");
  EXPECT_EQ(path.attr("id"), "r");
  EXPECT_EQ(path.attr("fill"), "red");
  EXPECT_EQ(path.find_attr("width"), nullptr);
  // The outline of the 30 by 10 rect is 80 long, and the part from 0.25 to 0.75 is half of it. The
  // piece is open, so its text holds no Z.
  EXPECT_NEAR(length_of(path.attr("d")), 40, 1e-3);
  EXPECT_EQ(path.attr("d").find('Z'), std::string::npos);
  EXPECT_EQ(r.ids, std::vector<std::uint64_t>{path.id});
}

TEST(TrimSelection, refusals_and_empty_results) {
  SceneFixture f(R"svg(<rect id="r" x="0" y="0" width="30" height="10"/>)svg");
  EXPECT_FALSE(trim_selection(f.scene, {f.id("r")}, {}, 0, 1, false).ok);
  EXPECT_FALSE(trim_selection(f.scene, {f.id("r")}, {}, 0.6, 0.4, false).ok);
  // With the last argument true, the range 0 to 1 still gives no change: the rect is counted as
  // skipped and the result is not ok. None of the three calls may add an undo step.
  const PathEditResult whole = trim_selection(f.scene, {f.id("r")}, {}, 0, 1, true);
  EXPECT_FALSE(whole.ok);
  EXPECT_EQ(whole.skipped, 1);
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(RoughenSelection, keeps_ids_paint_transform_and_place) {
  SceneFixture f(R"svg(<path id="p" d="M0 0 L100 0 L100 100 Z"/><circle id="c" cx="50" cy="50" r="30" fill="green" transform="translate(5 5)"/><rect id="top" width="1" height="1"/>)svg");
  const std::uint64_t path_node = f.id("p");
  // The circle is passed before the path although it comes later in the document. The checks below
  // show that the order of the selection does not move elements.
  const PathEditResult r = undoable(f.scene, [&] { return roughen_selection(f.scene, {f.id("c"), path_node}, {}, 5, 2, 3); });
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 2);
  const Node* svg = f.scene.svg_root();
  EXPECT_EQ(svg->children.at(0).id, path_node);  // a path keeps its node
  const Node& circle = svg->children.at(1);
  EXPECT_EQ(circle.tag, "path");
  EXPECT_EQ(circle.attr("id"), "c");
  EXPECT_EQ(circle.attr("fill"), "green");
  EXPECT_EQ(circle.attr("transform"), "translate(5 5)");
  EXPECT_EQ(circle.find_attr("r"), nullptr);
  EXPECT_EQ(svg->children.at(2).attr("id"), "top");
  EXPECT_FALSE(roughen_selection(f.scene, {path_node}, {}, 0, 2, 3).ok);
}

TEST(RoughenSelection, point_count_is_the_largest_shapes_outline_over_the_segment) {
  // Two contours of 40 and 400 in one path, a group holding a 10 × 10 rect.
  SceneFixture f(R"svg(<path id="p" d="M0 0 H10 V10 H0 Z M0 20 H100 V120 H0 Z"/><g id="g"><rect id="r" width="10" height="10"/></g>)svg");
  // All contours of one shape are added up, but shapes are not: the path gives (40 + 400) / 2 =
  // 220, the rect only 40 / 2 = 20, and the larger counts.
  EXPECT_NEAR(roughen_point_count(f.scene, {f.id("p"), f.id("g")}, 2), 220, 1e-9);
  // A group is looked into: its rect has an outline of 40, and 40 / 0.01 is 4000.
  EXPECT_NEAR(roughen_point_count(f.scene, {f.id("g")}, 0.01), 4000, 1e-6);
  EXPECT_EQ(roughen_point_count(f.scene, {}, 1), 0);
  // A segment length of zero gives infinity and not an error, so the caller has to expect a value
  // that no integer can hold.
  EXPECT_TRUE(std::isinf(roughen_point_count(f.scene, {f.id("r")}, 0)));
}

TEST(HatchSelection, lines_in_the_shapes_colour_above_it) {
  SceneFixture f(R"svg(<rect id="blue" x="0" y="0" width="100" height="100" fill="none" stroke="blue"/>)svg"
                 R"svg(<rect id="bare" x="0" y="0" width="100" height="100" fill="Transparent "/>)svg"
                 R"svg(<rect id="ink" x="0" y="0" width="100" height="100" style="fill:#336699"/>)svg"
                 R"svg(<rect id="turned" x="0" y="0" width="100" height="100" transform="translate(200 0)" fill="red"/>)svg");
  const PathEditResult r = undoable(f.scene, [&] {
    // The ids are given in reverse document order, yet the result lists the hatches in document
    // order.
    return hatch_selection(f.scene, {f.id("turned"), f.id("ink"), f.id("bare"), f.id("blue")}, counting_ids(), 0, 10, 1.5);
  });
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.ids.size(), 4u);
  const Node* svg = f.scene.svg_root();
  // The fill is used when it paints, also when it comes from the style attribute. Fill "none"
  // falls back to the stroke, here blue. "Transparent " counts as no paint despite its capital and
  // trailing space, and without a stroke the lines are black.
  const char* strokes[] = {"blue", "#000000", "#336699", "red"};
  for (int i = 0; i < 4; ++i) {
    // Each hatch is placed directly after its shape, so shapes stand at even positions and hatches
    // at odd ones.
    const Node& hatch = svg->children.at(2 * i + 1);
    EXPECT_EQ(hatch.id, r.ids[i]);
    EXPECT_EQ(hatch.attr("stroke"), strokes[i]);
    EXPECT_EQ(hatch.attr("fill"), "none");
    EXPECT_EQ(hatch.attr("stroke-width"), "1.5");
    EXPECT_EQ(hatch.attr("style"), "pointer-events:inherit");
  }
  // The translated rect's lines are in the parent's coordinates.
  const Rect box = path_bounds(parse_path_data(svg->children.at(7).attr("d")));
  EXPECT_NEAR(box.x0, 200, 0.5);
  // A line width of 0 is refused.
  EXPECT_FALSE(hatch_selection(f.scene, {f.id("blue")}, counting_ids(), 0, 10, 0).ok);
}

TEST(PatternAlongSelection, stamps_and_styles) {
  // Kind 7 gives the same stamp as kind 0.
  EXPECT_EQ(write_path_data(stamp_path(7, 2)), write_path_data(stamp_path(0, 2)));
  const Rect dash = path_bounds(stamp_path(3, 0.3));
  EXPECT_NEAR(dash.x1 - dash.x0, 0.3, 1e-12);
  EXPECT_NEAR(dash.y1 - dash.y0, 0.2, 1e-12);

  SceneFixture f(R"svg(<line id="l" x1="0" y1="0" x2="100" y2="0" stroke="#aa0000"/>)svg");
  const PathEditResult r = undoable(f.scene, [&] {
    return pattern_along_selection(f.scene, {f.id("l")}, counting_ids(), 1, 4, 20, 0, 5);
  });
  ASSERT_TRUE(r.ok);
  const Node* made = f.scene.find(r.ids.at(0));
  // The stamps are filled areas, so they take the stroke colour of the line as their fill.
  EXPECT_EQ(made->attr("fill"), "#aa0000");
  EXPECT_EQ(made->attr("fill-rule"), "nonzero");
  // Five stamps of size 4, each covering 4 * 4 = 16, make 80 in total.
  EXPECT_NEAR(testing::exact_area(parse_path_data(made->attr("d"))), 5 * 16, 1e-6);
  EXPECT_FALSE(pattern_along_selection(f.scene, {f.id("l")}, counting_ids(), 1, 0, 20, 0, 0).ok);
}

TEST(RoundCorners, by_element_kind) {
  SceneFixture f(R"svg(<rect id="r" width="20" height="20" rx="2" ry="8"/><circle id="c" r="5"/>)svg"
                 R"svg(<polygon id="tri" points="0 0 40 0 20 30" fill="red" stroke="blue"/>)svg"
                 R"svg(<path id="curve" d="M0 0 C10 0 20 10 20 20"/>)svg");
  const PathEditResult r = undoable(f.scene, [&] {
    return round_corners(f.scene, {f.id("r"), f.id("c"), f.id("tri"), f.id("curve")}, 5);
  });
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changed, 3);
  // The circle has no corners and is the one skipped, yet its id is still in the result, so the
  // selection can stay complete.
  EXPECT_EQ(r.skipped, 1);
  EXPECT_EQ(r.ids.size(), 4u);
  // The radius of 5 raises rx from 2, while the larger ry of 8 stays as it was.
  EXPECT_EQ(f.attr("r", "rx"), "5");
  EXPECT_EQ(f.attr("r", "ry"), "8");
  const Node* tri = testing::by_element_id(f.scene.root, "tri");
  EXPECT_EQ(tri->tag, "path");
  EXPECT_EQ(tri->attr("fill"), "red");
  EXPECT_EQ(tri->find_attr("points"), nullptr);
  EXPECT_NE(tri->attr("d").find('Q'), std::string::npos);
  const PathData curve = parse_path_data(f.attr("curve", "d"));
  // A single curve has no corner to round, so it keeps its two segments, although it counts as
  // changed.
  ASSERT_EQ(curve.segments.size(), 2u);
  EXPECT_EQ(curve.segments[1].kind, SegmentKind::cubic);
  EXPECT_TRUE(std::find(r.ids.begin(), r.ids.end(), f.id("c")) != r.ids.end());
  EXPECT_FALSE(round_corners(f.scene, {f.id("r")}, 0).ok);
  EXPECT_FALSE(round_corners(f.scene, {f.id("c")}, 3).ok);
  // Only the first call changed the scene; the two refusals, radius 0 and a circle alone, add no
  // undo step.
  EXPECT_EQ(f.scene.history.size(), 1u);
}

}  // namespace
}  // namespace svgscene
